// The host process the emulated PC runs in: guarded at start, stopped by signals.
// Part of core.h, the layer's face: include that.
#pragma once

#include <string>
#include <string_view>

namespace platform::core {

// Makes the process safe to run in, before anything else: /dev/null opened onto any of
// fds 0 to 2 that is closed (so no report can land in a file opened later), SIGPIPE and
// SIGXFSZ ignored (a closed pipe or a file-size limit is a failed write, said as such),
// and SIGINT, SIGTERM and SIGHUP (unless ignored by whoever started us, as nohup does)
// turned into a request to stop. Called by run_program.
void guard_process();
// Whether fd 0, 1 or 2 was closed when guard_process() found it (and opened /dev/null there).
bool closed_at_start(int fd);

// The signal that asked the run to stop, or 0. The clock polls it at every refresh and
// then ends the program as Esc does, with kExitSignalBase + the signal: the run's outputs
// are finished and kept. A presenter that waits outside the clock (the window while it
// holds the emulated PC still) polls it too:
//   if (const int s = core::stop_signal()) core::end_program(core::kExitSignalBase + s);
int stop_signal();
// How many stop signals have come: a wait that finishes the outputs after the first
// gives up at the second.
int stop_requests();
// The request as a signal handler makes it (tests); 0 forgets every request.
void request_stop(int signal);

// The line a message quotes a name or value in: control bytes as \xNN, so it stays one
// line and cannot steer the terminal.
std::string printable(std::string_view text);

}  // namespace platform::core
