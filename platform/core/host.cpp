// The host: its display, and where this executable lies.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/core.h"

#if !defined(VGADEMO_BUILD_DIR) || !defined(VGADEMO_BUILD_BIN_DIR) || \
    !defined(VGADEMO_INSTALL_PROGRAM_DIR)
#error "the build names its tree, its bin/ and the install's folder of the programs"
#endif

namespace platform::core {

namespace fs = std::filesystem;

const char* const kInstallProgramDir = VGADEMO_INSTALL_PROGRAM_DIR;
const char* const kBuildBinDir = VGADEMO_BUILD_BIN_DIR;

// An empty variable counts as unset. With both set, x11 comes before wayland.
std::vector<NamedDisplay> named_displays(const EnvLookup& env) {
  std::vector<NamedDisplay> displays;
  if (const char* x = env("DISPLAY"); x && *x)
    displays.push_back({"x11", std::string("DISPLAY=") + x});
  if (const char* w = env("WAYLAND_DISPLAY"); w && *w)
    displays.push_back({"wayland", std::string("WAYLAND_DISPLAY=") + w});
  return displays;
}

std::string why_no_display(const EnvLookup& env) {
  if (!named_displays(env).empty()) return "";
  return "no display is there: neither DISPLAY nor WAYLAND_DISPLAY is set";
}

namespace {

// Gives the first reason that applies, or an empty string. lstat looks at a link itself, not at
// its target, so the link test below can see one.
std::string untrusted_one(const fs::path& at) {
  struct stat st {};
  if (::lstat(at.c_str(), &st) != 0) {
    // Only a missing entry passes; any other failure, such as a folder that may not be searched,
    // is a reason to refuse.
    if (errno == ENOENT) return "";
    return printable(at.string()) + " cannot be looked at";
  }
  if (S_ISLNK(st.st_mode)) return printable(at.string()) + " is a symbolic link";
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
    return printable(at.string()) + " is neither a folder nor a file";
  if (st.st_uid != 0 && st.st_uid != ::geteuid())
    return printable(at.string()) + " belongs to another user (uid " + std::to_string(st.st_uid) +
           ")";
  if ((st.st_mode & S_IWOTH) != 0) return printable(at.string()) + " is writable by others";
  return "";
}

}  // namespace

// Walks down from the prefix: for /usr and /usr/lib/x it checks /usr, /usr/lib, then /usr/lib/x.
// Folders above the prefix are not looked at.
std::string why_untrusted(const fs::path& prefix, const fs::path& path) {
  if (std::string why = untrusted_one(prefix); !why.empty()) return why;
  fs::path at = prefix;
  for (const auto& part : path.lexically_normal().lexically_relative(prefix)) {
    if (part == "." || part.empty()) continue;
    if (part == "..")
      return printable(path.string()) + " is not inside " + printable(prefix.string());
    at /= part;
    if (std::string why = untrusted_one(at); !why.empty()) return why;
  }
  return "";
}

Home home(const fs::path& in_prefix) {
  Home h;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Returning here leaves kind at its default, unknown.
  if (ec || !exe.is_absolute()) {
    h.why = "its own executable could not be found (/proc/self/exe)";
    return h;
  }
  h.dir = exe.parent_path();
  // Compares the folders themselves, not their spelling. If the build's bin/ does not exist, this
  // is false and the search goes on.
  if (fs::equivalent(h.dir, VGADEMO_BUILD_BIN_DIR, ec)) {
    h.kind = Home::Kind::build;
    return h;
  }
  // By spelling alone: a leading ".." means outside, while the tree's own root gives "." and
  // counts as inside.
  const auto inside = h.dir.lexically_normal().lexically_relative(VGADEMO_BUILD_DIR);
  if (!inside.empty() && *inside.begin() != "..") {
    h.kind = Home::Kind::build_tree;
    return h;
  }
  // Set before the checks below, so that each early return keeps it along with its why.
  h.kind = Home::Kind::elsewhere;
  fs::path prefix = h.dir;
  // One step up for each part of in_prefix: /usr/local/bin with "bin" gives /usr/local.
  for (auto part = std::distance(in_prefix.begin(), in_prefix.end()); part > 0; --part)
    prefix = prefix.parent_path();
  // Stepping up ignores the names, so they are compared here: /opt/tools with "bin" gives /opt,
  // and /opt/bin is not /opt/tools.
  if ((prefix / in_prefix).lexically_normal() != h.dir.lexically_normal()) {
    h.why = printable(h.dir.string()) + " is neither the build tree nor an install's " +
            in_prefix.string() + " folder";
    return h;
  }
  if (std::string why = why_untrusted(prefix, h.dir); !why.empty()) {
    h.why = "it lies in an install that cannot be trusted: " + why;
    return h;
  }
  h.kind = Home::Kind::install;
  h.prefix = prefix;
  return h;
}

}  // namespace platform::core
