// The live screen without a display: a back end of the tests' own that records what it
// is asked and hands over the events a test gives it, and a clock the test moves. Every
// key, every hold, fast-forward, vsync and the wait for a key, as the window and the page
// both get them.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "platform/screen/live/live.h"
#include "platform/vga/vga.h"
#include "tests/testkit/testkit.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;
namespace live = screen::live;
namespace kb = screen::keyboard;
using live::Event;
using live::Steady;
using T = Event::Type;

// What the live screen asked, in order; the events it is to get, each when the number
// of waits so far reaches its mark.
struct Record {
  Steady::time_point now{std::chrono::hours(1)};
  std::vector<uint64_t> presents;
  std::vector<std::string> titles, states;
  int waits = 0, fullscreens = 0, saves = 0;
  std::string keys_shown;
  std::vector<std::vector<std::string>> hints;  // each set_hint
  std::vector<std::string> waits_shown;
  std::deque<std::pair<int, Event>> events;  // (wait number, event)
  std::function<void(int waits)> on_wait;
};

class FakeBackend final : public live::Backend {
 public:
  FakeBackend(Record& r, bool page, std::optional<Steady::duration> display)
      : r_(r), page_(page), display_(display) {}
  live::Presented present(const vga::FrameView&, const std::array<screen::Rgb8, 256>&,
                          uint64_t index) override {
    r_.presents.push_back(index);
    return {r_.now, r_.now};
  }
  std::optional<Event> next_event() override {
    if (r_.events.empty() || r_.events.front().first > r_.waits) return std::nullopt;
    Event e = r_.events.front().second;
    r_.events.pop_front();
    return e;
  }
  void wait(std::chrono::milliseconds most) override {
    r_.now += most;
    ++r_.waits;
    if (r_.on_wait) r_.on_wait(r_.waits);
    // A hold that never ends is a failing test, not a hanging one.
    if (r_.waits > 10000) throw std::runtime_error("held for ever");
  }
  void set_title(const std::string& title) override { r_.titles.push_back(title); }
  void toggle_fullscreen() override { ++r_.fullscreens; }
  bool save() override { return page_ && ++r_.saves; }
  bool show_keys(const std::string& text) override {
    if (page_) r_.keys_shown = text;
    return page_;
  }
  void show_state(std::string_view state) override { r_.states.emplace_back(state); }
  void show_wait(std::string_view wait) override { r_.waits_shown.emplace_back(wait); }
  void set_hint(const std::vector<std::string>& lines) override { r_.hints.push_back(lines); }
  std::optional<Steady::duration> display_period() const override { return display_; }

 private:
  Record& r_;
  bool page_;
  std::optional<Steady::duration> display_;
};

Event press(kb::Key key, char letter = 0, bool repeat = false) {
  Event e{T::press};
  e.press.key = key;
  e.press.letter = letter;
  e.press.repeat = repeat;
  return e;
}
Event letter(char c) {
  return press(kb::Key::letter, c);
}
Event release(kb::Key key, char l = 0) {
  Event e = press(key, l);
  e.type = T::release;
  return e;
}
Event text(const std::string& t) {
  Event e{T::text};
  e.text = t;
  return e;
}

struct Options {
  bool page = false;
  bool real_clock = true;
  std::optional<double> speed = 1.0;
  bool in_demo = false;
  bool fullscreen = false;
  bool first_hint = false;
  bool hold = false;
  std::optional<Steady::duration> display = std::nullopt;
  bool show_position = false;
};

