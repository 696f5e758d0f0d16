#include "platform/graph/file_lookup.h"

#include <system_error>

#include "platform/dos/dos.h"

namespace platform::graph::detail {

namespace {

std::optional<std::filesystem::path> regular_file(std::string_view dos_path) {
  const dos::Resolved r = dos::resolve_path(dos_path);
  if (!r.host) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*r.host, ec)) return std::nullopt;
  return r.host;
}

}  // namespace

std::string join_dos_path(std::string_view dir, std::string_view name) {
  std::string joined(dir);
  if (!dir.empty() && dir.back() != ':' && dir.back() != '\\') joined += '\\';
  joined += name;
  return joined;
}

std::optional<FoundFile> find_library_file(std::string_view dir, std::string_view name) {
  if (auto host = regular_file(join_dos_path(dir, name))) return FoundFile{*host, std::string(dir)};
  if (dir.empty()) return std::nullopt;  // that was the current directory already
  if (auto host = regular_file(name)) return FoundFile{*host, ""};
  return std::nullopt;
}

}  // namespace platform::graph::detail
