// The process's streams: not the emulated PC's, so no reset touches them.
#include <unistd.h>

#include <iostream>

#include "platform/core/core.h"

namespace platform::core {

namespace {
Streams g_streams{&std::cin, &std::cout, &std::cerr};
}  // namespace

void set_streams(Streams s) {
  g_streams = s;
}

Streams streams() {
  return g_streams;
}

void report(std::string_view line) {
  *g_streams.err << "vgademo: " << line << '\n';
}

bool errors_to_terminal() {
  return g_streams.err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
}

}  // namespace platform::core
