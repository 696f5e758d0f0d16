// Reading a driver file (format in driver_file.cpp). Called by InitGraph.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/vga/vga.h"

namespace platform::graph::detail {

struct DriverMode {
  int16_t number;
  vga::ModeId id;
};

struct DriverFile {
  std::string name;
  std::vector<DriverMode> modes;

  const DriverMode* find(int16_t number) const;
};

// The driver in `text`, or nullopt when the text is not a well-formed driver file for
// the driver `expected_name` (compared whatever its case).
std::optional<DriverFile> parse_driver_file(std::string_view text, std::string_view expected_name);

enum class LoadError { none, unreadable, malformed };

// The driver, or why there is none.
using LoadedDriver = dos::Result<DriverFile, LoadError>;

// Reads and parses the file open at `fd`.
LoadedDriver load_driver_file(int fd, std::string_view expected_name);

}  // namespace platform::graph::detail
