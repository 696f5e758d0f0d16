// Delay and the time of day, on the virtual clock.
// Part of dos.h, the layer's face: include that.
#pragma once

#include <cstdint>

namespace platform::dos {

// A pause of `ms` milliseconds of virtual time.
void Delay(uint16_t ms);
// The time of day, as DOS gives it.
void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);

}  // namespace platform::dos
