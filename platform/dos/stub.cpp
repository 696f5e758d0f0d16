/*
 * Reset hooks with empty bodies: calling them changes nothing.
 */
#include "platform/dos/dos_state.h"
namespace platform::dos::detail {
void reset_files() {}
void reset_heap() {}
void reset_console() {}
void reset_random() {}
}  // namespace platform::dos::detail