// A machine in graphics mode and a live screen on the fake back end.
class Live : public ::testing::Test {
 public:
  void SetUp() override { vga::adapter().set_mode(vga::ModeId::vga_320x200x256); }
  void TearDown() override {
    screen_.reset();
    core::real_pacer().set_rate(1.0);
    core::request_stop(0);
  }
  live::LiveScreen& open(const Options& o = {}) {
    live::LiveOptions lo;
    lo.program = "dots";
    lo.speed = o.speed;
    lo.real_clock = o.real_clock;
    lo.in_demo = o.in_demo;
    lo.fullscreen = o.fullscreen;
    lo.first_hint = o.first_hint;
    lo.hold = o.hold;
    lo.show_position = o.show_position;
    lo.now = [this] { return r_.now; };
    screen_.reset();
    screen_ = std::make_unique<live::LiveScreen>(
        std::make_unique<FakeBackend>(r_, o.page, o.display), std::move(lo));
    return *screen_;
  }
  // Refreshes one after the other, `gap` of the test's clock apart; the exit code if one
  // ended the run.
  std::optional<int> refreshes(int n, Steady::duration gap = 1ms) {
    try {
      for (int i = 0; i < n; ++i) {
        r_.now += gap;
        screen_->on_refresh(++index_, 0);
      }
    } catch (const core::ProgramExit& e) {
      return e.code;
    }
    return std::nullopt;
  }
  // `events` waiting now, then one refresh.
  std::optional<int> after(std::vector<Event> events) {
    for (auto& e : events) r_.events.emplace_back(r_.waits, std::move(e));
    return refreshes(1);
  }
  // `e` once the live screen has waited `waits` more times.
  void later(int waits, Event e) { r_.events.emplace_back(r_.waits + waits, std::move(e)); }

  testkit::Machine machine_;
  Record r_;
  std::unique_ptr<live::LiveScreen> screen_;
  uint64_t index_ = 0;
};

TEST_F(Live, EachKeyDoesWhatItsTableSays) {
  struct Case {
    const char* what;
    Options options;
    std::vector<Event> events;
    std::optional<int> ends;  // the exit code, if the key ends the run
    std::string title;        // after the key
  };
  const Case cases[] = {
      {"Esc", {}, {press(kb::Key::escape)}, core::kExitUserQuit, "dots"},
      {"Esc, repeating", {}, {press(kb::Key::escape), press(kb::Key::escape, 0, true)},
       core::kExitUserQuit, "dots"},
      {"the window closed", {}, {Event{T::close}}, core::kExitUserQuit, "dots"},
      {"Tab held", {}, {press(kb::Key::tab)}, std::nullopt, "dots (8x)"},
      {"Tab let go", {}, {press(kb::Key::tab), release(kb::Key::tab)}, std::nullopt, "dots"},
      {"Tab, and the keys went elsewhere", {}, {press(kb::Key::tab), Event{T::focus_lost}},
       std::nullopt, "dots"},
      {"F held", {}, {letter('f')}, std::nullopt, "dots (8x)"},
      {"F let go", {}, {letter('f'), release(kb::Key::letter, 'f')}, std::nullopt, "dots"},
      {"]", {}, {press(kb::Key::bracket_right)}, std::nullopt, "dots (speed 2)"},
      {"[", {}, {press(kb::Key::bracket_left)}, std::nullopt, "dots (speed 0.5)"},
      {"[ at the slowest", {.speed = 0.001}, {press(kb::Key::bracket_left)}, std::nullopt,
       "dots (speed 0.001)"},
      {"] near the fastest", {.speed = 800}, {press(kb::Key::bracket_right)}, std::nullopt,
       "dots (speed 1000)"},
      {"] at max", {.speed = std::nullopt}, {press(kb::Key::bracket_right)}, std::nullopt,
       "dots (speed max)"},
      {"N in a demo", {.in_demo = true}, {letter('n')}, core::kExitDemoNext, "dots"},
      {"N outside a demo", {}, {letter('n')}, std::nullopt, "dots"},
      {"S while running", {}, {letter('s')}, std::nullopt, "dots"},
      {"Ctrl+N is the program's", {.in_demo = true},
       {[] {
         Event e = letter('n');
         e.press.ctrl = true;
         return e;
       }()},
       std::nullopt, "dots"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r_ = Record{};
    core::set_speed(c.options.speed);
    open(c.options);
    EXPECT_EQ(after(c.events), c.ends);
    EXPECT_EQ(r_.titles.back(), c.title);
    EXPECT_EQ(core::settings().speed, screen_->state().speed()) << "the costs follow the title";
    EXPECT_EQ(core::real_pacer().rate(), c.title.find("8x") != std::string::npos ? 8.0 : 1.0);
    screen_.reset();
    EXPECT_EQ(core::real_pacer().rate(), 1.0) << "a closed screen leaves the pacer at 1x";
  }
  core::set_speed(1.0);
}

TEST_F(Live, SpeedKeysHalveAndDoubleTheCosts) {
  open();
  const auto before = core::costs().line_pixel;
  EXPECT_EQ(after({press(kb::Key::bracket_right), press(kb::Key::bracket_right)}), std::nullopt);
  EXPECT_EQ(r_.titles.back(), "dots (speed 4)");
  EXPECT_NEAR(static_cast<double>(core::costs().line_pixel), before / 4.0, 1);
  EXPECT_EQ(after({press(kb::Key::bracket_left), press(kb::Key::bracket_left),
                   press(kb::Key::bracket_left)}),
            std::nullopt);
  EXPECT_EQ(r_.titles.back(), "dots (speed 0.5)");
  EXPECT_NEAR(static_cast<double>(core::costs().line_pixel), before * 2.0, 1);
  core::set_speed(1.0);
}

TEST_F(Live, F11TogglesFullscreenAndTheSettingStartsThere) {
  open();
  after({press(kb::Key::f11), press(kb::Key::f11, 0, true)});
  EXPECT_EQ(r_.fullscreens, 1) << "a held toggle does not flicker";
  Event alt_enter = press(kb::Key::enter);
  alt_enter.press.alt = true;
  after({alt_enter});
  EXPECT_EQ(r_.fullscreens, 2);
  screen_.reset();
  r_ = Record{};
  open({.fullscreen = true});
  EXPECT_EQ(r_.fullscreens, 1);
}

TEST_F(Live, F12AndF1GoToTheBackEndThatKeepsThemOrToAFileAndStderr) {
  open({.page = true});
  after({press(kb::Key::f12), press(kb::Key::f1)});
  EXPECT_EQ(r_.saves, 1);
  EXPECT_NE(r_.keys_shown.find("F12"), std::string::npos) << r_.keys_shown;
  EXPECT_EQ(machine_.console.err(), "");
  screen_.reset();

  // The window's: a numbered PNG in the current directory, the list on stderr.
  testkit::TempDir cwd;
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path());
  r_ = Record{};
  open();
  after({press(kb::Key::f12), press(kb::Key::f1)});
  std::filesystem::current_path(saved);
  EXPECT_TRUE(std::filesystem::exists(cwd.path() / "dots-001.png"));
  const std::string err = machine_.console.err();
  EXPECT_NE(err.find("screenshot " + (cwd.path() / "dots-001.png").string()), std::string::npos) << err;
  for (const auto& k : screen::kLiveKeys)
    EXPECT_NE(err.find(std::string(k.keys) + " "), std::string::npos) << k.keys << " not listed";
}

