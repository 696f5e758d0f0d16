// The console: code page 437 text out as UTF-8, integers and keys in.
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <limits>

#include "platform/core/core.h"
#include "platform/dos/dos.h"
#include "platform/dos/dos_state.h"

namespace platform::dos {
namespace {

bool is_blank(int c) {
  return c == ' ' || c == '\t';
}
bool is_line_end(int c) {
  return c == '\n' || c == '\r';
}

int hex_digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What the console has written is shown before the program waits for an answer.
std::istream& console_in() {
  const core::Streams s = core::streams();
  if (s.out) s.out->flush();
  return *s.in;
}

// The rest of the current line, its line end included (a CR LF pair is one line end).
void discard_line(std::istream& in) {
  for (int c = in.get(); c != EOF; c = in.get()) {
    if (c == '\n') return;
    if (c == '\r') {
      if (in.peek() == '\n') in.get();
      return;
    }
  }
}

// The terminal without line editing or echo, for as long as it lives. Signals stay off
// too, so a Ctrl-C is a key, as it is to the program, and the terminal is always put back.
class RawTerminal {
 public:
  RawTerminal() {
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
  }
  ~RawTerminal() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

// The console gave no more: a stop signal that cut the wait short ends the run as it
// asked, anything else is the end of the input.
[[noreturn]] void input_ended(std::source_location where) {
  if (const int signal = core::stop_signal()) core::end_program(core::kExitSignalBase + signal);
  RunError(kDiskReadError, where);
}

}  // namespace

void set_key_source(KeySource* source) {
  detail::state().key_source = source;
}

void Write(std::string_view cp437) {
  *core::streams().out << cp437_to_utf8(cp437);
}

void Write(char cp437) {
  Write(std::string_view(&cp437, 1));
}

void Write(int32_t value) {
  *core::streams().out << value;
}

void WriteLn(std::string_view cp437) {
  std::ostream& out = *core::streams().out;
  out << cp437_to_utf8(cp437) << '\n';
  out.flush();
}

int32_t ReadInt(std::source_location where) {
  std::istream& in = console_in();
  KeySource* keys = detail::state().key_source;
  if (keys) keys->waiting_for_line(true);
  int c = in.get();
  while (c != EOF && (is_blank(c) || is_line_end(c))) c = in.get();
  if (keys) keys->waiting_for_line(false);
  if (c == EOF) input_ended(where);

  // The word runs to the next blank or line end; every byte of it must belong to the number.
  bool negative = false, valid = true, any_digit = false;
  int64_t magnitude = 0;
  constexpr int64_t kCap = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = in.get();
  }
  const bool hex = c == '$';
  if (hex) c = in.get();
  for (; c != EOF && !is_blank(c) && !is_line_end(c); c = in.get()) {
    const int d = hex ? hex_digit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (d < 0) {
      valid = false;
      continue;
    }
    any_digit = true;
    magnitude = magnitude * (hex ? 16 : 10) + d;
    if (magnitude > kCap) magnitude = kCap;
  }
  if (c == '\r' && in.peek() == '\n')
    in.get();
  else if (c != EOF && !is_line_end(c))
    discard_line(in);
  if (!valid || !any_digit) RunError(kInvalidNumericFormat, where);

  if (negative) return static_cast<int32_t>(-magnitude);  // -2^31 fits
  return magnitude >= kCap ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

char ReadKey(std::source_location where) {
  if (KeySource* keys = detail::state().key_source) return keys->read_key();
  std::istream& in = console_in();
  int c;
  if (&in == &std::cin && ::isatty(STDIN_FILENO)) {
    RawTerminal raw;
    c = in.get();
  } else {
    c = in.get();
  }
  if (c == EOF) input_ended(where);
  return static_cast<char>(c);
}

}  // namespace platform::dos
