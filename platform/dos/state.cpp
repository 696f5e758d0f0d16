/*
 * Holds the layer's one state object, built on first use, and resets it.
 */
#include <unistd.h>

#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"

namespace platform::dos {

detail::State& detail::state() {
  static State s;
  return s;
}

void reset_dos() {
  detail::State& s = detail::state();
  // Close before the assignment below overwrites the descriptor numbers.
  for (int& fd : s.host_fd)
    if (fd >= 0) ::close(fd);
  s = detail::State{};
}

}  // namespace platform::dos
