/*
 * Sorts keyboard input into commands for the live run and bytes for the emulated program. A key
 * press goes through decide(), while the characters it types come separately through to_codes(),
 * so a key must yield its byte by one of the two routes only. Both produce Codes, which KeyBuffer
 * holds until read() hands them out a byte at a time.
 */
#include "platform/screen/live/keyboard.h"

#include <map>
#include <string>

#include "platform/dos/dos.h"

namespace platform::screen::keyboard {

namespace {

// UTF-8 text of a character -> its code page 437 byte (128 to 255).
const std::map<std::string, char, std::less<>>& cp437_of_utf8() {
  static const std::map<std::string, char, std::less<>> table = [] {
    std::map<std::string, char, std::less<>> t;
    for (int b = 128; b < 256; ++b) {
      const char byte = static_cast<char>(b);
      t.emplace(dos::cp437_to_utf8(std::string_view(&byte, 1)), byte);
    }
    return t;
  }();
  return table;
}

// Any press with Alt counts, which covers a held Alt+Enter. S and the brackets are absent, so
// holding them repeats their command.
bool is_toggle(const Press& p) {
  return p.key == Key::f11 || p.key == Key::f12 || p.key == Key::f1 || p.alt ||
         p.key == Key::pause ||
         (p.key == Key::letter && (p.letter == 'p' || p.letter == 'n'));
}

// The live run's own letters; their text never reaches the program.
bool own_letter(char c) {
  return std::string_view("pPsSnNfF[]").find(c) != std::string_view::npos;
}

}  // namespace

bool is_fast_forward(const Press& p) {
  return p.key == Key::tab || (p.key == Key::letter && p.letter == 'f' && !p.ctrl && !p.alt);
}

Decision decide(const Press& p) {
  const bool enter = p.key == Key::enter || p.key == Key::keypad_enter;
  if (p.key == Key::escape) return {Command::quit};
  // Fast-forward lasts until the key is released, so its repeats ask for nothing; they must not
  // fall through to the checks below.
  if (is_fast_forward(p)) return {p.repeat ? Command::none : Command::fast_forward};
  // A held toggle would flicker.
  if (p.repeat && is_toggle(p)) return {};
  if (p.key == Key::f11 || (enter && p.alt)) return {Command::fullscreen};
  if (p.key == Key::f12) return {Command::screenshot};
  if (p.key == Key::f1) return {Command::keys};
  // With Ctrl or Alt held these keys are not the live run's: Ctrl+P goes on to be sent as 16, and
  // Ctrl+Left as 0 then 75.
  if (!p.ctrl && !p.alt) {
    if ((p.key == Key::letter && p.letter == 'p') || p.key == Key::pause) return {Command::pause};
    if (p.key == Key::letter && p.letter == 's') return {Command::step};
    if (p.key == Key::letter && p.letter == 'n') return {Command::next};
    if (p.key == Key::bracket_left) return {Command::slower};
    if (p.key == Key::bracket_right) return {Command::faster};
    if (p.key == Key::left) return {Command::seek_back};
    if (p.key == Key::right) return {Command::seek_on};
    if (p.key == Key::home) return {Command::seek_start};
  }
  // Keys that type no text; the text of the others comes through to_codes.
  if (enter) return {Command::send, {'\r', 0}};
  if (p.key == Key::backspace) return {Command::send, {'\b', 0}};
  if (p.key == Key::letter && p.ctrl && p.letter >= 'a' && p.letter <= 'z')
    return {Command::send, {static_cast<char>(p.letter - 'a' + 1), 0}};
  if (const auto scan = scan_code(p.key)) return {Command::send, {0, static_cast<char>(*scan)}};
  return {};
}

std::vector<Code> to_codes(std::string_view text) {
  std::vector<Code> codes;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view ch = text.substr(i, n);
    // A sequence cut off at the end of the text yields a shorter ch, which the table lacks, and i
    // passes the end, which stops the loop.
    i += n;
    if (n == 1) {
      if (!own_letter(ch[0])) codes.push_back({ch[0], 0});
    } else if (const auto it = cp437_of_utf8().find(ch); it != cp437_of_utf8().end()) {
      codes.push_back({it->second, 0});
    }
  }
  return codes;
}

std::optional<char> KeyBuffer::read() {
  if (pending_second_) {
    const char c = *pending_second_;
    pending_second_.reset();
    return c;
  }
  if (keys_.empty()) return std::nullopt;
  const Code k = keys_.front();
  keys_.pop_front();
  // A first byte of 0 announces a scan code: F2 is stored as {0, 60} and read as 0, then 60. The
  // key leaves the queue at its first byte, so its place is free before the second is read.
  if (k.first == 0) pending_second_ = k.second;
  return k.first;
}

}  // namespace platform::screen::keyboard
