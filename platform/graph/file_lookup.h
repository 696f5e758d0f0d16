// Where the library finds its driver and font files on drive C:.
//
// A file named NAME is looked for in the directory handed over, DIR: at DIR + "\" + NAME,
// with no backslash put between when DIR is empty or already ends in ':' or '\'; if no
// file is there (or no such directory), at NAME in the current directory. Files are
// opened as the programs' own are (platform::dos::open_on_drive), with the same rule: one
// that is there but refused (a FIFO, a device, a directory, a link off the drive) is not
// looked past. What a refusal means is the caller's: no driver, or no font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace platform::graph::detail {

std::string join_dos_path(std::string_view dir, std::string_view name);

struct LibraryFile {
  dos::HostFd fd;   // open for reading
  std::string dir;  // the DOS directory it was found in; "" for the current directory
};
// The file, or the DOS code: 2 when it is nowhere, else why it was refused.
using FoundFile = dos::Result<LibraryFile>;

FoundFile find_library_file(std::string_view dir, std::string_view name);

}  // namespace platform::graph::detail
