// The record of keys a run is given (VGADEMO_KEYS_PLAY), fed any bytes: it is taken or
// refused with a line and a reason, and what is taken is written back to the same entries.
#include <string>

#include "fuzz/harness.h"
#include "platform/dos/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace dos = platform::dos;
  const std::string text(reinterpret_cast<const char*>(data), size);
  dos::InputLog log;
  try {
    log = dos::parse_input_log(text);
  } catch (const dos::InputLogError& e) {
    if (e.why.empty() || e.line < 0) fuzz::broken("a refusal without its reason");
    return 0;
  }
  const std::string again = dos::input_log_text(log);
  try {
    const dos::InputLog back = dos::parse_input_log(again);
    if (back.entries != log.entries || back.time_of_day != log.time_of_day)
      fuzz::broken("the entries written back read as others:\n" + again);
  } catch (const dos::InputLogError& e) {
    fuzz::broken("what was written back is refused at line " + std::to_string(e.line) + ": " +
                 e.why);
  }
  return 0;
}
