// The adapter layer's one state object, which reset_vga puts back. Internal to
// platform/vga: the other layers see only vga.h.
#pragma once

#include "platform/vga/vga.h"

namespace platform::vga::detail {

struct State {
  State() { adapter.reset(core::AdapterKind::vga); }
  Adapter adapter;
};

State& state();

}  // namespace platform::vga::detail
