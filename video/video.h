// The video support unit shared by the scroller and the picture show: 256-colour
// start-up through the "tri256" user driver, whole-DAC loads through the video BIOS, and
// colour ramps in memory.
//
// Calling order: VideoSupportStartUp once, before the program's main line (the unit's
// start-up; the graphics library's start-up has already run). Then the program sets
// BgiPath, calls OpenGraphics(1), any number of SetDacBlock and MakeGradient calls, and
// finally CloseGraphics. Nothing is checked and nothing is returned: a failure ends the
// program through the graphics library or the run-time error report.
//
// The unit keeps no state but BgiPath: not the driver number, the mode, or whether
// graphics are on.
#pragma once

#include <array>
#include <cstdint>

#include "platform/dos/dos.h"

// One colour as the DAC holds it: 6-bit intensities 0..63.
struct RgbTriple {
  uint8_t Red, Green, Blue;
  friend bool operator==(const RgbTriple&, const RgbTriple&) = default;
};
static_assert(sizeof(RgbTriple) == 3);

// All 256 DAC registers in colour-number order: the unit in which the DAC is loaded.
using Palette = std::array<RgbTriple, 256>;
static_assert(sizeof(Palette) == 768);

// Where the graphics library looks for TRI256.BGI. Empty after the unit's start-up,
// which the library reads as the current directory. Set by the programs; the unit only
// reads it.
extern platform::dos::ShortString<79> BgiPath;

// The unit's start-up: empties BgiPath.
void VideoSupportStartUp();

// Registers the "tri256" driver, starts graphics in `mode` with drivers from BgiPath,
// clears the screen. If graphics do not start, the ClearDevice ends the program with the
// library's BGI error (exit code 1).
void OpenGraphics(int16_t mode);

// Back to text mode.
void CloseGraphics();

// Loads the DAC from `palette` in one video BIOS call: 256 registers from `first`
// (register first + k gets entry k; the index wraps at 256 as the DAC's does).
void SetDacBlock(uint8_t first, const Palette& palette);

// Fills `count` entries from `target` on with a straight ramp from `from` to `to`:
// entry 0 is exactly `from`, entry count - 1 exactly `to`, entry i in between is
// from + i * (to - from) / count rounded half away from zero (so the last step is twice
// the others). A count above 255 is taken as 255; a count of 2 or less writes nothing;
// a count of 0 ends the program with run-time error 200 (division by zero). The caller
// provides room for the entries.
void MakeGradient(RgbTriple& target, RgbTriple from, RgbTriple to, int16_t count);
