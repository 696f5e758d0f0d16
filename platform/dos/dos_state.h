// What the run-time services' parts share inside platform/dos: each part's reset, called
// by reset_dos in the order the parts stand on one another.
#pragma once

namespace platform::dos::detail {

void reset_files();
void reset_heap();
void reset_console();
void reset_random();

}  // namespace platform::dos::detail
