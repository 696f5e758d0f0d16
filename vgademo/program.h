// The programs' face: everything a program of vgademo is written against, in one header.
//
//   #include "vgademo/program.h"       (installed: #include <vgademo/program.h>)
//
// It gives a program the graphics library (InitGraph, SetColor, Line, FillPoly, ...), the
// video unit (OpenGraphics, SetDacBlock, MakeGradient, RgbTriple, Palette) and the run-time
// services (Delay, GetTime, Random, Randomize, ReadKey, ReadInt, Write, WriteLn, Assign,
// Reset, BlockRead, Close, GetMem, RunError, ...) under the names the programs use, and
// the program's entry point: a
// program names its main line once, at namespace scope of one of its own files,
//
//   const vgademo::Program program{MyMain};
//
// and the build (vgademo_program in CMake) gives it a main() that answers --help and
// --version, reads the settings, starts the emulated PC, runs the graphics library's and
// the video unit's start-ups, then MyMain, and ends the run however MyMain ended it: a
// return is exit code 0, a run-time or graphics error its code, a window closed 130.
//
// The 256-colour mode: OpenVga256() starts graphics at 320 x 200 in 256 colours (the
// "tri256" driver, from the bundled drive C:, wherever it lies), the colour number
// choosing the DAC register; SetDacBlock loads the DAC. CloseGraphics ends graphics.
// The 16-colour modes start as the library's rules say (DetectGraph, then InitGraph with
// the current directory, where the bundled drive keeps the adapters' drivers).
//
// The rules a program follows: it draws, waits and reads only through these names (it
// never sleeps, reads the host's clock or opens a host file itself); its files are drive
// C:'s; its state is its own globals, set by its main line, so a second run starts clean;
// it reads no setting: the run's settings are vgademo's.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "video/video.h"

using namespace platform::graph;
using namespace platform::dos;

namespace vgademo {

// A program's main line.
using MainLine = void (*)();
// A main line that takes the front end's `--action N` (a digit of `actions`); `none` is
// what it gets when no action was given.
using ActionMainLine = void (*)(int16_t action);

// The program's entry: one per program binary (a second one is the build's fault).
struct Program {
  MainLine main = nullptr;
  ActionMainLine action_main = nullptr;
  std::string_view actions;
  int16_t none = 0;

  explicit Program(MainLine m) : main(m) { enter(); }
  Program(ActionMainLine m, std::string_view accepted, int16_t without)
      : action_main(m), actions(accepted), none(without) {
    enter();
  }

  // The entry the program named (nullptr before static initialisation has named one).
  static const Program*& entered() {
    static const Program* program = nullptr;
    return program;
  }

 private:
  void enter() const { entered() = this; }
};

}  // namespace vgademo

// Where the tri256 driver lies on the bundled drive C:.
inline constexpr char kVga256DriverPath[] = "c:\\zq\\bgi";

// 320 x 200 in 256 colours through the tri256 driver, the screen cleared: the mode the
// scroller and the picture show run in. If graphics do not start (no driver on a drive C:
// of one's own), the program ends with the library's error and exit code 1.
inline void OpenVga256() {
  BgiPath = kVga256DriverPath;
  OpenGraphics(1);
}
