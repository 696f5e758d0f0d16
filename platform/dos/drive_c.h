// Drive C: on the host: the one opener every reader of a file goes through.
// Part of dos.h, the layer's face: include that.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/result.h"

namespace platform::dos {

// A host file descriptor, closed when it goes.
class HostFd {
 public:
  HostFd() = default;
  explicit HostFd(int fd) : fd_(fd) {}
  ~HostFd();
  HostFd(HostFd&& other) noexcept : fd_(other.release()) {}
  HostFd& operator=(HostFd&& other) noexcept;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The one way a file on drive C: is opened, by every reader: the programs' own files,
// the library's driver and font files. Gives the file open for blocking reads, or the
// DOS error: 2 when the last component is missing (or the name is empty), 3 when a
// directory on the way is missing or a file (or the drive is not C:), 5 for a directory
// where the file should be, a FIFO, socket or device anywhere on the path (looked at on
// the descriptor, never waited on), and a link that leaves the drive, even to come back,
// or loops; else the host's code. Of host names that differ only in case, the exact one is taken,
// else the first in sorted order. A relative link is followed while every step of it stays on the
// drive; an absolute one names the host's tree and is refused. Each component is looked up in a
// descriptor of the directory before it, so a folder or file swapped for a link while the path is
// walked cannot lead off the drive.
using Opened = Result<HostFd>;
Opened open_on_drive(std::string_view dos_path);

// How open_on_drive walks: the kernel's confined lookup (openat2, RESOLVE_BENEATH) where
// the kernel has it, else one component at a time by hand with the same outcome. Tests
// force the hand walk so both are tried.
enum class DriveWalk { kernel, by_hand };
void set_drive_walk(DriveWalk walk);
DriveWalk drive_walk();  // what is in force: by_hand where the kernel lacks openat2

// Whether two DOS names are the same name: letters compare whatever their case.
bool same_name(std::string_view a, std::string_view b);

}  // namespace platform::dos
