// DOS paths onto the host directory that is drive C:.
//
// The path is made absolute against the current directory (always C:\) and its "." and
// ".." are settled by text first, as DOS does, so ".." stops at the root and a directory
// named on the way to a ".." need not exist. Each remaining component is then looked up
// in the host directory: an exact name wins, else the first name in sorted order that
// matches whatever its case, so the choice is the same on every run.
//
// A symbolic link on the drive is followed only where it stays on the drive: each link
// met on the way is settled to its real place before anything behind it is read, and one
// that leads outside (or loops) is refused as access denied. So nothing outside the
// drive is ever listed or opened, whatever links the drive holds.
#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/core.h"
#include "platform/dos/dos.h"

namespace platform::dos {
namespace {

namespace fs = std::filesystem;

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The host entry in `dir` that `name` names, or an error: kFileNotFound when there is
// none, or the DOS code of what the host said when `dir` cannot be read.
struct Found {
  fs::path path;
  uint8_t error = 0;
};

Found find_entry(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  fs::path exact = dir / name;
  if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) return {exact, 0};

  fs::directory_iterator it(dir, ec);
  if (ec) return {{}, dos_error_from_errno(ec.value())};
  std::string best;
  bool found = false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::string candidate = it->path().filename().string();
    if (same_name(candidate, name) && (!found || candidate < best)) {
      best = std::move(candidate);
      found = true;
    }
  }
  if (ec) return {{}, dos_error_from_errno(ec.value())};
  if (!found) return {{}, kFileNotFound};
  return {dir / best, 0};
}

bool is_host_directory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// Whether `p` is `root` or lies below it; both are canonical.
bool inside(const fs::path& p, const fs::path& root) {
  auto r = root.begin(), q = p.begin();
  for (; r != root.end(); ++r, ++q)
    if (q == p.end() || *q != *r) return false;
  return true;
}

// Where the link `p` really leads, if that is on the drive at `root`; else the error: 5
// for outside the drive or a loop, 2 for a link to nothing on the drive. Links are taken
// one hop at a time, so a link to a link to nothing is seen for what it leads to.
Found settle_link(fs::path p, const fs::path& root) {
  constexpr int kMaxHops = 40;  // as the host gives up on a chain
  for (int hop = 0; hop < kMaxHops; ++hop) {
    std::error_code ec;
    fs::path target = fs::read_symlink(p, ec);
    if (ec) return {{}, kAccessDenied};
    if (target.is_relative()) target = p.parent_path() / target;
    const fs::path real = fs::weakly_canonical(target, ec);
    if (ec) return {{}, kAccessDenied};
    if (!inside(real, root)) return {{}, kAccessDenied};
    const fs::file_type type = fs::symlink_status(real, ec).type();
    if (type == fs::file_type::not_found) return {{}, kFileNotFound};
    if (type != fs::file_type::symlink) return {real, 0};
    p = real;  // a link to nothing that exists, so not settled yet
  }
  return {{}, kAccessDenied};
}

}  // namespace

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

Resolved resolve_path(std::string_view dos_path) {
  if (dos_path.empty()) return {std::nullopt, kFileNotFound};

  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    if (ascii_lower(dos_path[0]) != 'c') return {std::nullopt, kPathNotFound};
    dos_path.remove_prefix(2);
  }

  // Settle "." and ".." by text; every path is absolute from C:\ once the drive is gone.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= dos_path.size()) {
    std::size_t end = dos_path.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = dos_path.size();
    std::string_view part = dos_path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (part.find('\0') != std::string_view::npos) {
      // The host would cut the name at the NUL and find another file.
      return {std::nullopt, end == dos_path.size() ? kFileNotFound : kPathNotFound};
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }

  std::error_code ec;
  const fs::path root = fs::canonical(core::settings().drive_c, ec);
  if (ec || !is_host_directory(root)) return {std::nullopt, kPathNotFound};
  fs::path here = root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    Found f = find_entry(here, parts[i]);
    if (f.error == 0 && fs::symlink_status(f.path, ec).type() == fs::file_type::symlink)
      f = settle_link(f.path, root);
    if (f.error == kFileNotFound) return {std::nullopt, last ? kFileNotFound : kPathNotFound};
    if (f.error != 0) return {std::nullopt, f.error};
    if (!last && !is_host_directory(f.path)) return {std::nullopt, kPathNotFound};
    here = std::move(f.path);
  }
  return {here, 0};
}

}  // namespace platform::dos
