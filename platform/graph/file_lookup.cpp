/*
 * Builds DOS paths and opens library files, reporting the directory that worked along with the
 * open file.
 */
#include "platform/graph/file_lookup.h"

namespace platform::graph::detail {

std::string join_dos_path(std::string_view dir, std::string_view name) {
  std::string joined(dir);
  // "C:\BGI" and "A.CHR" give "C:\BGI\A.CHR", but "C:" gives "C:A.CHR".
  if (!dir.empty() && dir.back() != ':' && dir.back() != '\\') joined += '\\';
  joined += name;
  return joined;
}

FoundFile find_library_file(std::string_view dir, std::string_view name) {
  const auto missing = [](const dos::Opened& o) {
    return o.error == dos::kFileNotFound || o.error == dos::kPathNotFound;
  };
  std::string found_in(dir);
  dos::Opened o = dos::open_on_drive(join_dos_path(dir, name));
  // An empty DIR was the current directory already.
  if (missing(o) && !dir.empty()) {
    o = dos::open_on_drive(name);
    found_in.clear();
  }
  // Path not found is folded into file not found, so callers see one code for a missing file.
  if (missing(o)) return {{}, dos::kFileNotFound};
  return {{std::move(o.value), std::move(found_in)}, o.error};
}

}  // namespace platform::graph::detail
