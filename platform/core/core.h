// The heart of the emulated PC: settings, virtual time, and how a program ends.
//
// Every other platform layer stands on this one. It knows no adapter, no file and no
// program; it only keeps time, holds the settings read at start-up, and carries the
// "end the program now" signal up to the runner.
//
// Virtual time: everything that takes time on the emulated PC charges the clock
// (`charge` for drawing work, priced by the cost model in costs.h and scaled by
// VGADEMO_SPEED; `wait` for pauses, never scaled). Every refresh period (1/70.086 s) of
// virtual time the refresh listeners are told, so they can look at the screen as it is
// at that moment. With the real clock the runner then sleeps until real time has caught
// up; with the virtual clock nothing ever sleeps.
//
// What it holds is one object (detail::State in core_state.h): the settings, the prices,
// the clock and the real-time pacer, all put back by reset_core.
//
// Who calls it: every other platform layer, and the runner. The programs never do: they
// see only the services the layers above offer them.
#pragma once

#include "platform/core/clock.h"
#include "platform/core/costs.h"
#include "platform/core/host.h"
#include "platform/core/process.h"
#include "platform/core/program_end.h"
#include "platform/core/settings.h"
#include "platform/core/streams.h"

namespace platform::core {

// Puts the core in its power-on state with `s` in force: clock at 0, no listeners, costs
// scaled for s.speed, time of day from s.time_of_day_ns or the host's clock now. The
// streams are left as they are.
void reset_core(const Settings& s);

}  // namespace platform::core
