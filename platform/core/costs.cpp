// The cost model: what each kind of drawing work takes on the reference machine, in ns
// of virtual time at VGADEMO_SPEED=1. The graphics library charges call + price * pixels
// once per operation; the video BIOS charges bios_call + dac_register per register.
//
// Calibration: the reference machine is one on which the scroller makes about 70 frames
// a second. A scroller frame at one column a frame is one video BIOS call loading 256
// DAC registers, 24 library calls, 16 PutPixel, 1280 line pixels (four lines of 320) and
// 15312 image pixels (a 319 x 16 capture and two puts of it). The figures for calls,
// single pixels, lines and the DAC are of the order a 386-class PC with an ISA VGA
// takes; the image figure was then set so that such a frame costs one refresh period,
// 14.268 ms:
//   24*2000 + 16*2000 + 1280*500 + 15312*834 + 10000 + 256*3000 = 14,268,208 ns.
// Fills are priced like rep-stosb spans: a quarter of a line pixel's price per pixel
// plus the per-call price.
//
// Measured on the real scroller (in-process, headless, virtual time): the median frame
// is 14.268 ms, the mean 14.293 ms (faster scrolling trades captured columns for fed
// pixels; a move of the copy strip costs a frame about 14 ms more). Its 2311 frames take
// 33.03 s, 69.96 frames a second; start-up 11 ms; with the 3 s hold the run is 36.04 s.
// The other programs at speed 1 (drawing, then the same 3 s hold):
//   triangles  0.59 s for the probe and 74 triangles (run 3.59 s)
//   picture    0.29 s: 0.01 s starting graphics, 0.24 s drawing the picture under a
//              black DAC, 0.04 s for the 50-step fade, about three refreshes (run 3.29 s)
//   dots       0.61 s for the scene and 300 steps, about 7 steps a refresh (run 3.61 s)
// At VGADEMO_SPEED=s every price is divided by s (rounded to the ns); "max" makes them
// all 0, so only the programs' own pauses take time. Pauses are never scaled.
#include <cmath>

#include "platform/core/core.h"
#include "platform/core/core_state.h"

namespace platform::core {

namespace {

constexpr Costs kReference{
    .call = 2000,
    .pixel = 2000,
    .line_pixel = 500,
    .fill_pixel = 125,
    .image_pixel = 834,
    .dac_register = 3000,
    .bios_call = 10000,
};

Nanos scaled(Nanos reference, std::optional<double> speed) {
  if (!speed) return 0;
  return static_cast<Nanos>(std::llround(static_cast<double>(reference) / *speed));
}

}  // namespace

Costs detail::costs_at(std::optional<double> speed) {
  return Costs{
      .call = scaled(kReference.call, speed),
      .pixel = scaled(kReference.pixel, speed),
      .line_pixel = scaled(kReference.line_pixel, speed),
      .fill_pixel = scaled(kReference.fill_pixel, speed),
      .image_pixel = scaled(kReference.image_pixel, speed),
      .dac_register = scaled(kReference.dac_register, speed),
      .bios_call = scaled(kReference.bios_call, speed),
  };
}

}  // namespace platform::core
