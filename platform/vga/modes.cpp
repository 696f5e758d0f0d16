/*
 * Holds the fixed table of modes and decides which adapter offers which. Adapter keeps a pointer
 * to the row that mode_info returns, which stays valid because the table is static. has_mode is
 * the gate set_mode asks first; mode_info itself ignores the adapter and throws for an id with no
 * row.
 */
#include <stdexcept>

#include "platform/vga/vga.h"

namespace platform::vga {

const std::array<Rgb6, 16> kStandard16{{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

namespace {

// Pixel aspect on a 4:3 screen: width/height of a pixel = (4 * h) / (3 * w), reduced.
constexpr PixelAspect aspect_of(int w, int h) {
  // Euclid's algorithm leaves the greatest common divisor in x. For 320 x 200, 800 and 960 give
  // 160, hence 5:6; for 640 x 350, 1400 and 1920 give 40, hence 35:48.
  int a = 4 * h, b = 3 * w;
  int x = a, y = b;
  while (y != 0) {
    const int t = x % y;
    x = y;
    y = t;
  }
  return {a / x, b / x};
}

// Text has no pixel size, and aspect_of(0, 0) would divide by zero, so its row states 1:1
// outright.
constexpr ModeInfo kModes[] = {
    {ModeId::text, 0, 0, 0, {1, 1}, false},
    {ModeId::vga_320x200x256, 320, 200, 256, aspect_of(320, 200), true},
    {ModeId::vga_640x480x16, 640, 480, 16, aspect_of(640, 480), true},
    {ModeId::ega_640x350x16, 640, 350, 16, aspect_of(640, 350), false},
    {ModeId::ega_640x200x16, 640, 200, 16, aspect_of(640, 200), false},
    {ModeId::cga_640x200x2, 640, 200, 2, aspect_of(640, 200), false},
    {ModeId::herc_720x348x2, 720, 348, 2, aspect_of(720, 348), false},
};
static_assert(aspect_of(320, 200).x == 5 && aspect_of(320, 200).y == 6);
static_assert(aspect_of(640, 480).x == 1 && aspect_of(640, 480).y == 1);

}  // namespace

const ModeInfo& mode_info(ModeId id) {
  for (const ModeInfo& m : kModes)
    if (m.id == id) return m;
  throw std::logic_error("unknown video mode");
}

bool Adapter::has_mode(ModeId id) const {
  using core::AdapterKind;
  // A VGA also takes the EGA and CGA modes and an EGA the CGA one; the herc mode belongs to that
  // adapter alone.
  switch (id) {
    case ModeId::text:
      return true;
    case ModeId::vga_320x200x256:
    case ModeId::vga_640x480x16:
      return kind_ == AdapterKind::vga;
    case ModeId::ega_640x350x16:
    case ModeId::ega_640x200x16:
      return kind_ == AdapterKind::vga || kind_ == AdapterKind::ega;
    case ModeId::cga_640x200x2:
      return kind_ == AdapterKind::vga || kind_ == AdapterKind::ega || kind_ == AdapterKind::cga;
    case ModeId::herc_720x348x2:
      return kind_ == AdapterKind::herc;
  }
  return false;
}

}  // namespace platform::vga
