// Files on drive C:, opened for sequential binary reading. Up to 15 at once, as the DOS
// handle table holds after its five standard devices; a File's handle is its DOS handle.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"

namespace platform::dos {
namespace {

using detail::kFirstHandle;
using detail::kMaxOpenFiles;

// The layer's handle table.
std::array<int, kMaxOpenFiles>& host_fd = detail::state().host_fd;

// The host descriptor behind `f`, or -1 when it is not open.
int fd_of(const File& f) {
  const int slot = f.handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxOpenFiles) return -1;
  return host_fd[static_cast<std::size_t>(slot)];
}

void close_slot(int slot) {
  int& fd = host_fd[static_cast<std::size_t>(slot)];
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

void Assign(File& f, std::string_view dos_name) {
  f.name = std::string(dos_name);
}

void Reset(File& f, uint16_t record_size, std::source_location where) {
  // Opening an open file again starts it over, as the language does.
  if (fd_of(f) >= 0) close_slot(f.handle - kFirstHandle);
  f.handle = -1;
  f.record_size = record_size;

  const Resolved r = resolve_path(f.name);
  if (!r.host) RunError(r.error, where);

  int slot = 0;
  while (slot < kMaxOpenFiles && host_fd[static_cast<std::size_t>(slot)] >= 0) ++slot;
  if (slot == kMaxOpenFiles) RunError(kTooManyOpenFiles, where);

  // Only regular files are opened: a FIFO or a device is refused before it is touched,
  // since opening one can block or act. The path is already real (links settled), so the
  // open follows no link; non-blocking and the second look close the gap should the
  // entry be swapped between the two.
  struct stat before {};
  if (::stat(r.host->c_str(), &before) != 0) RunError(dos_error_from_errno(errno), where);
  if (!S_ISREG(before.st_mode)) RunError(kAccessDenied, where);
  const int fd = ::open(r.host->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) RunError(dos_error_from_errno(errno), where);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != before.st_dev ||
      st.st_ino != before.st_ino) {
    ::close(fd);
    RunError(kAccessDenied, where);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  host_fd[static_cast<std::size_t>(slot)] = fd;
  f.handle = kFirstHandle + slot;
}

void BlockRead(File& f, void* buffer, uint16_t count, std::source_location where) {
  const int fd = fd_of(f);
  if (fd < 0) RunError(kFileNotOpen, where);
  const std::size_t wanted = static_cast<std::size_t>(count) * f.record_size;
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t n = ::read(fd, out + got, wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) RunError(kDiskReadError, where);
    got += static_cast<std::size_t>(n);
  }
}

void Close(File& f, std::source_location where) {
  if (fd_of(f) < 0) RunError(kFileNotOpen, where);
  close_slot(f.handle - kFirstHandle);
  f.handle = -1;
}

}  // namespace platform::dos
