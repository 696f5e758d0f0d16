// DOS paths onto the host directory that is drive C:, and the one opener of its files.
//
// The path is made absolute against the current directory (always C:\) and its "." and
// ".." are settled by text first, as DOS does, so ".." stops at the root and a directory
// named on the way to a ".." need not exist. Each remaining component is then looked up
// in a descriptor of the directory before it: an exact name wins, else the first name in
// sorted order that matches whatever its case, so the choice is the same on every run.
//
// Nothing is ever opened by a host path below the drive's own directory, so no folder
// swapped for a link between two steps can lead anywhere else. Links are the kernel's to
// follow where it can confine the lookup (openat2 with RESOLVE_BENEATH: no step above the
// drive's root, no absolute link, no magic link). Elsewhere the walk does the same by
// hand, one component at a time with O_NOFOLLOW, each link read from its own descriptor
// and settled hop by hop. Either way a FIFO or a device is opened non-blocking and
// refused after a look at the descriptor, so it can neither hang the run nor be read.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

#include <atomic>
#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/dos/dos.h"

namespace platform::dos {
namespace {

constexpr int kMaxLinks = 40;        // as the kernel gives up on a chain
constexpr uint8_t kUnsettled = 255;  // the kernel's walk leaves the answer to the hand walk

std::atomic<DriveWalk> g_walk{DriveWalk::kernel};

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int retry_open(int dir, const char* name, int flags) {
  int fd;
  do fd = ::openat(dir, name, flags | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

long kernel_open(int root, const std::string& path, uint64_t flags) {
#if defined(SYS_openat2) && defined(RESOLVE_BENEATH)
  open_how how{};
  how.flags = flags | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  long fd;
  do fd = ::syscall(SYS_openat2, root, path.c_str(), &how, sizeof how);
  while (fd < 0 && errno == EINTR);
  return fd;
#else
  (void)root, (void)path, (void)flags;
  errno = ENOSYS;  // a host without the call: the walk by hand
  return -1;
#endif
}

bool kernel_has_openat2() {
  static const bool has = [] {
    const long fd = kernel_open(AT_FDCWD, ".", O_PATH | O_DIRECTORY);
    if (fd >= 0) ::close(static_cast<int>(fd));
    // ENOSYS: an older kernel; EPERM: a sandbox that filters the call.
    return fd >= 0 || (errno != ENOSYS && errno != EPERM);
  }();
  return has;
}

// The name in the directory `dir` that the DOS name `name` matches, or the DOS error:
// 2 when there is none, the host's code when the directory cannot be read.
using Entry = Result<std::string>;

Entry find_entry(int dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return {name, 0};
  // A listing of its own: the walk's descriptor keeps no offset of a listing.
  const int list_fd = retry_open(dir, ".", O_RDONLY | O_DIRECTORY);
  if (list_fd < 0) return {{}, dos_error_from_errno(errno)};
  DIR* list = ::fdopendir(list_fd);
  if (!list) {
    const int err = errno;
    ::close(list_fd);
    return {{}, dos_error_from_errno(err)};
  }
  std::string best;
  bool found = false;
  errno = 0;
  while (const dirent* e = ::readdir(list)) {
    const std::string_view candidate = e->d_name;
    if (same_name(candidate, name) && (!found || candidate < best)) {
      best = candidate;
      found = true;
    }
  }
  const int err = errno;
  ::closedir(list);
  if (err != 0) return {{}, dos_error_from_errno(err)};
  if (!found) return {{}, kFileNotFound};
  return {std::move(best), 0};
}

// A host error met on the way: `last` says whether at the file itself.
uint8_t walk_error(int err, bool last) {
  switch (err) {
    case ENOENT:
      return last ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EXDEV:   // the lookup would have left the drive
    case ELOOP:   // a loop, or a link where none may be
    case ENXIO:   // a socket
    case ENODEV:  // a device without a driver
      return kAccessDenied;
    default:
      return dos_error_from_errno(err);
  }
}

// The file opened at the end of the walk, if it is a regular file: blocking again.
Opened checked_file(HostFd fd) {
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {{}, kAccessDenied};
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return {std::move(fd), 0};
}

constexpr int kFileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK;

// A directory on the way, from its O_PATH descriptor, opened to be listed. A file where a
// directory should be is a path not found; a FIFO, socket or device is refused.
Opened directory_of(HostFd node) {
  struct stat st {};
  if (::fstat(node.get(), &st) != 0) return {{}, dos_error_from_errno(errno)};
  if (S_ISREG(st.st_mode)) return {{}, kPathNotFound};
  if (!S_ISDIR(st.st_mode)) return {{}, kAccessDenied};
  HostFd dir(retry_open(node.get(), ".", kDirFlags));
  if (!dir) return {{}, walk_error(errno, false)};
  return {std::move(dir), 0};
}

// The kernel walks: each directory on the way is opened from the drive's root by the
// names found so far, so the kernel follows the links among them and keeps every step
// beneath the root.
Opened kernel_walk(const HostFd& root, const std::vector<std::string>& parts) {
  std::string path;
  HostFd dir;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    Entry e = find_entry(dir ? dir.get() : root.get(), parts[i]);
    if (e.error == kFileNotFound) return {{}, last ? kFileNotFound : kPathNotFound};
    if (e.error != 0) return {{}, e.error};
    if (!path.empty()) path += '/';
    path += e.value;
    const long fd = kernel_open(root.get(), path, last ? kFileFlags : O_PATH);
    // Not a directory somewhere: a file there is 3, a FIFO 5, and the kernel does not say
    // which it met (nor, should the path have changed since the step before, where).
    if (fd < 0 && errno == ENOTDIR) return {{}, kUnsettled};
    if (fd < 0) return {{}, walk_error(errno, last)};
    if (last) return checked_file(HostFd(static_cast<int>(fd)));
    Opened next = directory_of(HostFd(static_cast<int>(fd)));
    if (next.error != 0) return next;
    dir = std::move(next.value);
  }
  return {{}, kAccessDenied};  // the root itself: a directory
}

// The same walk by hand. The directories from the root down are held open, so ".." in a
// link is one step back up and a step above the root is seen for what it is. Each
// component is opened where it is, following nothing; a link is read from that
// descriptor, and its own components go first in the queue, compared as they are
// written (the host's names, not DOS ones).
Opened hand_walk(HostFd root, const std::vector<std::string>& parts) {
  struct Step {
    std::string name;
    bool dos;  // matched whatever its case
  };
  std::deque<Step> queue;
  for (const auto& p : parts) queue.push_back({p, true});
  std::vector<HostFd> dirs;
  dirs.push_back(std::move(root));
  int links = 0;
  while (!queue.empty()) {
    const Step step = std::move(queue.front());
    queue.pop_front();
    const bool last = queue.empty();
    if (step.name.empty() || step.name == ".") {
      if (last) return {{}, kAccessDenied};  // a directory
      continue;
    }
    if (step.name == "..") {
      if (dirs.size() == 1) return {{}, kAccessDenied};  // above the drive's root
      dirs.pop_back();
      if (last) return {{}, kAccessDenied};
      continue;
    }
    const int here = dirs.back().get();
    std::string name = step.name;
    if (step.dos) {
      Entry e = find_entry(here, step.name);
      if (e.error == kFileNotFound) return {{}, last ? kFileNotFound : kPathNotFound};
      if (e.error != 0) return {{}, e.error};
      name = std::move(e.value);
    }
    HostFd node(retry_open(here, name.c_str(), O_PATH | O_NOFOLLOW));
    if (!node) return {{}, walk_error(errno, last)};
    struct stat st {};
    if (::fstat(node.get(), &st) != 0) return {{}, dos_error_from_errno(errno)};
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return {{}, kAccessDenied};
      std::string target(4096, '\0');
      const ssize_t n = ::readlinkat(node.get(), "", target.data(), target.size());
      if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return {{}, kAccessDenied};
      target.resize(static_cast<std::size_t>(n));
      if (target.front() == '/') return {{}, kAccessDenied};  // the host's tree
      // A link to a directory given as the last component names that directory.
      std::vector<Step> hops;
      std::size_t start = 0;
      while (start <= target.size()) {
        std::size_t end = target.find('/', start);
        if (end == std::string::npos) end = target.size();
        hops.push_back({target.substr(start, end - start), false});
        start = end + 1;
      }
      if (hops.size() > 1 && hops.back().name.empty() && !last) hops.pop_back();
      queue.insert(queue.begin(), hops.begin(), hops.end());
      continue;
    }
    if (last) {
      // Opened again to read it: a node swapped in since is not the one looked at.
      if (!S_ISREG(st.st_mode)) return {{}, kAccessDenied};
      HostFd fd(retry_open(here, name.c_str(), kFileFlags | O_NOFOLLOW));
      if (!fd) return {{}, walk_error(errno, last)};
      struct stat again {};
      if (::fstat(fd.get(), &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino)
        return {{}, kAccessDenied};
      return checked_file(std::move(fd));
    }
    Opened dir = directory_of(std::move(node));
    if (dir.error != 0) return dir;
    dirs.push_back(std::move(dir.value));
  }
  return {{}, kAccessDenied};  // the walk ended on a directory
}

}  // namespace

HostFd::~HostFd() {
  if (fd_ >= 0) ::close(fd_);
}

HostFd& HostFd::operator=(HostFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

void set_drive_walk(DriveWalk walk) {
  g_walk = walk;
}

DriveWalk drive_walk() {
  if (g_walk == DriveWalk::kernel && kernel_has_openat2()) return DriveWalk::kernel;
  return DriveWalk::by_hand;
}

Opened open_on_drive(std::string_view dos_path) {
  if (dos_path.empty()) return {{}, kFileNotFound};

  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    if (ascii_lower(dos_path[0]) != 'c') return {{}, kPathNotFound};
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
      return {{}, end == dos_path.size() ? kFileNotFound : kPathNotFound};
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }

  HostFd root(retry_open(AT_FDCWD, core::settings().drive_c.c_str(), kDirFlags));
  if (!root) return {{}, kPathNotFound};
  if (parts.empty()) return {{}, kAccessDenied};  // the root: a directory
  if (drive_walk() == DriveWalk::kernel) {
    Opened o = kernel_walk(root, parts);
    if (o.error != kUnsettled) return o;
  }
  return hand_walk(std::move(root), parts);
}

}  // namespace platform::dos
