// Files on drive C:, opened for sequential binary reading. Up to 15 at once, as the DOS
// handle table holds after its five standard devices; a File's handle is its DOS handle.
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

  Opened opened = open_on_drive(f.name);
  if (opened.error != 0) RunError(opened.error, where);

  int slot = 0;
  while (slot < kMaxOpenFiles && host_fd[static_cast<std::size_t>(slot)] >= 0) ++slot;
  if (slot == kMaxOpenFiles) RunError(kTooManyOpenFiles, where);

  const int fd = opened.value.release();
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