// Left and Right go 5 s back and on from the refresh shown (not before the start), Home
// to the start: the run ends for the runner to start it there; a run started at a moment
// names its second in the title.
TEST_F(Live, LeftRightAndHomeSeekFromTheRefreshShown) {
  struct Case {
    kb::Key key;
    int refreshes;  // before the key
    core::Nanos to;
  };
  const Case cases[] = {
      {kb::Key::right, 200, core::refresh_time(201) + 5 * core::kSecond},
      {kb::Key::left, 800, core::refresh_time(801) - 5 * core::kSecond},
      {kb::Key::left, 200, 0},
      {kb::Key::home, 800, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.key) << " after " << c.refreshes);
    r_ = Record{};
    index_ = 0;
    open({.show_position = true});
    ASSERT_EQ(refreshes(c.refreshes), std::nullopt);
    EXPECT_EQ(r_.titles.back(),
              "dots at " + std::to_string(core::refresh_time(index_) / core::kSecond) + " s");
    EXPECT_EQ(after({press(c.key)}), core::kExitSeek);
    EXPECT_EQ(screen::take_seek(), c.to);
    EXPECT_EQ(screen::take_seek(), std::nullopt) << "taken once";
  }
}

TEST_F(Live, PHoldsUntilPressedAgainAndSStepsOneRefreshAtATime) {
  open();
  ASSERT_EQ(refreshes(3), std::nullopt);
  // P, then (held) S twice, then P again.
  later(0, letter('p'));
  later(5, letter('s'));
  ASSERT_EQ(refreshes(1), std::nullopt);
  EXPECT_EQ(index_, 4u);
  EXPECT_EQ(r_.waits, 5) << "not held until the step";
  EXPECT_EQ(r_.titles.back(), "dots (paused)");
  // The step let one refresh through: it is held again there, and shown.
  later(3, letter('s'));
  ASSERT_EQ(refreshes(1), std::nullopt);
  EXPECT_EQ(r_.waits, 8);
  EXPECT_EQ(r_.presents.back(), 5u) << "the stepped refresh is not shown";
  later(2, letter('p'));
  ASSERT_EQ(refreshes(1), std::nullopt);
  EXPECT_EQ(r_.waits, 10);
  EXPECT_EQ(r_.titles.back(), "dots");
  // And on without holding.
  ASSERT_EQ(refreshes(5), std::nullopt);
  EXPECT_EQ(r_.waits, 10);
  // A step is no resumption: the state stays paused through it.
  EXPECT_EQ(r_.states, (std::vector<std::string>{"running", "paused", "running"}));
}

