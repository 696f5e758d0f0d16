// The emulated PC as a whole: what a program's main() and the tests start it with.
//
// run_program is the whole of a program's main(): it answers --help and --version, reads
// the settings (a bad one, or no drive C: to be found, ends with one line and exit code
// 64), brings every layer to its power-on state, runs the graphics library's start-up,
// then `body` (the program's unit start-ups and main line), and ends the run however the
// program ended: a normal return is exit code 0; a run-time error, a BGI error or the
// user closing the window ends with that code. The end-of-run work (last screenshot,
// closing a recording) is done in every case.
//
// Who calls it: each program's main.cpp (run_program) and the tests (run_with, reset).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/core.h"
#include "platform/screen/screen.h"

namespace platform {

// What a program binary is called and says of itself.
struct ProgramInfo {
  std::string_view name;
  std::string_view summary;  // one line, for --help
};

// The programs take no arguments: argv may hold only --help or --version, which are
// answered on stdout with exit code 0; anything else gets one line and exit code 64.
// A VGADEMO_* variable that is no setting gets one warning line, and the run goes on.
int run_program(const ProgramInfo& program, int argc, const char* const* argv,
                const std::function<void()>& body);

// The same run in this process with `settings` as given (tests): returns the exit code.
int run_with(const core::Settings& settings, std::string_view name,
             const std::function<void()>& body);

// run_with, and again for each seek the run ends with (core::kExitSeek): from the moment
// asked for, the input the run before read given again, until a run ends otherwise.
int run_seeking(core::Settings settings, std::string_view name, const std::function<void()>& body);

// Every layer back to its power-on state with `settings` in force, screen presenters
// not started. Tests that call routines directly start from here.
void reset(const core::Settings& settings);

// The bundled drive C: of this executable, found relative to it (/proc/self/exe): the
// source tree's disk/ for a program in the build tree's bin/, the installed one for a
// program under an install prefix. Empty when there is none; `looked` then says where
// it looked.
std::filesystem::path bundled_drive(std::string* looked = nullptr);

// The keys of the window and the page, one line each, for --help.
inline std::string keys_help() {
  return "Keys in the window:\n" + screen::live_keys_text();
}

// Whether a window could be opened here (built with the window, and a display there).
bool display_available();
// Why not, when not: "this build has no window", "no display is there"; empty when it can.
std::string why_no_window();

}  // namespace platform
