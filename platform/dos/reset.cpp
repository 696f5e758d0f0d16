/*
 * Resets the layer part by part: files, heap, console, then random.
 */
#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"

namespace platform::dos {

void reset_dos() {
  detail::reset_files();
  detail::reset_heap();
  detail::reset_console();
  detail::reset_random();
}

}  // namespace platform::dos
