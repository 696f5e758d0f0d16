// Single pixels. PutPixel is the programs' hottest call: no allocation, no virtual call
// unless a tracer is watching, one inline clock charge.
#include "platform/graph/graph.h"
#include "platform/graph/graph_state.h"

namespace platform::graph {

void PutPixel(int16_t x, int16_t y, uint16_t colour) {
  detail::State& s = detail::graphics_on();
  if (s.tracer) [[unlikely]]
    s.tracer->put_pixel(x, y, colour);
  s.clock->charge(s.costs->call + s.costs->pixel);
  if (static_cast<unsigned>(x) < static_cast<unsigned>(s.width) &&
      static_cast<unsigned>(y) < static_cast<unsigned>(s.height))
    s.pixels[y * s.width + x] = static_cast<uint8_t>(colour & s.colour_mask);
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
