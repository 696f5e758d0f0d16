// Single pixels. PutPixel is the programs' hottest call: no allocation, no virtual call
// unless a tracer is watching, one inline clock charge. Its rare cases (graphics off, a
// tracer, a refresh due) are tail calls, so the common path saves no registers.
#include "platform/graph/graph.h"
#include "platform/graph/graph_state.h"

namespace platform::graph {

namespace {

inline void store(const detail::State& s, int16_t x, int16_t y, uint16_t colour) {
  if (static_cast<unsigned>(x) < static_cast<unsigned>(s.width) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(s.height))
    s.pixels[y * s.width + x] = static_cast<uint8_t>(colour & s.colour_mask);
}

[[gnu::noinline, gnu::cold]] void put_pixel_watched(int16_t x, int16_t y, uint16_t colour) {
  detail::State& s = detail::graphics_on();
  if (s.tracer) s.tracer->put_pixel(x, y, colour);
  store(s, x, y, colour);
  if (s.clock->add_pixel_cost()) s.clock->settle();
}

[[gnu::noinline]] void put_pixel_at_refresh() {
  detail::state().clock->settle();
}

}  // namespace

void PutPixel(int16_t x, int16_t y, uint16_t colour) {
  detail::State& s = detail::state();
  if (!s.plain) [[unlikely]]
    return put_pixel_watched(x, y, colour);
  store(s, x, y, colour);
  if (s.clock->add_pixel_cost()) [[unlikely]]
    return put_pixel_at_refresh();
}

uint16_t GetPixel(int16_t x, int16_t y) {
  const detail::State& s = detail::graphics_on();
  detail::charge();
  if (static_cast<unsigned>(x) < static_cast<unsigned>(s.width) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(s.height))
    return s.pixels[y * s.width + x];
  return 0;
}

}  // namespace platform::graph
