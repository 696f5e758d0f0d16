// What drawing costs on the emulated PC.
// Part of core.h, the layer's face: include that.
#pragma once

#include <optional>

#include "platform/core/clock.h"

namespace platform::core {

// What drawing costs on the emulated PC, in ns of virtual time, already scaled by
// VGADEMO_SPEED (all zero for "max"). The figures at speed 1 and how they were found are
// in costs.cpp.
struct Costs {
  Nanos call = 0;          // any graphics library call, a setter as much as a drawing
  Nanos pixel = 0;         // one PutPixel, on top of its call
  Nanos line_pixel = 0;    // each pixel a line, rectangle or outline sets
  Nanos fill_pixel = 0;    // each pixel a polygon fill or ClearDevice sets
  Nanos image_pixel = 0;   // each pixel GetImage reads or PutImage writes
  Nanos dac_register = 0;  // each DAC register the video BIOS loads
  Nanos bios_call = 0;     // entering the video BIOS
};
const Costs& costs();
// The drawing speed from now on (the live run's [ and ] keys): the costs at `speed`
// (nullopt: max), and settings().speed says it.
void set_speed(std::optional<double> speed);

}  // namespace platform::core
