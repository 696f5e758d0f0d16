// Files on drive C:, read sequentially in records.
// Part of dos.h, the layer's face: include that.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace platform::dos {

// A file variable, read sequentially in records of a fixed size. Pascal-shaped: Assign
// names it, Reset opens it, BlockRead reads whole records, Close closes it.
struct File {
  std::string name;
  int handle = -1;
  uint16_t record_size = 128;
};

void Assign(File& f, std::string_view dos_name);
// Opens for reading (an open `f` is closed and opened again). Missing file: 2; missing
// directory: 3; more than 15 files open: 4; a directory or other non-file (a FIFO, a
// device: refused without being opened) or a link off the drive: 5; anything
// else the host refuses: its DOS code.
void Reset(File& f, uint16_t record_size,
           std::source_location where = std::source_location::current());
// Reads `count` records into `buffer`; fewer there than asked: run-time error 100 (what
// there was is in `buffer`). `f` not open: 103.
void BlockRead(File& f, void* buffer, uint16_t count,
               std::source_location where = std::source_location::current());
// `f` not open: 103.
void Close(File& f, std::source_location where = std::source_location::current());

}  // namespace platform::dos
