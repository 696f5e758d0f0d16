// The console: code page 437 text out as UTF-8, integers and keys in.
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <limits>
#include <sstream>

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

// What the console has written is shown before the program waits for an answer (or
// takes one given again, so the output stands as it did when the answer came).
void show_output() {
  if (std::ostream* out = core::streams().out) out->flush();
}
std::istream& console_in() {
  show_output();
  return *core::streams().in;
}

// The console as a read takes it: what it takes is kept for the input log.
struct Taking {
  std::istream& in;
  std::string taken;
  int get() {
    const int c = in.get();
    if (c != EOF) taken += static_cast<char>(c);
    return c;
  }
  int peek() { return in.peek(); }
};

// The rest of the current line, its line end included (a CR LF pair is one line end).
void discard_line(Taking& in) {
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

// Whether a person must type what `in` gives: a terminal (the page's field in the browser).
bool typed_by_hand(const std::istream& in) {
#ifdef __EMSCRIPTEN__
  (void)in;
  return true;
#else
  return &in == &std::cin && ::isatty(STDIN_FILENO);
#endif
}

// Before the start nothing is shown, so nobody can answer a read: it must be given.
void check_answerable(bool by_hand) {
  const core::Clock& c = core::clock();
  if (!by_hand || c.reached_start()) return;
  core::report("the run waits for input at " + core::seconds_text(c.now()) +
               ", before its start at " + core::seconds_text(c.start()) +
               ", where nothing is shown: give the input on standard input or with "
               "VGADEMO_KEYS_PLAY (--keys-play FILE)");
  core::end_program(core::kExitBadSetting);
}

// The next entry of the log being played, when there is one left; it must be of `kind`.
const InputEntry* played(InputEntry::Kind kind) {
  detail::State& s = detail::state();
  if (s.played >= s.playback.size()) return nullptr;
  const InputEntry& e = s.playback[s.played];
  if (e.kind != kind) {
    const bool key = e.kind == InputEntry::Kind::key;
    core::report("VGADEMO_KEYS_PLAY: " + s.playback_from + " line " +
                 std::to_string(e.source_line) + " gives " + (key ? "a key" : "a console line") +
                 ", but at " + core::seconds_text(core::clock().now()) + " the program reads " +
                 (key ? "a console line" : "a key") + ": it was recorded with other settings");
    core::end_program(core::kExitBadSetting);
  }
  ++s.played;
  return &e;
}

void recorded(InputEntry::Kind kind, int64_t at, std::string bytes) {
  if (InputRecorder* r = detail::state().input_recorder)
    r->record(InputEntry{kind, at, std::move(bytes), 0});
}

}  // namespace

void set_input_recorder(InputRecorder* recorder) {
  detail::state().input_recorder = recorder;
}

void set_input_playback(std::vector<InputEntry> entries, std::string from) {
  detail::State& s = detail::state();
  s.playback = std::move(entries);
  s.playback_from = std::move(from);
  s.played = 0;
}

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

namespace {

// The number one read takes, from wherever it comes.
int32_t ReadIntFrom(Taking& in, std::source_location where) {
  int c = in.get();
  while (c != EOF && (is_blank(c) || is_line_end(c))) c = in.get();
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

}  // namespace

int32_t ReadInt(std::source_location where) {
  const int64_t at = core::clock().now();
  std::istringstream given;
  std::istream* from = &given;
  if (const InputEntry* e = played(InputEntry::Kind::line)) {
    show_output();
    given.str(e->bytes);
  } else {
    from = &console_in();
    check_answerable(typed_by_hand(*from));
  }
  Taking in{*from, {}};
  // The window says the program waits for a line, while it does.
  struct Waiting {
    KeySource* keys;
    explicit Waiting(KeySource* k) : keys(k) {
      if (keys) keys->waiting_for_line(true);
    }
    ~Waiting() {
      if (keys) keys->waiting_for_line(false);
    }
  } waiting(from == &given ? nullptr : detail::state().key_source);
  int32_t value = 0;
  try {
    value = ReadIntFrom(in, where);
  } catch (const core::ProgramExit&) {
    // What ended the run (not a number, the end of the input) replays to the same end.
    recorded(InputEntry::Kind::line, at, std::move(in.taken));
    throw;
  }
  recorded(InputEntry::Kind::line, at, std::move(in.taken));
  return value;
}

char ReadKey(std::source_location where) {
  const int64_t at = core::clock().now();
  char key;
  if (const InputEntry* e = played(InputEntry::Kind::key)) {
    show_output();
    key = e->bytes[0];
  } else if (KeySource* keys = detail::state().key_source) {
    check_answerable(true);
    key = keys->read_key();
  } else {
    std::istream& in = console_in();
    check_answerable(typed_by_hand(in));
    int c;
    if (&in == &std::cin && ::isatty(STDIN_FILENO)) {
      RawTerminal raw;
      c = in.get();
    } else {
      c = in.get();
    }
    if (c == EOF) input_ended(where);
    key = static_cast<char>(c);
  }
  recorded(InputEntry::Kind::key, at, std::string(1, key));
  return key;
}

}  // namespace platform::dos
