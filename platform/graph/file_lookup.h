// Where the library finds its driver and font files on drive C:.
//
// A file named NAME is looked for in the directory handed over, DIR: at DIR + "\" + NAME,
// with no backslash put between when DIR is empty or already ends in ':' or '\'; if no
// regular file is there, at NAME in the current directory. Names are matched on drive C:
// as DOS paths are (platform::dos::resolve_path).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::graph::detail {

std::string join_dos_path(std::string_view dir, std::string_view name);

struct FoundFile {
  std::filesystem::path host;
  std::string dir;  // the DOS directory it was found in; "" for the current directory
};

std::optional<FoundFile> find_library_file(std::string_view dir, std::string_view name);

}  // namespace platform::graph::detail
