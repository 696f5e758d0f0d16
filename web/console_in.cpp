// The page's console input, linked into each program's module: what the console reads is
// the lines typed in the page's field, as from a terminal. A read waits for the next line,
// giving the browser its turn meanwhile; the page answers with no line when the run is
// being stopped, which ends the run as Ctrl+C does a wait on a terminal.
#include <emscripten.h>

#include <csignal>
#include <istream>
#include <streambuf>

#include "platform/core/core.h"

// clang-format off
// -1: the run is being stopped; otherwise the bytes copied (a line, or as much of it as fits).
EM_ASYNC_JS(int, page_read_line, (char* buffer, int size), {
  if (!Module.pageInput || Module.pageInput.length === 0) {
    const line = await Module.page.readLine();
    if (line === null) return -1;
    Module.pageInput = line;
  }
  const n = Math.min(size, Module.pageInput.length);
  HEAPU8.set(Module.pageInput.subarray(0, n), buffer);
  Module.pageInput = Module.pageInput.subarray(n);
  return n;
});
// clang-format on

namespace {

class PageInput final : public std::streambuf {
 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const int n = page_read_line(buffer_, sizeof buffer_);
    if (n <= 0) {
      if (n < 0) platform::core::request_stop(SIGINT);
      return traits_type::eof();
    }
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  char buffer_[4096];
};

PageInput g_input;
std::istream g_in(&g_input);

const bool g_installed = [] {
  platform::core::Streams s = platform::core::streams();
  s.in = &g_in;
  platform::core::set_streams(s);
  return true;
}();

}  // namespace