TEST_F(Live, AHiddenTabOrMinimisedWindowHoldsUntilShownAgain) {
  open();
  later(0, press(kb::Key::tab));
  later(0, Event{T::hidden});
  later(4, Event{T::visible});
  ASSERT_EQ(refreshes(1), std::nullopt);
  EXPECT_EQ(r_.waits, 4);
  EXPECT_EQ(core::real_pacer().rate(), 1.0) << "fast-forward goes with the keys";
  EXPECT_EQ(r_.titles.back(), "dots");
  EXPECT_EQ(r_.states, (std::vector<std::string>{"running", "fast", "paused", "running"}));
}

TEST_F(Live, ASignalOrCloseEndsAHoldOrTheWaitForAKey) {
  struct Case {
    const char* what;
    std::function<void(Live&)> hold;
    std::function<void(Live&)> stop;
    int code;
  };
  const Case cases[] = {
      {"paused, a signal", [](Live& t) { t.later(0, letter('p')); },
       [](Live&) { core::request_stop(SIGTERM); }, core::kExitSignalBase + SIGTERM},
      {"paused, closed", [](Live& t) { t.later(0, letter('p')); },
       [](Live& t) { t.later(0, Event{T::close}); }, core::kExitUserQuit},
      {"hidden, Esc", [](Live& t) { t.later(0, Event{T::hidden}); },
       [](Live& t) { t.later(0, press(kb::Key::escape)); }, core::kExitUserQuit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r_ = Record{};
    open();
    c.hold(*this);
    r_.on_wait = [&](int waits) {
      if (waits == 3) c.stop(*this);
    };
    EXPECT_EQ(refreshes(1), c.code);
    EXPECT_EQ(r_.waits, 3);
    core::request_stop(0);
  }
  // The wait for a key.
  r_ = Record{};
  open();
  r_.on_wait = [](int waits) {
    if (waits == 2) core::request_stop(SIGINT);
  };
  try {
    screen_->read_key();
    ADD_FAILURE() << "the wait for a key went on";
  } catch (const core::ProgramExit& e) {
    EXPECT_EQ(e.code, core::kExitSignalBase + SIGINT);
  }
}

// What the picture says, and only while it is so: the first seconds' hint of F1 (where
// asked), F1's list until F1 again, and each wait on the user, in the title too.
TEST_F(Live, TheHintOverThePictureSaysF1AndEachWaitWhileItLasts) {
  const std::vector<std::string> first{std::string(screen::hint::kFirstHint)};
  open({.first_hint = true});
  ASSERT_FALSE(r_.hints.empty());
  EXPECT_EQ(r_.hints.back(), first);
  ASSERT_EQ(refreshes(3, 1s), std::nullopt);
  EXPECT_EQ(r_.hints.back(), first) << "gone before its time";
  ASSERT_EQ(refreshes(3, 1s), std::nullopt);
  EXPECT_TRUE(r_.hints.back().empty()) << "still there after its time";

  // F1: the whole list, until F1 again.
  ASSERT_EQ(after({press(kb::Key::f1)}), std::nullopt);
  const std::vector<std::string> list = r_.hints.back();
  for (const auto& k : screen::kLiveKeys) {
    bool named = false;
    for (const std::string& line : list) named = named || line.find(k.keys) != std::string::npos;
    EXPECT_TRUE(named) << k.keys << " not in the list over the picture";
  }
  ASSERT_EQ(after({press(kb::Key::f1)}), std::nullopt);
  EXPECT_TRUE(r_.hints.back().empty());

  // The wait for a key, and for a line: said over the picture and in the title, and
  // gone once over.
  const auto said_during = [&](size_t from) {
    for (size_t i = from; i < r_.hints.size(); ++i)
      if (!r_.hints[i].empty()) return r_.hints[i].back();
    return std::string();
  };
  later(2, text("x"));
  const size_t keyless = r_.hints.size();
  EXPECT_EQ(screen_->read_key(), 'x');
  EXPECT_EQ(r_.waits_shown, (std::vector<std::string>{"key", ""}));
  EXPECT_NE(said_during(keyless).find("Press a key"), std::string::npos);
  EXPECT_NE(std::find(r_.titles.begin(), r_.titles.end(), "dots (press a key)"), r_.titles.end());
  EXPECT_EQ(r_.titles.back(), "dots");
  const size_t before = r_.hints.size();
  screen_->waiting_for_line(true);
  EXPECT_EQ(r_.titles.back(), "dots (type a number)");
  EXPECT_NE(said_during(before).find("then Enter"), std::string::npos);
  screen_->waiting_for_line(false);
  EXPECT_EQ(r_.titles.back(), "dots");
  EXPECT_TRUE(r_.hints.back().empty());

  // Not asked (a terminal shows its line instead): no hint at all.
  r_ = Record{};
  open();
  ASSERT_EQ(refreshes(3), std::nullopt);
  for (const auto& h : r_.hints) EXPECT_TRUE(h.empty());
}

// VGADEMO_HOLD: after the end the last picture stays, said so, until a key or close; the
// exit code is the program's. Esc, a close or a signal during the run hold nothing.
TEST_F(Live, HoldKeepsTheLastPictureUntilAKeyOrClose) {
  struct Case {
    const char* what;
    Event ends;
  };
  const Case cases[] = {{"a key", letter('q')}, {"closed", Event{T::close}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r_ = Record{};
    open({.hold = true});
    ASSERT_EQ(refreshes(2), std::nullopt);
    vga::adapter().set_text_mode();  // graphics closed: the last picture is kept
    later(4, c.ends);
    const size_t shown = r_.presents.size();
    EXPECT_TRUE(screen_->finish());
    EXPECT_EQ(r_.waits, 4);
    EXPECT_GT(r_.presents.size(), shown) << "the last picture is not shown";
    EXPECT_NE(std::find(r_.titles.begin(), r_.titles.end(), "dots (ended: press a key)"),
              r_.titles.end());
    vga::adapter().set_mode(vga::ModeId::vga_320x200x256);
  }
  // Nothing held without the setting, or after Esc.
  r_ = Record{};
  open();
  EXPECT_TRUE(screen_->finish());
  EXPECT_EQ(r_.waits, 0);
  r_ = Record{};
  open({.hold = true});
  EXPECT_EQ(after({press(kb::Key::escape)}), core::kExitUserQuit);
  EXPECT_TRUE(screen_->finish());
  EXPECT_EQ(r_.waits, 0);
}

TEST_F(Live, ReadKeyWaitsForTheKeysTheProgramGetsInOrder) {
  open();
  later(3, text("a\xC3\xA1"));  // a, then a Hungarian letter
  later(3, press(kb::Key::up));
  later(3, text("pPsSnNfF[]"));  // the live run's own letters: never the program's
  later(5, press(kb::Key::enter));
  std::string got;
  for (int i = 0; i < 5; ++i) got += screen_->read_key();
  EXPECT_EQ(got, std::string("a\xA0\0H\r", 5));
  EXPECT_EQ(r_.waits, 5);
  // The buffer holds 15 keys, as the BIOS's does.
  later(0, text("abcdeghijklmoqrtuvwxyz"));
  got.clear();
  screen_->read_key();
  for (int i = 1; i < 15; ++i) got += screen_->read_key();
  later(1, text("!"));
  got += screen_->read_key();
  EXPECT_EQ(got, "bcdeghijklmoqr!");
}

TEST_F(Live, AKeyDownBeforeTheWindowOpenedIsNotAPress) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::optional<int> ends;
  };
  Event held_esc = press(kb::Key::escape);
  held_esc.held = true;
  const Case cases[] = {
      {"held Esc, said so by the window", {held_esc}, std::nullopt},
      {"and its repeats", {held_esc, press(kb::Key::escape, 0, true)}, std::nullopt},
      {"a repeat with no press before it (the page)", {press(kb::Key::escape, 0, true)},
       std::nullopt},
      {"pressed again once let go",
       {held_esc, release(kb::Key::escape), press(kb::Key::escape)},
       core::kExitUserQuit},
      {"a held N in a demo", {[] {
                                Event e = letter('n');
                                e.held = true;
                                return e;
                              }()},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r_ = Record{};
    open({.in_demo = true});
    EXPECT_EQ(after(c.events), c.ends);
  }
}

// Which refreshes the back end is handed: every one at the emulated PC's own pace; when
// faster, at most one per refresh period of the clock; with vsync one per display refresh.
TEST_F(Live, PresentsWhatThePacingChooses) {
  struct Case {
    const char* what;
    Options options;
    bool fast;
    Steady::duration gap;
    size_t presents;  // of 140 refreshes
  };
  const Case cases[] = {
      {"real clock, own pace", {.real_clock = true}, false, 14ms, 140},
      {"real clock, Tab held", {.real_clock = true}, true, 1786us, 18},
      {"virtual clock", {.real_clock = false}, false, 1ms, 10},
      {"virtual clock, vsync at 60 Hz", {.real_clock = false, .display = 16'666'667ns}, false,
       1ms, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r_ = Record{};
    open(c.options);
    if (c.fast) r_.events.emplace_back(0, press(kb::Key::tab));
    r_.presents.clear();
    ASSERT_EQ(refreshes(140, c.gap), std::nullopt);
    EXPECT_NEAR(static_cast<double>(r_.presents.size()), static_cast<double>(c.presents), 1.5);
  }
}

// The page's controls are the live screen's commands: each does what its key does.
TEST_F(Live, EachCommandDoesWhatItsKeyDoes) {
  const auto command = [](kb::Command c, bool on = true) {
    Event e{T::command};
    e.command = c;
    e.on = on;
    return e;
  };
  using C = kb::Command;
  struct Case {
    const char* what;
    std::vector<Event> by_key, by_command;
  };
  const Case cases[] = {
      // Each pause lifted again, or the hold would wait for ever.
      {"pause, and again", {letter('p'), release(kb::Key::letter, 'p'), letter('p')},
       {command(C::pause), command(C::pause)}},
      {"a step while paused",
       {letter('p'), letter('s'), release(kb::Key::letter, 'p'), letter('p')},
       {command(C::pause), command(C::step), command(C::pause)}},
      {"slower", {press(kb::Key::bracket_left)}, {command(C::slower)}},
      {"faster", {press(kb::Key::bracket_right)}, {command(C::faster)}},
      {"fast-forward held", {press(kb::Key::tab)}, {command(C::fast_forward)}},
      {"fast-forward let go", {press(kb::Key::tab), release(kb::Key::tab)},
       {command(C::fast_forward), command(C::fast_forward, false)}},
      {"fullscreen", {press(kb::Key::f11)}, {command(C::fullscreen)}},
      {"screenshot", {press(kb::Key::f12)}, {command(C::screenshot)}},
      {"stop", {press(kb::Key::escape)}, {command(C::quit)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct Seen {
      std::optional<int> ends;
      std::vector<std::string> titles, states;
      int fullscreens, saves;
      double rate;
    };
    std::vector<Seen> seen;
    for (const auto* events : {&c.by_key, &c.by_command}) {
      r_ = Record{};
      open({.page = true});
      const auto ends = after(*events);
      seen.push_back({ends, r_.titles, r_.states, r_.fullscreens, r_.saves,
                      core::real_pacer().rate()});
      screen_.reset();
      core::set_speed(1.0);
    }
    EXPECT_EQ(seen[0].ends, seen[1].ends);
    EXPECT_EQ(seen[0].titles, seen[1].titles);
    EXPECT_EQ(seen[0].states, seen[1].states);
    EXPECT_EQ(seen[0].fullscreens, seen[1].fullscreens);
    EXPECT_EQ(seen[0].saves, seen[1].saves);
    EXPECT_EQ(seen[0].rate, seen[1].rate);
  }
}

}  // namespace
