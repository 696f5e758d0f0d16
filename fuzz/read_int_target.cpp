// The console integer reader, fed any bytes as the console's input until it ends.
#include <limits>
#include <sstream>
#include <string>

#include "fuzz/harness.h"
#include "platform/dos/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::ostringstream out, err;
  const auto saved = platform::core::streams();
  platform::core::set_streams({&in, &out, &err});
  // Every read takes at least one byte, so this many reads reach the end.
  int code = -1;
  for (size_t i = 0; i <= size && code < 0; ++i)
    code = kit::exit_code_of([] { platform::dos::ReadInt(); });
  platform::core::set_streams(saved);
  if (code != platform::dos::kDiskReadError && code != platform::dos::kInvalidNumericFormat)
    fuzz::broken("ReadInt ended with " + std::to_string(code));
  const std::string report = err.str();
  if (report.rfind("Runtime error ", 0) != 0 || report.back() != '\n')
    fuzz::broken("no run-time error report: " + report);
  return 0;
}
