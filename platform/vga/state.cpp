/*
 * Keeps the one adapter in a function-local static, built on first use and reset in place.
 */
#include "platform/vga/vga.h"
#include "platform/vga/vga_state.h"

namespace platform::vga {

detail::State& detail::state() {
  static State s;
  return s;
}

Adapter& adapter() {
  return detail::state().adapter;
}

void reset_vga(core::AdapterKind kind) {
  detail::state().adapter.reset(kind);
}

}  // namespace platform::vga
