// Screen limits, the drawing attributes, and clearing the screen.
#include <cstring>

#include "platform/graph/graph.h"
#include "platform/graph/graph_state.h"

namespace platform::graph {

namespace {

// Patterns of the predefined line styles, the first pixel of a line in the top bit.
constexpr uint16_t kDottedPattern = 0xAAAA;
// Eight pixels on, three off, two on, three off.
constexpr uint16_t kCentrePattern = 0xFF18;
constexpr uint16_t kDashedPattern = 0xFF00;
// The highest style number, and the one that takes the caller's own pattern.
constexpr uint16_t kUserBitLn = 4;

}  // namespace

void ClearDevice() {
  detail::State& s = detail::graphics_on();
  if (s.tracer) s.tracer->clear_device();
  // One byte a pixel, so this is both the byte count and the number of pixels charged: 640x480
  // gives 307200.
  const int64_t n = int64_t{s.width} * s.height;
  std::memset(s.pixels, 0, static_cast<std::size_t>(n));
  s.x = s.y = 0;
  detail::charge(core::costs().fill_pixel * n);
}

// Works with graphics off too, giving the limit kept from the last mode, so it reads state() and
// not graphics_on(), which would end the program.
int16_t GetMaxX() {
  detail::charge();
  const detail::State& s = detail::state();
  return s.on ? static_cast<int16_t>(s.width - 1) : s.last_max_x;
}

int16_t GetMaxY() {
  detail::charge();
  const detail::State& s = detail::state();
  return s.on ? static_cast<int16_t>(s.height - 1) : s.last_max_y;
}

// Colours count from 0, so a 16-colour mode gives 15.
uint16_t GetMaxColor() {
  const detail::State& s = detail::graphics_on();
  detail::charge();
  return static_cast<uint16_t>(s.colours - 1);
}

int16_t GetX() {
  const detail::State& s = detail::graphics_on();
  detail::charge();
  return s.x;
}

int16_t GetY() {
  const detail::State& s = detail::graphics_on();
  detail::charge();
  return s.y;
}

void SetColor(uint16_t colour) {
  detail::State& s = detail::graphics_on();
  if (s.tracer) s.tracer->set_color(colour);
  detail::charge();
  // Kept unmasked, so GetColor gives back exactly what was set.
  s.colour = colour;
}

uint16_t GetColor() {
  const detail::State& s = detail::graphics_on();
  detail::charge();
  return s.colour;
}

void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
  detail::State& s = detail::graphics_on();
  detail::charge();
  // Both arguments are checked before either is stored, so a refused call changes only the result.
  // The check also keeps the index below in range: styles 0 to 3 pick from the table, 4 uses
  // `pattern`.
  if (style > kUserBitLn || (thickness != NormWidth && thickness != ThickWidth)) {
    s.result = grError;
    return;
  }
  static constexpr uint16_t kPatterns[] = {0xFFFF, kDottedPattern, kCentrePattern, kDashedPattern};
  s.line_pattern = style == kUserBitLn ? pattern : kPatterns[style];
  s.thickness = thickness;
}

void SetFillStyle(uint16_t pattern, uint16_t colour) {
  detail::State& s = detail::graphics_on();
  // Traced before the check, so a refused pattern is seen as well.
  if (s.tracer) s.tracer->set_fill_style(pattern, colour);
  detail::charge();
  if (pattern != EmptyFill && pattern != SolidFill) {
    s.result = grError;
    return;
  }
  s.fill_pattern = pattern;
  s.fill_colour = colour;
}

}  // namespace platform::graph
