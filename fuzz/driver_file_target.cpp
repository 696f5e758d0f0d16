// The driver-file reader, fed any bytes as the file's text.
#include <string>
#include <string_view>

#include "fuzz/harness.h"
#include "platform/dos/dos.h"
#include "platform/graph/driver_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::graph::detail;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string_view name : {"tri256", "VGA", "ega", "CGA", "Herc"}) {
    const auto file = parse_driver_file(text, name);
    // Refusing the text is a proper outcome for arbitrary bytes; only an accepted file is held to
    // the checks below.
    if (!file) continue;
    // What a file that passes promises InitGraph.
    if (!platform::dos::same_name(file->name, name)) fuzz::broken("another driver's name");
    if (file->modes.empty()) fuzz::broken("a driver without modes");
    for (const DriverMode& m : file->modes) {
      if (m.number < 0) fuzz::broken("a negative mode number");
      // Comparing addresses exposes duplicates: were two modes both numbered 2, find(2) could not
      // return both, so one of the two would fail here.
      if (file->find(m.number) != &m) fuzz::broken("a mode number twice");
    }
  }
  return 0;
}
