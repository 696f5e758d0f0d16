// The live run's keyboard without a window: which keys it keeps, what the others send, and
// the BIOS's buffer.
#include "platform/screen/live/live.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace kb = platform::screen::keyboard;
using kb::Command;
using kb::Key;

// Feeds single presses to decide() and compares whole decisions, so a wrong code fails a row just
// as a wrong command does.
TEST(Keyboard, EachPressIsTheWindowsOwnOrSendsItsCode) {
  struct Case {
    const char* what;
    // In the rows below the fields after the key are the letter, Alt, Ctrl and whether the press
    // is a repeat of a held key.
    kb::Press press;
    // An empty decision means the press does nothing by itself. A send carries a two-part code:
    // the character and 0, or 0 and a scan code for keys without a character, as F2 gives {0, 60}.
    // Ctrl with a letter gives its place in the alphabet: F is 6, P is 16.
    kb::Decision expected;
  };
  // Held rows matter because toggles such as F11 must not flip back and forth while the key
  // repeats, whereas Enter and S are meant to repeat.
  const Case cases[] = {
      {"Esc", {Key::escape}, {Command::quit}},
      {"Esc held", {Key::escape, 0, false, false, true}, {Command::quit}},
      {"Tab", {Key::tab}, {Command::fast_forward}},
      {"Tab held", {Key::tab, 0, false, false, true}, {}},
      {"F, the page's fast-forward", {Key::letter, 'f'}, {Command::fast_forward}},
      {"F held", {Key::letter, 'f', false, false, true}, {}},
      {"Ctrl+F is the program's", {Key::letter, 'f', false, true}, {Command::send, {6, 0}}},
      {"F11", {Key::f11}, {Command::fullscreen}},
      {"F11 held", {Key::f11, 0, false, false, true}, {}},
      {"Alt+Enter", {Key::enter, 0, true}, {Command::fullscreen}},
      {"Alt+keypad Enter", {Key::keypad_enter, 0, true}, {Command::fullscreen}},
      {"Alt+Enter held", {Key::enter, 0, true, false, true}, {}},
      {"F12", {Key::f12}, {Command::screenshot}},
      {"P", {Key::letter, 'p'}, {Command::pause}},
      {"P held", {Key::letter, 'p', false, false, true}, {}},
      {"Alt+P", {Key::letter, 'p', true}, {}},
      {"Ctrl+P", {Key::letter, 'p', false, true}, {Command::send, {'\x10', 0}}},
      {"Ctrl+C", {Key::letter, 'c', false, true}, {Command::send, {'\x03', 0}}},
      {"a letter: its text comes apart", {Key::letter, 'a'}, {}},
      {"Enter", {Key::enter}, {Command::send, {'\r', 0}}},
      {"Enter held repeats", {Key::enter, 0, false, false, true}, {Command::send, {'\r', 0}}},
      {"keypad Enter", {Key::keypad_enter}, {Command::send, {'\r', 0}}},
      {"Backspace", {Key::backspace}, {Command::send, {'\b', 0}}},
      {"F1", {Key::f1}, {Command::keys}},
      {"F1 held", {Key::f1, 0, false, false, true}, {}},
      {"F2", {Key::f2}, {Command::send, {0, 60}}},
      {"Pause", {Key::pause}, {Command::pause}},
      {"S", {Key::letter, 's'}, {Command::step}},
      {"S held steps on", {Key::letter, 's', false, false, true}, {Command::step}},
      {"Ctrl+S", {Key::letter, 's', false, true}, {Command::send, {'\x13', 0}}},
      {"N", {Key::letter, 'n'}, {Command::next}},
      {"N held", {Key::letter, 'n', false, false, true}, {}},
      {"[", {Key::bracket_left}, {Command::slower}},
      {"]", {Key::bracket_right}, {Command::faster}},
      {"F10", {Key::f10}, {Command::send, {0, 68}}},
      {"Home", {Key::home}, {Command::seek_start}},
      {"Ctrl+Home is the program's", {Key::home, 0, false, true}, {Command::send, {0, 71}}},
      {"Up", {Key::up}, {Command::send, {0, 72}}},
      {"Left", {Key::left}, {Command::seek_back}},
      {"Right", {Key::right}, {Command::seek_on}},
      {"Page Down", {Key::page_down}, {Command::send, {0, 81}}},
      {"Delete", {Key::del}, {Command::send, {0, 83}}},
      {"another key", {Key::other}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(kb::decide(c.press), c.expected) << c.what;
}

// Typed text takes a separate path from decide(), so the letters the live run keeps must be
// dropped here too, or P would both pause and reach the program.
TEST(Keyboard, TypedTextBecomesCodePage437) {
  struct Case {
    const char* utf8;
    // Empty when the character has no place in the code page: it is dropped, with no substitute
    // sent.
    std::string expected;
  };
  const Case cases[] = {
      {"a", "a"},
      {"\xC3\xA1", "\xA0"},      // a acute
      {"\xC3\xBC", "\x81"},      // u umlaut
      {"\xC5\x91", ""},          // o double acute: not in the code page
      {"\xE2\x82\xAC", ""},      // the euro sign: not in it either
      {"\xE2\x96\x91", "\xB0"},  // light shade, three bytes
      {"\xF0\x9F\x98\x80", ""},  // four bytes, not in it
      {"x\xC3\xA1y", "x\xA0y"},  // in the order typed
      {"pPq", "q"},              // P is the pause key
      {"sSnN[]x", "x"},          // and these the live run's too
  };
  for (const Case& c : cases) {
    std::string got;
    for (const kb::Code code : kb::to_codes(c.utf8)) {
      // Text gives only one-part codes; a zero first part is left to keys such as the arrows.
      EXPECT_EQ(code.second, 0);
      got += code.first;
    }
    EXPECT_EQ(got, c.expected) << c.utf8;
  }
}

TEST(Keyboard, BufferKeepsFifteenKeysAndGivesTwoPartKeysInTwoReads) {
  kb::KeyBuffer buffer;
  EXPECT_FALSE(buffer.ready());
  EXPECT_EQ(buffer.read(), std::nullopt);
  buffer.push({0, 59});
  // Twenty letters after the two-part key make 21 pushes for 15 places: a to n fit, o to t are
  // refused, and the keys already waiting stay.
  for (char c = 'a'; c < 'a' + 20; ++c) buffer.push({c, 0});
  // ready() has to stay true between the two halves of the first key, or this loop would stop
  // after its zero.
  std::string got;
  while (buffer.ready()) got += *buffer.read();
  // The length is given because the string starts with a zero byte. Fifteen keys make 16 reads: 0
  // and 59 (the semicolon), then 14 letters.
  EXPECT_EQ(got, std::string("\0;abcdefghijklmn", 16)) << "the 16th key on is lost";
  EXPECT_EQ(buffer.read(), std::nullopt);
}

}  // namespace
