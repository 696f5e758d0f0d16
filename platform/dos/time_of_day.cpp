// Pauses and the time of day, both on the emulated PC's virtual clock.
#include "platform/core/core.h"
#include "platform/dos/dos.h"

namespace platform::dos {

void Delay(uint16_t ms) {
  core::clock().wait(static_cast<core::Nanos>(ms) * 1'000'000);
}

void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  const int64_t cs = core::time_of_day_ns() / 10'000'000;  // hundredths since midnight
  hundredths = static_cast<uint16_t>(cs % 100);
  second = static_cast<uint16_t>(cs / 100 % 60);
  minute = static_cast<uint16_t>(cs / 6000 % 60);
  hour = static_cast<uint16_t>(cs / 360000 % 24);
}

}  // namespace platform::dos
