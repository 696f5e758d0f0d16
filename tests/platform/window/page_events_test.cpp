// The page's events as its text gives them (page_event): what the browser's key names,
// flags and notices become, and that anything else is no event at all.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/screen/live/live.h"

namespace {

using namespace platform::screen;
namespace kb = keyboard;
using live::Event;
using T = Event::Type;

// What one text must become. Rows fill it by position, so a new field belongs at the end. The
// defaults describe an event that carries no key, flag or text, and a row stops at the last field
// that differs from them.
struct Want {
  T type;
  kb::Key key = kb::Key::other;
  char letter = 0;
  bool alt = false, ctrl = false, repeat = false;
  std::string text{};
};

TEST(PageEvents, EachTextIsItsEvent) {
  struct Case {
    const char* text;
    // Empty means the text must yield no event, which differs from a press of Key::other.
    std::optional<Want> want;
  };
  // After "press" come the flags, "-" for none, then the key: "press acr Tab" sets alt, ctrl and
  // repeat. Exactly one space separates the parts, so the second space in "press -  " is itself
  // the key. Letters fold to lower case, but names must match in case: "escape" is only
  // Key::other.
  const Case cases[] = {
      {"press - Escape", Want{T::press, kb::Key::escape}},
      {"press - F12", Want{T::press, kb::Key::f12}},
      {"press - ArrowUp", Want{T::press, kb::Key::up}},
      {"press - [", Want{T::press, kb::Key::bracket_left}},
      {"press - ]", Want{T::press, kb::Key::bracket_right}},
      {"press - p", Want{T::press, kb::Key::letter, 'p'}},
      {"press - P", Want{T::press, kb::Key::letter, 'p'}},
      {"press a Enter", Want{T::press, kb::Key::enter, 0, true}},
      {"press c n", Want{T::press, kb::Key::letter, 'n', false, true}},
      {"press acr Tab", Want{T::press, kb::Key::tab, 0, true, true, true}},
      {"press r F11", Want{T::press, kb::Key::f11, 0, false, false, true}},
      // Keys the keyboard does not tell apart: their text comes by itself.
      {"press - 1", Want{T::press}},
      {"press - Shift", Want{T::press}},
      {"press -  ", Want{T::press}},
      {"press - escape", Want{T::press}},
      {"release Tab", Want{T::release, kb::Key::tab}},
      {"release q", Want{T::release, kb::Key::letter, 'q'}},
      {"text p", Want{T::text, kb::Key::other, 0, false, false, false, "p"}},
      {"text  ", Want{T::text, kb::Key::other, 0, false, false, false, " "}},
      {"text \xc3\xa9 x", Want{T::text, kb::Key::other, 0, false, false, false, "\xc3\xa9 x"}},
      {"hidden", Want{T::hidden}},
      {"visible", Want{T::visible}},
      {"blur", Want{T::focus_lost}},
      {"", std::nullopt},
      {"press", std::nullopt},
      {"press -", std::nullopt},
      {"release", std::nullopt},
      {"text", std::nullopt},
      {"hidden now", std::nullopt},
      {"close", std::nullopt},
      {"Press - p", std::nullopt},
      {"pause", std::nullopt},
  };
  for (const Case& c : cases) {
    // The quotes make the empty text and trailing spaces visible in a failure.
    SCOPED_TRACE(std::string("'") + c.text + "'");
    const auto e = live::page_event(c.text);
    // A mismatch ends the test here, so past the next line both optionals hold a value.
    ASSERT_EQ(e.has_value(), c.want.has_value());
    if (!e) continue;
    EXPECT_EQ(e->type, c.want->type);
    // The press fields are compared for every type, so "hidden" or "text p" must leave them at
    // their defaults.
    EXPECT_EQ(e->press.key, c.want->key);
    EXPECT_EQ(e->press.letter, c.want->letter);
    EXPECT_EQ(e->press.alt, c.want->alt);
    EXPECT_EQ(e->press.ctrl, c.want->ctrl);
    EXPECT_EQ(e->press.repeat, c.want->repeat);
    EXPECT_EQ(e->text, c.want->text);
  }
}

}  // namespace
