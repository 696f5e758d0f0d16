/*
 * Checks how parse_settings turns the text of named variables into a Settings: the defaults, the
 * words and numbers it takes, and the errors for those it refuses. The helper parse() answers the
 * parser's lookups from a map rather than from the process's environment, so the tests share no
 * state and may run in any order. Whether a display is there is an argument too, since the
 * defaults for display and clock depend on it. Accepted words and refused values are listed in
 * tables of cases, and the words are counted against kSettingTable, so a word added there without
 * a case fails. Refusals arrive as SettingsError, whose message is checked for what a user needs
 * to put the value right.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "platform/core/core.h"
#include "tests/testkit/testkit.h"

namespace {

using platform::core::AdapterKind;
using platform::core::ClockMode;
using platform::core::Display;
using platform::core::parse_settings;
using platform::core::Settings;
using platform::core::SettingsError;

// The third argument to parse_settings is the reason why no window can open, and empty when one
// can; the text comes back in the error for a window that was asked for in vain. display_there is
// false unless given, so a test that wants a window has to say so. "/bundled" stands in as the
// drive when VGADEMO_DRIVE_C is not set.
Settings parse(const std::map<std::string, std::string>& env, bool display_there = false) {
  return parse_settings(
      [&](const char* name) -> const char* {
        // nullptr tells the parser that the variable is not set, which differs from one set to an
        // empty string. The pointer leads into the caller's map, which outlives the call.
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
      },
      display_there ? "" : "no display is there", "/bundled");
}

TEST(Settings, DefaultsFollowTheDisplay) {
  const Settings none = parse({});
  EXPECT_EQ(none.drive_c, "/bundled");
  EXPECT_EQ(none.display, Display::headless);
  EXPECT_EQ(none.clock, ClockMode::virtual_time);
  EXPECT_EQ(none.speed, 1.0);
  EXPECT_EQ(none.adapter, AdapterKind::vga);
  EXPECT_EQ(none.heap, 400000u);
  EXPECT_TRUE(none.vsync);
  EXPECT_EQ(none.scale, platform::core::Scale::automatic);
  // One value among the three is enough to make this true, so it shows that all are unset.
  EXPECT_FALSE(none.screenshot || none.record || none.time_of_day_ns);

  // The same empty environment with a display there: only the third argument differs, and both the
  // display and the clock change with it.
  const Settings with = parse({}, true);
  EXPECT_EQ(with.display, Display::window);
  EXPECT_EQ(with.clock, ClockMode::real);
  // Headless asked for on a desktop: the clock follows the display, not the desktop.
  EXPECT_EQ(parse({{"VGADEMO_DISPLAY", "headless"}}, true).clock, ClockMode::virtual_time);
}

// Code that makes its own Settings starts where a run with nothing set starts.
TEST(Settings, TheMembersStartAtTheTablesDefaults) {
  // Uses the conditions a plain Settings{} stands for: no display and an empty drive path.
  // Changing a default in the table but not in the member, or the other way round, fails here.
  EXPECT_TRUE(parse_settings([](const char*) { return nullptr; }, "no display is there", "") ==
              Settings{});
}

// A choice is kept as the enum of the word's place in the table: the enums and the
// table's words must list them in one order.
TEST(Settings, EveryWordOfAChoiceIsKeptAsItsOwnValue) {
  using platform::core::Capture;
  using platform::core::Look;
  using platform::core::Rate;
  using platform::core::Scale;
  // The members have different types, so each case brings its own test of the one it sets instead
  // of an expected value.
  struct Case {
    const char* name;
    const char* word;
    std::function<bool(const Settings&)> kept;
  };
  // A new word needs a row here, and its enum value must stand at the same place as the word does
  // in the table. Were two of them swapped, the parser would still accept both words but keep the
  // wrong value, and only these cases would tell.
  const Case cases[] = {
      {"VGADEMO_DISPLAY", "window", [](auto& s) { return s.display == Display::window; }},
      {"VGADEMO_DISPLAY", "headless", [](auto& s) { return s.display == Display::headless; }},
      {"VGADEMO_CLOCK", "real", [](auto& s) { return s.clock == ClockMode::real; }},
      {"VGADEMO_CLOCK", "virtual", [](auto& s) { return s.clock == ClockMode::virtual_time; }},
      {"VGADEMO_ADAPTER", "vga", [](auto& s) { return s.adapter == AdapterKind::vga; }},
      {"VGADEMO_ADAPTER", "ega", [](auto& s) { return s.adapter == AdapterKind::ega; }},
      {"VGADEMO_ADAPTER", "cga", [](auto& s) { return s.adapter == AdapterKind::cga; }},
      {"VGADEMO_ADAPTER", "herc", [](auto& s) { return s.adapter == AdapterKind::herc; }},
      {"VGADEMO_ADAPTER", "none", [](auto& s) { return s.adapter == AdapterKind::none; }},
      {"VGADEMO_VSYNC", "on", [](auto& s) { return s.vsync; }},
      {"VGADEMO_VSYNC", "off", [](auto& s) { return !s.vsync; }},
      {"VGADEMO_SCALE", "auto", [](auto& s) { return s.scale == Scale::automatic; }},
      {"VGADEMO_SCALE", "nearest", [](auto& s) { return s.scale == Scale::nearest; }},
      {"VGADEMO_SCALE", "sharp", [](auto& s) { return s.scale == Scale::sharp; }},
      {"VGADEMO_RATE", "exact", [](auto& s) { return s.rate == Rate::exact; }},
      {"VGADEMO_RATE", "display", [](auto& s) { return s.rate == Rate::display; }},
      {"VGADEMO_LOOK", "flat", [](auto& s) { return s.look == Look::flat; }},
      {"VGADEMO_LOOK", "crt", [](auto& s) { return s.look == Look::crt; }},
      {"VGADEMO_CAPTURE", "exact", [](auto& s) { return s.capture == Capture::exact; }},
      {"VGADEMO_CAPTURE", "shown", [](auto& s) { return s.capture == Capture::shown; }},
      {"VGADEMO_FULLSCREEN", "on", [](auto& s) { return s.fullscreen; }},
      {"VGADEMO_FULLSCREEN", "off", [](auto& s) { return !s.fullscreen; }},
      {"VGADEMO_HOLD", "on", [](auto& s) { return s.hold; }},
      {"VGADEMO_HOLD", "off", [](auto& s) { return !s.hold; }},
  };
  // Parsed as if a display were there, because "window" is refused without one.
  for (const Case& c : cases)
    EXPECT_TRUE(c.kept(parse({{c.name, c.word}}, true))) << c.name << "=" << c.word;
  // And nothing else is: every word of every choice has its case above.
  std::size_t words = 0;
  // Only rows of the choice kind have a fixed list of words; numbers, paths and times are tested
  // elsewhere. The sum now has to be 24: five adapters, three scales, and two words for each of
  // the other eight settings.
  for (const auto& row : platform::core::kSettingTable)
    if (row.kind == platform::core::SettingKind::choice) words += row.values.size();
  EXPECT_EQ(words, std::size(cases));
}

TEST(Settings, GoodValues) {
  // A real directory, because the drive, the shot directory and the folders of the screenshot and
  // the recording must exist. The two files themselves need not.
  testkit::TempDir dir;
  const Settings s = parse({{"VGADEMO_DRIVE_C", dir.path()},
                            {"VGADEMO_SPEED", "0.5"},
                            {"VGADEMO_CLOCK", "real"},
                            {"VGADEMO_SCREENSHOT", (dir.path() / "a.png").string()},
                            {"VGADEMO_RECORD", (dir.path() / "a.gif").string()},
                            {"VGADEMO_TIME", "23:59:58.99"},
                            {"VGADEMO_ADAPTER", "herc"},
                            {"VGADEMO_HEAP", "0"},
                            {"VGADEMO_VSYNC", "off"},
                            {"VGADEMO_SCALE", "sharp"},
                            {"VGADEMO_CAPTURE", "shown"},
                            {"VGADEMO_SHOT_DIR", dir.path().string()}});
  EXPECT_EQ(s.drive_c, dir.path());
  EXPECT_EQ(s.speed, 0.5);
  EXPECT_EQ(s.clock, ClockMode::real);
  EXPECT_EQ(s.screenshot, dir.path() / "a.png");
  EXPECT_EQ(s.record, dir.path() / "a.gif");
  // 23:59:58 is 86398 seconds, and .99 adds 990 million nanoseconds. The LL on the first number
  // makes the whole product 64 bits wide; an int would overflow.
  EXPECT_EQ(s.time_of_day_ns, ((23LL * 60 + 59) * 60 + 58) * 1'000'000'000 + 990'000'000);
  EXPECT_EQ(s.adapter, AdapterKind::herc);
  // Zero is a size like any other here and must not fall back to the default of 400000.
  EXPECT_EQ(s.heap, 0u);
  EXPECT_FALSE(s.vsync);
  EXPECT_EQ(s.scale, platform::core::Scale::sharp);
  EXPECT_EQ(s.capture, platform::core::Capture::shown);
  EXPECT_EQ(s.shot_dir, dir.path());
  EXPECT_EQ(parse({}).capture, platform::core::Capture::exact);
  // Without a setting, shots go to the current directory.
  EXPECT_EQ(parse({}).shot_dir, ".");
  // "max" is kept as no speed at all, not as a very large number, so code that reads speed must be
  // ready for an empty value.
  EXPECT_EQ(parse({{"VGADEMO_SPEED", "max"}}).speed, std::nullopt);
}

TEST(Settings, TheSeatTheHoldAndTheStart) {
  testkit::TempDir dir;
  const auto keys = (dir.path() / "keys").string();
  // The file must exist before parsing, because a path to a missing keys file is refused. Empty is
  // enough: its content plays no part in this test.
  dir.write("keys", "");
  const Settings s = parse({{"VGADEMO_SCALE", "nearest"},
                            {"VGADEMO_RATE", "display"},
                            {"VGADEMO_LOOK", "crt"},
                            {"VGADEMO_HOLD", "on"},
                            {"VGADEMO_START", "2.5"},
                            {"VGADEMO_KEYS_PLAY", keys}});
  EXPECT_EQ(s.scale, platform::core::Scale::nearest);
  EXPECT_EQ(s.rate, platform::core::Rate::display);
  EXPECT_EQ(s.look, platform::core::Look::crt);
  EXPECT_TRUE(s.hold);
  // Seconds are kept as nanoseconds, so 2.5 becomes 2,500,000,000.
  EXPECT_EQ(s.start_ns, 2'500'000'000);
  EXPECT_EQ(s.keys_play, keys);
  const Settings none = parse({});
  EXPECT_EQ(none.rate, platform::core::Rate::exact);
  EXPECT_EQ(none.look, platform::core::Look::flat);
  EXPECT_FALSE(none.hold || none.start_ns || none.keys_record || none.keys_play);
  // One file cannot be both the keys written and the recording, nor the keys read.
  for (const auto& [name, other] :
       {std::pair{"VGADEMO_RECORD", (dir.path() / "k.gif").string()},
        std::pair{"VGADEMO_KEYS_PLAY", keys}}) {
    // Gives VGADEMO_KEYS_RECORD the same path as the other setting of the pair. Both of those are
    // good values by themselves, a .gif in an existing folder and a keys file that exists, so the
    // error can only come from the clash. The comparison with a std::string compares the text,
    // where two char pointers would compare addresses.
    const auto mine = name == std::string("VGADEMO_RECORD") ? (dir.path() / "k.gif").string() : keys;
    EXPECT_THROW(parse({{name, other}, {"VGADEMO_KEYS_RECORD", mine}}), SettingsError) << name;
  }
}

struct Bad {
  const char* name;
  const char* value;
  const char* accepts;  // part of the one line that must be printed
};

// Words must match exactly, so "ON", "CRT" and "sharp " with its space are refused, and a number
// may have nothing after it, as in "2x" or "12s". The types refused for a screenshot are found in
// either case, as .JPEG and .Bmp show. "nan" has a case of its own because every ordering
// comparison with it is false, so a check for too small or too large would let it through.
TEST(Settings, BadValuesNameTheSettingAndWhatItAccepts) {
  const Bad cases[] = {
      {"VGADEMO_DRIVE_C", "/no/such/dir", "a directory that exists"},
      {"VGADEMO_DISPLAY", "tv", "window or headless"},
      {"VGADEMO_DISPLAY", "window", "window only where one can open (no display is there)"},
      {"VGADEMO_SPEED", "0", "a number from 0.001 up, or max"},
      {"VGADEMO_SPEED", "-2", "a number from 0.001 up, or max"},
      {"VGADEMO_SPEED", "fast", "a number from 0.001 up, or max"},
      {"VGADEMO_SPEED", "2x", "a number from 0.001 up, or max"},
      {"VGADEMO_SPEED", "inf", "a number from 0.001 up, or max"},
      // Below the slowest speed is the same rule as below nothing.
      {"VGADEMO_SPEED", "0.0001", "a number from 0.001 up, or max"},
      {"VGADEMO_CLOCK", "wall", "real or virtual"},
      {"VGADEMO_SCREENSHOT", "/no/such/dir/a.png", "in a directory that exists"},
      {"VGADEMO_RECORD", "/tmp/a.avi", ".gif, .mp4, .webm or .mkv"},
      {"VGADEMO_RECORD", "/no/such/dir/a.gif", "in a directory that exists"},
      {"VGADEMO_TIME", "12:00", "HH:MM:SS.cc"},
      {"VGADEMO_TIME", "24:00:00.00", "HH:MM:SS.cc"},
      {"VGADEMO_TIME", "12:60:00.00", "HH:MM:SS.cc"},
      {"VGADEMO_ADAPTER", "svga", "vga, ega, cga, herc or none"},
      {"VGADEMO_HEAP", "-1", "a number of bytes"},
      {"VGADEMO_HEAP", "lots", "a number of bytes"},
      {"VGADEMO_HEAP", "99999999999", "a number of bytes"},
      {"VGADEMO_VSYNC", "yes", "on or off"},
      {"VGADEMO_VSYNC", "ON", "on or off"},
      {"VGADEMO_SCALE", "linear", "auto, nearest or sharp"},
      {"VGADEMO_SCALE", "sharp ", "auto, nearest or sharp"},
      {"VGADEMO_RATE", "60", "exact or display"},
      {"VGADEMO_LOOK", "CRT", "flat or crt"},
      {"VGADEMO_HOLD", "yes", "on or off"},
      {"VGADEMO_START", "-1", "a number of seconds from 0 to 86400"},
      {"VGADEMO_START", "nan", "a number of seconds from 0 to 86400"},
      {"VGADEMO_START", "1e9", "a number of seconds from 0 to 86400"},
      {"VGADEMO_START", "12s", "a number of seconds from 0 to 86400"},
      {"VGADEMO_KEYS_RECORD", "/no/such/dir/keys", "in a directory that exists"},
      {"VGADEMO_KEYS_PLAY", "/no/such/keys", "a file that VGADEMO_KEYS_RECORD wrote"},
      {"VGADEMO_CAPTURE", "4:3", "exact or shown"},
      {"VGADEMO_CAPTURE", "Shown", "exact or shown"},
      {"VGADEMO_SHOT_DIR", "/no/such/dir", "a directory that exists"},
      // A PNG under another image type's name would be misread by whatever opens it.
      {"VGADEMO_SCREENSHOT", "/tmp/a.jpg", "screenshots are PNG"},
      {"VGADEMO_SCREENSHOT", "/tmp/a.JPEG", "screenshots are PNG"},
      {"VGADEMO_SCREENSHOT", "/tmp/a.gif", "screenshots are PNG"},
      {"VGADEMO_SCREENSHOT", "/tmp/a.Bmp", "screenshots are PNG"},
      {"VGADEMO_SCREENSHOT", "/tmp/a.webp", "screenshots are PNG"},
  };
  for (const Bad& b : cases) {
    try {
      // One variable at a time, with the rest at their defaults, so the error belongs to this
      // value. No display is there, which is what makes the good word "window" fail.
      parse({{b.name, b.value}});
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // one run shows every value that was wrongly taken.
      ADD_FAILURE() << b.name << "=" << b.value << " was taken";
    } catch (const SettingsError& e) {
      EXPECT_NE(e.message.find(b.name), std::string::npos) << e.message;
      EXPECT_NE(e.message.find(b.accepts), std::string::npos) << e.message;
      // The value is expected in quotes, which makes a trailing space visible, as in 'sharp '.
      EXPECT_NE(e.message.find(std::string("'") + b.value + "'"), std::string::npos) << e.message;
      EXPECT_EQ(e.message.find('\n'), std::string::npos) << "one line: " << e.message;
    }
  }
}

}  // namespace
