// The core's one state object, which reset_core puts back to power-on. Internal to
// platform/core: the other layers reach it only through core.h's accessors.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/core.h"

namespace platform::core::detail {

// Every price at `speed` (nullopt: "max", all 0).
Costs costs_at(std::optional<double> speed);

struct State {
  Settings settings;
  Costs costs = costs_at(1.0);  // scaled for settings.speed
  Clock clock;
  RealTimePacer real_pacer;
  int64_t start_time_of_day = 0;  // ns since midnight at virtual time 0
};

State& state();

}  // namespace platform::core::detail
