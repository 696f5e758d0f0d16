/*
 * Turns key presses and typed text into actions for the presenter and bytes for the program.
 * decide maps one press to a Decision, and carry_out performs it on an Actions object or ends the
 * program. Keys that type a character get no command from decide; their text goes through
 * to_codes, which converts UTF-8 to code page 437. KeyBuffer::read then hands the stored codes out
 * one byte at a time.
 */
#include "platform/screen/keyboard.h"

#include <map>
#include <string>

#include "platform/core/core.h"
#include "platform/dos/dos.h"

namespace platform::screen::keyboard {

namespace {

// UTF-8 text of a character -> its code page 437 byte (128 to 255).
const std::map<std::string, char, std::less<>>& cp437_of_utf8() {
  // Built on the first call and kept. std::less<> lets find take a string_view without making a
  // string for each lookup.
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

// Testing alt alone covers Alt+Enter, and also drops the repeats of other Alt presses that get
// this far.
bool is_toggle(const Press& p) {
  return p.key == Key::f11 || p.key == Key::f12 || p.alt ||
         (p.key == Key::letter && p.letter == 'p');
}

}  // namespace

void carry_out(const Decision& d, Actions& actions) {
  switch (d.command) {
    case Command::quit:
      // No break follows: this case relies on end_program not returning, or control would run on
      // into fast_forward.
      core::end_program(core::kExitUserQuit);
    case Command::fast_forward:
      actions.fast_forward(true);
      break;
    case Command::fullscreen:
      actions.toggle_fullscreen();
      break;
    case Command::screenshot:
      actions.screenshot();
      break;
    case Command::pause:
      actions.toggle_pause();
      break;
    case Command::send:
      actions.send(d.code);
      break;
    case Command::none:
      break;
  }
}

Decision decide(const Press& p) {
  const bool enter = p.key == Key::enter || p.key == Key::keypad_enter;
  if (p.key == Key::escape) return {Command::quit};
  if (p.key == Key::tab) return {p.repeat ? Command::none : Command::fast_forward};
  // A held toggle would flicker.
  if (p.repeat && is_toggle(p)) return {};
  // Must come before the plain Enter test below, or Alt+Enter would send a carriage return.
  if (p.key == Key::f11 || (enter && p.alt)) return {Command::fullscreen};
  if (p.key == Key::f12) return {Command::screenshot};
  if (p.key == Key::letter && p.letter == 'p' && !p.ctrl && !p.alt) return {Command::pause};
  // Keys that type no text; the text of the others comes through to_codes.
  if (enter) return {Command::send, {'\r', 0}};
  if (p.key == Key::backspace) return {Command::send, {'\b', 0}};
  // Ctrl+A to Ctrl+Z become 1 to 26: Ctrl+C is 'c' - 'a' + 1 = 3. Ctrl+P gets here because the
  // pause test wants ctrl up.
  if (p.key == Key::letter && p.ctrl && p.letter >= 'a' && p.letter <= 'z')
    return {Command::send, {static_cast<char>(p.letter - 'a' + 1), 0}};
  if (const auto scan = scan_code(p.key)) return {Command::send, {0, static_cast<char>(*scan)}};
  return {};
}

std::vector<Code> to_codes(std::string_view text) {
  std::vector<Code> codes;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the UTF-8 sequence: 0xC3 starts two bytes, 0xE2 three.
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view ch = text.substr(i, n);
    i += n;
    if (n == 1) {
      // P is the pause key; its text is not a key press of the program's.
      if (ch != "p" && ch != "P") codes.push_back({ch[0], 0});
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
  // A first byte of 0 marks a two-part key, so {0, 72} reads as 0 and then 72.
  if (k.first == 0) pending_second_ = k.second;
  return k.first;
}

}  // namespace platform::screen::keyboard
