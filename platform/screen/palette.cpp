/*
 * Widens all 256 six-bit palette entries to 8-bit RGB, so 63 becomes 255 and 32 becomes 130.
 */
#include "platform/screen/screen.h"

namespace platform::screen {

std::array<Rgb8, 256> rgb8_palette(const vga::FrameView& frame) {
  std::array<Rgb8, 256> out{};
  for (int i = 0; i < 256; ++i) {
    const vga::Rgb6& c = frame.palette[i];
    out[i] = Rgb8{expand6(c.red), expand6(c.green), expand6(c.blue)};
  }
  return out;
}

}  // namespace platform::screen
