// The settings parser, fed any bytes as the environment: the input is split at NUL bytes
// into the values of the variables below, in order (an empty value is unset); the first
// byte's low bit says whether a window could open. A value it takes must leave the
// emulated PC sound; one it refuses gets one line naming the setting.
#include <array>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "platform/core/core.h"

namespace {

constexpr std::array kNames{"VGADEMO_DRIVE_C", "VGADEMO_DISPLAY",    "VGADEMO_SPEED",
                            "VGADEMO_CLOCK",   "VGADEMO_SCREENSHOT", "VGADEMO_RECORD",
                            "VGADEMO_TIME",    "VGADEMO_ADAPTER",    "VGADEMO_HEAP"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::core;
  if (size == 0) return 0;
  const std::string no_window = (data[0] & 1) ? "no display is there" : "";
  std::vector<std::string> values;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  for (size_t start = 0; values.size() < kNames.size();) {
    const size_t end = bytes.find('\0', start);
    values.push_back(bytes.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const auto lookup = [&](const char* name) -> const char* {
    for (size_t i = 0; i < values.size(); ++i)
      if (std::string(kNames[i]) == name) return values[i].c_str();
    return nullptr;
  };
  Settings s;
  try {
    s = parse_settings(lookup, no_window, fuzz::scratch_dir());
  } catch (const SettingsError& e) {
    if (e.message.rfind("VGADEMO_", 0) != 0) fuzz::broken("unnamed: " + e.message);
    if (e.message.find_first_of("\n\r") != std::string::npos)
      fuzz::broken("not one line: " + e.message);
    return 0;
  }
  if (s.display == Display::window && !no_window.empty()) fuzz::broken("a window with no display");
  if (s.speed && !(*s.speed > 0)) fuzz::broken("a speed that is not positive");
  if (s.time_of_day_ns && (*s.time_of_day_ns < 0 || *s.time_of_day_ns >= 24 * 3600 * kSecond))
    fuzz::broken("a time of day off the clock");
  reset_core(s);
  const Costs& c = costs();
  for (const Nanos n :
       {c.call, c.pixel, c.line_pixel, c.fill_pixel, c.image_pixel, c.dac_register, c.bios_call})
    if (n < 0) fuzz::broken("a price below nothing: the clock would run backwards");
  if (time_of_day_ns() < 0 || time_of_day_ns() >= 24 * 3600 * kSecond)
    fuzz::broken("a time of day off the clock");
  return 0;
}
