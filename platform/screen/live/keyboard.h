// The emulated PC's keyboard as the live screen feeds it: which keys the live run keeps
// for itself, what the others send to the program, and the BIOS's 15-key buffer. Nothing
// here knows SDL or the browser; each back end maps its own key codes to Key.
// Part of live.h, the room's face: include that.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::screen::keyboard {

// The keys a presenter tells apart. Keys that type a character arrive as text instead
// (to_codes), except with Ctrl held: `letter` then.
enum class Key : uint8_t {
  other,
  escape,
  tab,
  enter,
  keypad_enter,
  backspace,
  letter,  // a to z, in Press::letter
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  home,
  up,
  page_up,
  left,
  right,
  end,
  down,
  page_down,
  insert,
  del,
  pause,          // the Pause key
  bracket_left,   // [
  bracket_right,  // ]
};

// A key as the keyboard sends it: one byte, or 0 then a scan code.
struct Code {
  char first = 0;
  char second = 0;
  friend bool operator==(const Code&, const Code&) = default;
};

// The scan codes of the keys that send no character: 0 first, then these.
inline constexpr std::array<std::pair<Key, uint8_t>, 20> kScanCodes{{
    {Key::f1, 59},   {Key::f2, 60},   {Key::f3, 61},        {Key::f4, 62},     {Key::f5, 63},
    {Key::f6, 64},   {Key::f7, 65},   {Key::f8, 66},        {Key::f9, 67},     {Key::f10, 68},
    {Key::home, 71}, {Key::up, 72},   {Key::page_up, 73},   {Key::left, 75},   {Key::right, 77},
    {Key::end, 79},  {Key::down, 80}, {Key::page_down, 81}, {Key::insert, 82}, {Key::del, 83},
}};

constexpr std::optional<uint8_t> scan_code(Key key) {
  for (const auto& [k, code] : kScanCodes)
    if (k == key) return code;
  return std::nullopt;
}

struct Press {
  Key key = Key::other;
  char letter = 0;  // 'a'..'z' when key is Key::letter
  bool alt = false, ctrl = false;
  bool repeat = false;  // the key held down, repeating
};

// What a press asks of the presenter.
enum class Command {
  none,          // nothing (a repeat of a toggle, a key that types text)
  quit,          // Esc: end the run, exit 130
  fast_forward,  // Tab or F went down: 8x until it comes up
  fullscreen,    // F11, Alt+Enter: toggle
  screenshot,    // F12
  pause,         // P: toggle
  step,          // S: one refresh while paused
  slower,        // [: half the speed
  faster,        // ]: twice the speed
  next,          // N: in a demo, on to the next program
  keys,          // F1: the list of these keys
  seek_back,     // Left: 5 s back
  seek_on,       // Right: 5 s on
  seek_start,    // Home: the start
  send,          // `code` goes to the program
};

struct Decision {
  Command command = Command::none;
  Code code{};
  friend bool operator==(const Decision&, const Decision&) = default;
};

Decision decide(const Press& press);
// Tab, or F (the page's, where Tab moves between its controls): held, fast-forward.
bool is_fast_forward(const Press& press);

// The keys of typed UTF-8 text in code page 437; characters it lacks are dropped, and so
// is the text of the live run's own letter keys (P, S, N, F, [ and ]).
std::vector<Code> to_codes(std::string_view utf8);

// The BIOS's type-ahead buffer: 15 keys, more are lost.
class KeyBuffer {
 public:
  static constexpr size_t kKeys = 15;
  void push(Code code) {
    if (keys_.size() < kKeys) keys_.push_back(code);
  }
  void push(const std::vector<Code>& codes) {
    for (const Code c : codes) push(c);
  }
  // Whether read() has a byte now.
  bool ready() const { return pending_second_.has_value() || !keys_.empty(); }
  // The next byte; a two-part key gives its 0, then at the next read its scan code.
  std::optional<char> read();

 private:
  std::deque<Code> keys_;
  std::optional<char> pending_second_;
};

}  // namespace platform::screen::keyboard
