// The process's streams, and the one way the platform speaks to the user.
// Part of core.h, the layer's face: include that.
#pragma once

#include <iosfwd>
#include <string_view>

namespace platform::core {

// Where the console reads and writes, and where errors go (stdin, stdout, stderr by
// default). Tests point them at string streams.
struct Streams {
  std::istream* in;
  std::ostream* out;
  std::ostream* err;
};
void set_streams(Streams streams);
Streams streams();

// Says one line to the user on the error stream, as "vgademo: <line>": every message of
// the platform's own (a screenshot or recording that failed, a window that could not
// open) goes through here. The emulated program's own reports do not.
void report(std::string_view line);

// Whether the error stream is the process's own stderr and that is a terminal: someone
// reads it as it comes, so progress and hints are worth a line there.
bool errors_to_terminal();

}  // namespace platform::core
