// Every exit code of a run, and how the program is ended. A run-time error ends with its
// own DOS code (platform/dos/run_error.h), which is the program's, not ours.
// Part of core.h, the layer's face: include that.
#pragma once

namespace platform::core {

inline constexpr int kExitOk = 0;
inline constexpr int kExitNoGraphics = 1;
inline constexpr int kExitInternal = 70;  // a fault of ours, not of the program
inline constexpr int kExitBadSetting = 64;
inline constexpr int kExitUserQuit = 130;
inline constexpr int kExitOutputFailed = 74;  // a screenshot or recording not written
inline constexpr int kExitSignalBase = 128;   // a run ended by signal N exits with 128 + N
// Inside `vgademo demo` only: the user pressed N, and the demo goes on with the next
// program (the front end knows this code; a run outside a demo never ends with it).
inline constexpr int kExitDemoNext = 90;
// Inside one process only: the user sought another moment of the run (the window's Left,
// Right, Home); the runner starts it afresh there with the input it read given again.
inline constexpr int kExitSeek = 91;

// Thrown to end the program at once with `code`; caught by the runner (or a test), which
// then does the end-of-run work (a last screenshot, closing a recording). Whatever wrote
// the message has already written it.
struct ProgramExit {
  int code;
};

[[noreturn]] void end_program(int code);

}  // namespace platform::core
