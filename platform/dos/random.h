// Random numbers.
// Part of dos.h, the layer's face: include that.
#pragma once

#include <cstdint>

namespace platform::dos {

// Seeds the random source from the time of day.
void Randomize();
// A uniform r with 0 <= r < n; 0 when n is 0.
uint16_t Random(uint16_t n);
// The seed as it stands (tests reproduce a run with it).
uint32_t random_seed();
void set_random_seed(uint32_t seed);

}  // namespace platform::dos
