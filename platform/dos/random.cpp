// The random source: a 32-bit linear congruential state (full period) whose output is
// mixed, so nearby seeds give unrelated sequences; Random(n) rejects the few values that
// would favour small results, so every r < n is exactly as likely.
#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"

namespace platform::dos {
namespace {

uint32_t next_word() {
  uint32_t& state = detail::state().random;
  state = state * 1664525u + 1013904223u;
  uint32_t z = state;
  z ^= z >> 16;
  z *= 0x85EBCA6Bu;
  z ^= z >> 13;
  z *= 0xC2B2AE35u;
  z ^= z >> 16;
  return z;
}

}  // namespace

void Randomize() {
  uint16_t hour, minute, second, hundredths;
  GetTime(hour, minute, second, hundredths);
  // Packed as DOS reports the time: hour, minute | second, hundredths.
  detail::state().random = (static_cast<uint32_t>(hour) << 24) | (static_cast<uint32_t>(minute) << 16) |
          (static_cast<uint32_t>(second) << 8) | hundredths;
}

uint16_t Random(uint16_t n) {
  if (n == 0) return 0;
  uint64_t m = static_cast<uint64_t>(next_word()) * n;
  if (static_cast<uint32_t>(m) < n) {
    const uint32_t reject_below = static_cast<uint32_t>(0x1'0000'0000ull % n);
    while (static_cast<uint32_t>(m) < reject_below) m = static_cast<uint64_t>(next_word()) * n;
  }
  return static_cast<uint16_t>(m >> 32);
}

uint32_t random_seed() {
  return detail::state().random;
}
void set_random_seed(uint32_t seed) {
  detail::state().random = seed;
}

}  // namespace platform::dos
