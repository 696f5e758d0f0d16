// The SDL2 window on an X server of the tests' own (Xvfb, 1920 x 1080, whatever DISPLAY
// says): what it shows, read back from the X server with xwd; how it keeps time; its
// keys. Skipped where Xvfb cannot start.
#include "platform/screen/live/live.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <set>
#include <thread>

#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "platform/screen/screen.h"
#include "platform/vga/vga.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
namespace win = platform::screen::window;
using namespace platform;
using core::AdapterKind;
using vga::ModeId;

constexpr core::Nanos kPeriod = core::kSecond * 1000 / core::kRefreshMilliHertz;

std::string shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The id of the X window whose title is exactly `title`, or "" (after a few seconds).
std::string window_id(const std::string& title) {
  std::string pattern;
  for (char ch : title) {
    if (std::string_view("()[]{}.*+?^$|\\").find(ch) != std::string_view::npos) pattern += '\\';
    pattern += ch;
  }
  std::string id = shell("timeout 10 xdotool search --sync --onlyvisible --name '^" + pattern +
                         "$' 2>/dev/null | head -n 1");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

std::string window_title(const std::string& id) {
  std::string t = shell("xdotool getwindowname " + id);
  while (!t.empty() && t.back() == '\n') t.pop_back();
  return t;
}

// What the X server holds for one window, as 8-bit RGB.
struct Capture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  screen::Rgb8 at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// The window titled `title`, or with "" the whole screen.
Capture capture(const std::string& title, const fs::path& dir) {
  Capture c;
  const auto xwd = dir / "capture.xwd", ppm = dir / "capture.ppm";
  const std::string which = title.empty() ? "-root" : "-name '" + title + "'";
  const std::string command = "xwd -silent " + which + " -out '" + xwd.string() + "' && convert '" +
                              xwd.string() + "' '" + ppm.string() + "'";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "cannot capture the window: " << command;
    return c;
  }
  std::ifstream f(ppm, std::ios::binary);
  // The header's words, past any comment lines ImageMagick puts in.
  const auto word = [&f] {
    std::string w;
    while (f >> w && w[0] == '#') std::getline(f, w);
    return w;
  };
  const std::string magic = word();
  c.width = std::atoi(word().c_str());
  c.height = std::atoi(word().c_str());
  const int max = std::atoi(word().c_str());
  f.get();
  if (magic != "P6" || max != 255) {
    ADD_FAILURE() << "unexpected capture format " << magic << " " << max;
    return Capture{};
  }
  c.rgb.resize(static_cast<size_t>(c.width) * c.height * 3);
  f.read(reinterpret_cast<char*>(c.rgb.data()), static_cast<std::streamsize>(c.rgb.size()));
  return c;
}

// An asymmetric picture in every colour count: diagonal bands that no flip, shift or
// swapped axis leaves alone, and a solid 'F' (in the top colour) near the top left.
uint8_t fixture_value(int x, int y, int colours) {
  static const char* const kF[] = {"#####", "#....", "###..", "#....", "#...."};
  const int fx = (x - 6) / 4, fy = (y - 6) / 4;
  if (x >= 6 && y >= 6 && fx < 5 && fy < 5 && kF[fy][fx] == '#')
    return static_cast<uint8_t>(colours == 256 ? 40 : colours - 1);
  if (colours == 2) return static_cast<uint8_t>((x / 2 + y) % 3 == 0);
  const int span = colours == 256 ? 37 : colours - 1;
  return static_cast<uint8_t>(1 + (3 * x + 5 * y) % span);
}

void draw_fixture(ModeId mode) {
  vga::Adapter& a = vga::adapter();
  ASSERT_TRUE(a.set_mode(mode));
  const int colours = a.mode().colours;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      a.pixels()[y * a.width() + x] = fixture_value(x, y, colours);
  if (colours == 256) {
    // Odd 6-bit values all over, so a careless 6 -> 8 bit conversion shows.
    std::array<uint8_t, 768> table{};
    for (int v = 1; v < 256; ++v) {
      table[3 * v] = static_cast<uint8_t>((v * 17 + 3) % 64);
      table[3 * v + 1] = static_cast<uint8_t>((v * 29 + 5) % 64);
      table[3 * v + 2] = static_cast<uint8_t>((v * 43 + 11) % 64);
    }
    a.load_dac_block(0, 256, table.data());
  }
}

void refreshes(int n) {
  core::clock().wait(kPeriod * n);
}

void push_key(SDL_EventType type, SDL_Keycode key, uint16_t mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

void push_text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
  SDL_PushEvent(&e);
}

// Runs the test with the host's current directory in `dir` (F12 writes there).
class InDirectory {
 public:
  explicit InDirectory(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
  ~InDirectory() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

using Shown = std::vector<std::pair<uint64_t, std::chrono::steady_clock::time_point>>;

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double virtual_seconds(uint64_t index, uint64_t from) {
  return static_cast<double>(core::refresh_time(index) - core::refresh_time(from)) / core::kSecond;
}

// The least-squares slope of real time over virtual time of the refreshes shown.
double real_per_virtual(const Shown& shown) {
  double sv = 0, sr = 0, svv = 0, svr = 0;
  for (const auto& [index, at] : shown) {
    const double v = virtual_seconds(index, shown.front().first);
    const double r = seconds(at - shown.front().second);
    sv += v, sr += r, svv += v * v, svr += v * r;
  }
  const auto n = static_cast<double>(shown.size());
  return (n * svr - sv * sr) / (n * svv - sv * sv);
}

// The display every test here opens its windows on: SDL's video stays up for the
// process, on the display it first found.
testkit::VirtualDisplay& desktop() {
  static testkit::VirtualDisplay display(1920, 1080);
  return display;
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop().ok()) GTEST_SKIP() << desktop().why();
    if (!display_available()) GTEST_SKIP() << why_no_window();
    // The tests of exact pixels see the picture alone.
    screen::hint::set_first_hint(false);
  }
  void TearDown() override {
    win::set_presented_hook({});
    screen::hint::set_first_hint(true);
  }
  core::Settings settings(AdapterKind kind = AdapterKind::vga) const {
    auto s = testkit::headless_settings(dir_.path());
    s.display = core::Display::window;
    s.clock = core::ClockMode::real;
    s.adapter = kind;
    return s;
  }
  testkit::TempDir dir_;
};

struct ModeCase {
  AdapterKind adapter;
  ModeId mode;
  win::Rect picture;  // in the first window, which it fills, on a 1920 x 1080 desktop
};

TEST_F(Window, ShowsEachModeAtFourToThreeWithExactColoursAndBlackInTextMode) {
  // The window opens in text mode at 960 x 720 and takes the first size of the mode
  // graphics start in.
  const ModeCase cases[] = {
      {AdapterKind::vga, ModeId::vga_320x200x256, {0, 0, 960, 720}},
      {AdapterKind::vga, ModeId::vga_640x480x16, {0, 0, 640, 480}},
      {AdapterKind::ega, ModeId::ega_640x350x16, {0, 0, 640, 480}},
      {AdapterKind::cga, ModeId::cga_640x200x2, {0, 0, 640, 480}},
      {AdapterKind::herc, ModeId::herc_720x348x2, {0, 0, 720, 540}},
  };
  for (const ModeCase& c : cases) {
    const auto& info = vga::mode_info(c.mode);
    SCOPED_TRACE(std::to_string(info.width) + " x " + std::to_string(info.height) + " x " +
                 std::to_string(info.colours));
    const std::string title = "window-capture";
    Capture shown, text;
    SDL_Rect usable{};
    const int code = run_with(settings(c.adapter), title, [&] {
      ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
      draw_fixture(c.mode);
      refreshes(3);
      shown = capture(title, dir_.path());
      vga::adapter().set_text_mode();
      refreshes(3);
      text = capture(title, dir_.path());
    });
    ASSERT_EQ(code, 0);
    ASSERT_EQ((win::Size{usable.w, usable.h}), (win::Size{1920, 1080}))
        << "these sizes are those of a 1920 x 1080 desktop";
    ASSERT_EQ(shown.width, c.picture.width);
    ASSERT_EQ(shown.height, c.picture.height);

    // Every pixel's centre shows its exact colour, and nothing in the picture is a colour
    // the screen does not hold (no smoothing); around it, black.
    vga::Adapter& a = vga::adapter();
    ASSERT_TRUE(a.set_mode(c.mode));  // the palette of the mode, to know the colours
    draw_fixture(c.mode);
    const auto rgb = screen::rgb8_palette(a.frame());
    std::set<std::array<uint8_t, 3>> used;
    int wrong = 0;
    for (int y = 0; y < info.height; ++y)
      for (int x = 0; x < info.width; ++x) {
        const screen::Rgb8 want = rgb[fixture_value(x, y, info.colours)];
        used.insert({want.red, want.green, want.blue});
        const int cx = c.picture.x + (2 * x + 1) * c.picture.width / (2 * info.width);
        const int cy = c.picture.y + (2 * y + 1) * c.picture.height / (2 * info.height);
        if (shown.at(cx, cy) != want && ++wrong <= 3)
          ADD_FAILURE() << "pixel " << x << "," << y << " at " << cx << "," << cy;
      }
    EXPECT_EQ(wrong, 0);
    int stray = 0, not_black = 0;
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0; x < shown.width; ++x) {
        const screen::Rgb8 p = shown.at(x, y);
        const bool inside = x >= c.picture.x && x < c.picture.x + c.picture.width &&
                            y >= c.picture.y && y < c.picture.y + c.picture.height;
        if (inside && !used.contains({p.red, p.green, p.blue})) ++stray;
        if (!inside && p != screen::Rgb8{0, 0, 0}) ++not_black;
      }
    EXPECT_EQ(stray, 0) << "colours in the picture that the screen does not hold";
    EXPECT_EQ(not_black, 0) << "the letterbox is not black";
    const bool text_black =
        std::all_of(text.rgb.begin(), text.rgb.end(), [](uint8_t v) { return v == 0; });
    EXPECT_TRUE(text_black && !text.rgb.empty()) << "text mode is not shown black";
  }
}

// VGADEMO_SCALE=sharp at 960 x 720: 320 x 200 at 3x across and 3.6x down. Each screen
// row is whole window rows of exactly its colours, 3 or 4 of them, and between two screen
// rows at most one row that blends them; nothing else is touched.
TEST_F(Window, SharpGivesEachRowWholeRowsAndAtMostOneBlendedRowBetweenTwo) {
  const std::string title = "window-sharp";
  Capture shown;
  auto s = settings();
  s.scale = core::Scale::sharp;
  const int code = run_with(s, title, [&] {
    draw_fixture(ModeId::vga_320x200x256);
    refreshes(3);
    shown = capture(title, dir_.path());
  });
  ASSERT_EQ(code, 0);
  ASSERT_EQ(shown.width, 960);
  ASSERT_EQ(shown.height, 720);
  vga::adapter().set_mode(ModeId::vga_320x200x256);
  draw_fixture(ModeId::vga_320x200x256);
  const auto rgb = screen::rgb8_palette(vga::adapter().frame());
  const auto colour = [&](int x, int y) { return rgb[fixture_value(x, y, 256)]; };
  const auto whole = [&](int oy, int y) {
    for (int ox = 0; ox < 960; ++ox)
      if (shown.at(ox, oy) != colour(ox / 3, y)) return false;
    return true;
  };
  const auto between = [](uint8_t v, uint8_t a, uint8_t b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
  };
  const auto blend = [&](int oy, int y) {
    for (int ox = 0; ox < 960; ++ox) {
      const screen::Rgb8 p = shown.at(ox, oy), a = colour(ox / 3, y), b = colour(ox / 3, y + 1);
      if (!between(p.red, a.red, b.red) || !between(p.green, a.green, b.green) ||
          !between(p.blue, a.blue, b.blue))
        return false;
    }
    return true;
  };
  std::vector<int> rows(200, 0), blended(200, 0);
  int y = 0;
  for (int oy = 0; oy < 720; ++oy) {
    if (whole(oy, y)) {
      ++rows[y];
    } else if (y + 1 < 200 && whole(oy, y + 1)) {
      ++rows[++y];
    } else if (y + 1 < 200 && blend(oy, y)) {
      ++blended[y];
    } else {
      FAIL() << "window row " << oy << " is neither screen row " << y << ", nor " << y + 1
             << ", nor between them";
    }
  }
  EXPECT_EQ(y, 199);
  // Blended rows there are (nearest has none): about one edge in two at 3.6x.
  EXPECT_GT(std::count_if(blended.begin(), blended.end(), [](int n) { return n > 0; }), 50);
  for (int r = 0; r < 200; ++r) {
    EXPECT_TRUE(rows[r] == 3 || rows[r] == 4) << "screen row " << r << ": " << rows[r] << " rows";
    EXPECT_LE(blended[r], 1) << "between screen rows " << r << " and " << r + 1;
  }
}

TEST_F(Window, F12WritesNumberedScreenshotsWithThePixelAspect) {
  struct Case {
    AdapterKind adapter;
    ModeId mode;
    uint32_t phys_x, phys_y;
  };
  const Case cases[] = {
      {AdapterKind::vga, ModeId::vga_320x200x256, 6, 5},
      {AdapterKind::vga, ModeId::vga_640x480x16, 1, 1},
      {AdapterKind::ega, ModeId::ega_640x350x16, 48, 35},
      {AdapterKind::cga, ModeId::cga_640x200x2, 12, 5},
      {AdapterKind::herc, ModeId::herc_720x348x2, 45, 29},
  };
  for (const Case& c : cases) {
    const auto& info = vga::mode_info(c.mode);
    SCOPED_TRACE(std::to_string(info.width) + " x " + std::to_string(info.height));
    testkit::TempDir cwd;
    InDirectory in(cwd.path());
    testkit::CapturedConsole console;
    const int code = run_with(settings(c.adapter), "shot", [&] {
      vga::adapter().set_text_mode();
      push_key(SDL_KEYDOWN, SDLK_F12);  // text mode: nothing to write
      refreshes(2);
      draw_fixture(c.mode);
      push_key(SDL_KEYDOWN, SDLK_F12);
      refreshes(2);
      push_key(SDL_KEYDOWN, SDLK_F12);
      refreshes(2);
    });
    ASSERT_EQ(code, 0);
    EXPECT_NE(console.err().find("text mode"), std::string::npos) << console.err();
    // Named by their whole path.
    for (const char* name : {"shot-001.png", "shot-002.png"})
      EXPECT_NE(console.err().find("screenshot " +
                                   fs::absolute(cwd.path() / name).lexically_normal().string()),
                std::string::npos)
          << console.err();
    EXPECT_FALSE(fs::exists(cwd.path() / "shot-003.png"));
    const testkit::Png png = testkit::read_png(cwd.path() / "shot-002.png");
    ASSERT_EQ(png.width, info.width);
    ASSERT_EQ(png.height, info.height);
    EXPECT_EQ(png.palette.size(), static_cast<size_t>(info.colours));
    EXPECT_TRUE(png.has_phys);
    EXPECT_EQ(png.phys_x, c.phys_x);
    EXPECT_EQ(png.phys_y, c.phys_y);
    for (const auto& [x, y] : {std::pair{0, 0}, {7, 6}, {info.width - 1, 3}, {5, info.height - 1}})
      EXPECT_EQ(png.at(x, y), fixture_value(x, y, info.colours)) << x << "," << y;
  }
}

TEST_F(Window, AResizedWindowKeepsTheWholeScaleCentredInBlack) {
  const std::string title = "window-resize";
  Capture shown;
  const int code = run_with(settings(), title, [&] {
    draw_fixture(ModeId::vga_320x200x256);
    refreshes(2);
    const std::string id = window_id(title);
    ASSERT_FALSE(id.empty());
    shell("xdotool windowsize --sync " + id + " 1100 800");
    refreshes(4);
    shown = capture(title, dir_.path());
  });
  ASSERT_EQ(code, 0);
  ASSERT_EQ(shown.width, 1100);
  ASSERT_EQ(shown.height, 800);
  const auto rgb = [&] {
    vga::adapter().set_mode(ModeId::vga_320x200x256);
    draw_fixture(ModeId::vga_320x200x256);
    return screen::rgb8_palette(vga::adapter().frame());
  }();
  const screen::Rgb8 black{0, 0, 0};
  EXPECT_EQ(shown.at(69, 400), black);
  EXPECT_EQ(shown.at(1030, 400), black);
  EXPECT_EQ(shown.at(500, 39), black);
  EXPECT_EQ(shown.at(500, 760), black);
  // 3x across, 3.6x down, from (70, 40).
  for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 199}, {319, 199}, {8, 8}, {100, 57}})
    EXPECT_EQ(shown.at(70 + 3 * x + 1, 40 + (36 * y + 18) / 10), rgb[fixture_value(x, y, 256)])
        << x << "," << y;
}

// Whether the window asks to be fullscreen. (Xvfb has no window manager to grant it, so
// the size it then takes is the layout tests' business.)
bool fullscreen() {
  for (uint32_t id = 1; id < 100; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id))
      return (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  ADD_FAILURE() << "no SDL window";
  return false;
}

TEST_F(Window, F11AndAltEnterToggleFullscreen) {
  const std::string title = "window-full";
  std::vector<bool> states;
  Capture after, full;
  const int code = run_with(settings(), title, [&] {
    draw_fixture(ModeId::vga_320x200x256);
    refreshes(2);
    states.push_back(fullscreen());
    for (const auto& [key, mod] : {std::pair{SDLK_F11, KMOD_NONE},
                                   {SDLK_F11, KMOD_NONE},
                                   {SDLK_RETURN, KMOD_LALT},
                                   {SDLK_KP_ENTER, KMOD_RALT}}) {
      push_key(SDL_KEYDOWN, key, mod);
      refreshes(3);
      states.push_back(fullscreen());
      if (states.size() == 2) full = capture("", dir_.path());  // the whole screen
    }
    push_key(SDL_KEYDOWN, SDLK_RETURN);  // Enter alone is a key for the program
    refreshes(3);
    states.push_back(fullscreen());
    after = capture(title, dir_.path());
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(states, (std::vector<bool>{false, true, false, true, false, false}));
  ASSERT_EQ(after.width, 960);
  vga::adapter().set_mode(ModeId::vga_320x200x256);
  draw_fixture(ModeId::vga_320x200x256);
  const auto rgb = screen::rgb8_palette(vga::adapter().frame());
  EXPECT_EQ(after.at(1, 1), rgb[fixture_value(0, 0, 256)]) << "the picture is not shown again";
  EXPECT_EQ(after.at(958, 718), rgb[fixture_value(319, 199, 256)]);

  // Fullscreen, with no window manager to grant it: the picture fills the screen at the
  // largest whole scale, 1280 x 960 from (320, 60), every edge in view, black around.
  ASSERT_EQ(full.width, 1920);
  ASSERT_EQ(full.height, 1080);
  const screen::Rgb8 black{0, 0, 0};
  for (const auto& [x, y] : {std::pair{0, 0}, {319, 0}, {0, 199}, {319, 199}, {8, 8}, {100, 57}})
    EXPECT_EQ(full.at(320 + 4 * x + 2, 60 + (48 * y + 24) / 10), rgb[fixture_value(x, y, 256)])
        << x << "," << y;
  for (const auto& [x, y] : {std::pair{319, 540}, {1600, 540}, {960, 59}, {960, 1020}})
    EXPECT_EQ(full.at(x, y), black) << x << "," << y;
}

// Without vsync every refresh is shown at its moment; with it (Xvfb has no display
// refresh to wait for, so the window's display clock runs by itself at 60 Hz) about six
// in seven, evenly. Either way the shown refreshes keep real time.
TEST_F(Window, ShowsRefreshesInStepWithRealTime) {
  for (const bool vsync : {false, true}) {
    SCOPED_TRACE(vsync ? "vsync" : "no vsync");
    Shown shown;
    win::set_presented_hook([&](uint64_t index, auto at) { shown.emplace_back(index, at); });
    auto s = settings();
    s.vsync = vsync;
    const int code = run_with(s, "window-pacing", [&] {
      draw_fixture(ModeId::vga_320x200x256);
      // Two seconds of drawing in small steps, as a program does.
      for (core::Nanos t = 0; t < 2 * core::kSecond; t += 3'000'000) {
        vga::adapter().pixels()[(t / 3'000'000) % 64000] ^= 1;
        core::clock().charge(3'000'000);
      }
    });
    ASSERT_EQ(code, 0);
    ASSERT_GE(shown.size(), vsync ? 110u : 130u);
    // Refreshes passed over: none without vsync; with it one at a time, never two
    // passings in a row (give or take a busy host's hiccup, which shows as one or two
    // uneven steps, in fifty; an uneven choice would be one step in six).
    size_t uneven = 0, doubled = 0;
    for (size_t i = 1; i < shown.size(); ++i) {
      const uint64_t step = shown[i].first - shown[i - 1].first;
      ASSERT_GE(step, 1u);
      if (!vsync) {
        ASSERT_EQ(step, 1u) << "a refresh was not shown";
        continue;
      }
      doubled += step == 2;
      if (step > 2 || (step == 2 && i > 1 && shown[i - 1].first - shown[i - 2].first == 2))
        ++uneven;
    }
    EXPECT_LE(uneven, shown.size() / 50) << "refreshes passed over in bursts";
    if (vsync) {
      EXPECT_NEAR(static_cast<double>(doubled) / shown.size(), 10.086 / 60, 0.03);
    }

    // Real time against virtual time, both from the first refresh shown. The fitted slope
    // is the pace; a busy host's hiccup moves one point, not the fit.
    const double pace = real_per_virtual(shown);
    EXPECT_NEAR(pace, 1.0, 0.01) << "refreshes shown every " << pace / 70.086 << " s on average";
    // Lateness against the refreshes' moments, from the earliest-shown one's lead: none
    // more than a refresh (with vsync: a display refresh and a bit), give or take one
    // hiccup in a hundred.
    std::vector<double> offset;
    for (const auto& [index, at] : shown)
      offset.push_back(seconds(at - shown.front().second) -
                       virtual_seconds(index, shown.front().first));
    const double earliest = *std::min_element(offset.begin(), offset.end());
    const double period = vsync ? 1.0 / 60 + 0.002 : 1.0 / 70.086;
    const auto late = std::count_if(offset.begin(), offset.end(),
                                    [&](double o) { return o - earliest > period; });
    EXPECT_LE(late, static_cast<long>(shown.size() / 100))
        << late << " of " << shown.size() << " refreshes were shown more than a refresh late";
  }
}

TEST_F(Window, TabFastForwardsEightTimesAndTheTitleSaysTheSpeed) {
  struct Case {
    std::optional<double> speed;
    std::string normal, fast;
  };
  const Case cases[] = {
      {1.0, "ff", "ff (8x)"},
      {2.0, "ff (speed 2)", "ff (speed 2, 8x)"},
      {0.5, "ff (speed 0.5)", "ff (speed 0.5, 8x)"},
      {std::nullopt, "ff (speed max)", "ff (speed max, 8x)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normal);
    Shown fast;
    bool recording = false;
    win::set_presented_hook([&](uint64_t index, auto at) {
      if (recording) fast.emplace_back(index, at);
    });
    std::string before, during, after;
    double rate_during = 0;
    auto s = settings();
    s.speed = c.speed;
    const int code = run_with(s, "ff", [&] {
      vga::adapter().set_mode(ModeId::vga_320x200x256);
      refreshes(2);
      const std::string id = window_id(c.normal);
      ASSERT_FALSE(id.empty()) << "no window titled " << c.normal;
      before = window_title(id);
      push_key(SDL_KEYDOWN, SDLK_TAB);
      refreshes(2);
      recording = true;
      core::clock().wait(2 * core::kSecond);
      recording = false;
      rate_during = core::real_pacer().rate();
      during = window_title(id);
      push_key(SDL_KEYUP, SDLK_TAB);
      refreshes(2);
      after = window_title(id);
    });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(before, c.normal);
    EXPECT_EQ(during, c.fast);
    EXPECT_EQ(after, c.normal);
    EXPECT_EQ(rate_during, 8.0);
    EXPECT_EQ(core::real_pacer().rate(), 1.0);
    // Virtual time ran at 8x real time (the window shows only what a display can).
    ASSERT_GE(fast.size(), 4u);
    // (Loose enough for a busy host; 4x or 16x would not pass.)
    EXPECT_NEAR(1.0 / real_per_virtual(fast), 8.0, 1.0);
  }
}

TEST_F(Window, PHoldsTheEmulatedPcUntilPressedAgainThenGoesOnWithoutRacing) {
  Shown shown;
  win::set_presented_hook([&](uint64_t index, auto at) { shown.emplace_back(index, at); });
  std::atomic<bool> saw_paused = false;
  constexpr auto kHeld = std::chrono::milliseconds(200);  // less than the pacer's own give-up
  const int code = run_with(settings(), "pausing", [&] {
    vga::adapter().set_mode(ModeId::vga_320x200x256);
    refreshes(2);
    const std::string id = window_id("pausing");
    ASSERT_FALSE(id.empty());
    // Resumes once the window says it is paused (the main thread is held meanwhile).
    std::thread resumer([&] {
      for (int i = 0; i < 100 && !saw_paused; ++i) {
        saw_paused = window_title(id) == "pausing (paused)";
        if (!saw_paused) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      std::this_thread::sleep_for(kHeld);
      push_key(SDL_KEYDOWN, SDLK_p);
    });
    push_key(SDL_KEYDOWN, SDLK_p);
    refreshes(20);
    resumer.join();
  });
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(saw_paused);
  // The pause is the longest gap between two refreshes; the ones after it come at the
  // normal pace, not in a burst that makes up the held time.
  ASSERT_GE(shown.size(), 2u);
  size_t gap = 1;
  for (size_t i = 2; i < shown.size(); ++i)
    if (shown[i].second - shown[i - 1].second > shown[gap].second - shown[gap - 1].second) gap = i;
  EXPECT_GE(shown[gap].second - shown[gap - 1].second, kHeld);
  ASSERT_GE(shown.size() - gap, 11u);
  const double after =
      std::chrono::duration<double>(shown[gap + 10].second - shown[gap].second).count();
  EXPECT_GT(after, 10 * 0.5 / 70.086) << "the refreshes after the pause came in a burst";
}

TEST_F(Window, EscOrClosingTheWindowEndsTheRunAtOnceWith130) {
  struct Case {
    const char* what;
    SDL_Event event;
  };
  SDL_Event esc{}, close{}, quit{};
  esc.type = SDL_KEYDOWN;
  esc.key.state = SDL_PRESSED;
  esc.key.keysym.sym = SDLK_ESCAPE;
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  quit.type = SDL_QUIT;
  const Case cases[] = {{"Esc", esc}, {"the window's close button", close}, {"quit", quit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool ran_on = false;
    uint64_t pushed_at = 0;
    const int code = run_with(settings(), "quitting", [&] {
      vga::adapter().set_mode(ModeId::vga_320x200x256);
      refreshes(1);
      SDL_Event e = c.event;
      if (e.type == SDL_WINDOWEVENT) e.window.windowID = SDL_GetWindowID(SDL_GetKeyboardFocus());
      SDL_PushEvent(&e);
      pushed_at = core::clock().refreshes();
      core::clock().wait(core::kSecond);
      ran_on = true;
    });
    EXPECT_EQ(code, core::kExitUserQuit);
    EXPECT_FALSE(ran_on);
    EXPECT_LE(core::clock().refreshes() - pushed_at, 2u) << "not ended at the next refresh";
  }
}

// A stop asked by a signal while the window holds the emulated PC still (paused, or
// waiting for a key), where no refresh comes: the run ends as Esc ends it, with 128 + N.
TEST_F(Window, ASignalEndsTheRunWhileTheWindowHoldsThePcStill) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"paused", [] { push_key(SDL_KEYDOWN, SDLK_p), refreshes(100); }},
      {"waiting for a key", [] { dos::ReadKey(); }},
  };
  for (const auto& [what, each_hold] : cases) {
    SCOPED_TRACE(what);
    const auto& hold = each_hold;  // clang 14 captures no structured binding in a lambda
    bool ran_on = false;
    const int code = run_with(settings(), "signalled", [&] {
      refreshes(1);
      std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        core::request_stop(SIGTERM);
      });
      try {
        hold();
      } catch (...) {
        stopper.join();
        throw;
      }
      stopper.join();
      ran_on = true;
    });
    core::request_stop(0);
    EXPECT_EQ(code, core::kExitSignalBase + SIGTERM);
    EXPECT_FALSE(ran_on);
  }
}

TEST_F(Window, ReadKeyReadsTheWindowsKeyboard) {
  struct Case {
    const char* what;
    std::function<void()> press;
    std::string expected;
  };
  const Case cases[] = {
      {"a letter", [] { push_text("a"); }, "a"},
      {"a Hungarian letter", [] { push_text("\xC3\xA1"); }, "\xA0"},
      {"Enter", [] { push_key(SDL_KEYDOWN, SDLK_RETURN); }, "\r"},
      {"F2, two parts", [] { push_key(SDL_KEYDOWN, SDLK_F2); }, std::string("\0<", 2)},
      {"up arrow, two parts", [] { push_key(SDL_KEYDOWN, SDLK_UP); }, std::string("\0H", 2)},
      {"Ctrl+C", [] { push_key(SDL_KEYDOWN, SDLK_c, KMOD_LCTRL); }, "\x03"},
      {"in the order typed", [] { push_text("x"), push_text("y"); }, "xy"},
      {"not the pause key's text", [] { push_text("p"), push_text("q"); }, "q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string got;
    const int code = run_with(settings(), "keys", [&] {
      refreshes(1);
      c.press();
      for (size_t i = 0; i < c.expected.size(); ++i) got += dos::ReadKey();
    });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(Window, ReadKeyWaitsForAKeyWhileTheWindowStaysAlive) {
  char got = 0;
  const int code = run_with(settings(), "waiting", [&] {
    vga::adapter().set_mode(ModeId::vga_320x200x256);
    vga::adapter().pixels()[0] = 15;  // drawn after the last refresh: shown while waiting
    std::thread typist([] {
      // The title says what the run waits for.
      const std::string id = window_id("waiting (press a key)");
      EXPECT_FALSE(id.empty());
      push_text("z");
    });
    got = dos::ReadKey();
    typist.join();
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(got, 'z');
}

// The built program, its window's Esc typed through the X server.
TEST_F(Window, EscTypedIntoAProgramsWindowEndsItWith130) {
  std::map<std::string, std::string> env{{"VGADEMO_DISPLAY", "window"},
                                         {"VGADEMO_DRIVE_C", dir_.path().string()}};
  for (const char* keep : {"DISPLAY", "XAUTHORITY"})
    if (const char* v = std::getenv(keep)) env[keep] = v;
  dir_.copy_from_disk("VGA.BGI");
  std::thread typist([] {
    const std::string id = window_id("dots");
    EXPECT_FALSE(id.empty()) << "the dots window did not appear";
    if (!id.empty()) shell("xdotool windowfocus --sync " + id + " key Escape");
  });
  const testkit::RunResult r = testkit::run_program("dots", env);
  typist.join();
  EXPECT_EQ(r.exit_code, core::kExitUserQuit) << r.err;
}

// [ and ] halve and double the speed, S steps one refresh while paused, as the title and
// the refreshes shown say.
TEST_F(Window, SpeedKeysShowInTheTitleAndSStepsOneRefreshWhilePaused) {
  std::vector<std::string> titles;
  Shown shown;
  bool watching = false;
  win::set_presented_hook([&](uint64_t index, auto at) {
    if (watching) shown.emplace_back(index, at);
  });
  std::atomic<uint64_t> held_at = 0;
  const int code = run_with(settings(), "speedy", [&] {
    vga::adapter().set_mode(ModeId::vga_320x200x256);
    refreshes(2);
    const std::string id = window_id("speedy");
    ASSERT_FALSE(id.empty());
    for (const SDL_Keycode key : {SDLK_RIGHTBRACKET, SDLK_RIGHTBRACKET, SDLK_LEFTBRACKET}) {
      push_key(SDL_KEYDOWN, key);
      refreshes(2);
      titles.push_back(window_title(id));
    }
    EXPECT_EQ(core::settings().speed, 2.0);
    // Paused: three steps, then on. The main thread is held meanwhile.
    std::thread stepper([&] {
      for (int i = 0; i < 100 && window_title(id) != "speedy (speed 2, paused)"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      held_at = core::clock().refreshes();
      watching = true;
      for (int i = 0; i < 3; ++i) {
        push_key(SDL_KEYDOWN, SDLK_s);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
      }
      watching = false;
      push_key(SDL_KEYDOWN, SDLK_p);
    });
    push_key(SDL_KEYDOWN, SDLK_p);
    refreshes(10);
    stepper.join();
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(titles, (std::vector<std::string>{"speedy (speed 2)", "speedy (speed 4)",
                                              "speedy (speed 2)"}));
  // Each step one refresh further, shown.
  std::set<uint64_t> stepped;
  for (const auto& [index, at] : shown) stepped.insert(index);
  ASSERT_FALSE(stepped.empty());
  // (held_at is the refresh to come when the pause began: the one held is before it.)
  EXPECT_EQ(*stepped.rbegin() + 1 - held_at, 3u) << "not one refresh a step";
}

// A key already down when the window takes the keyboard (an Esc held from the terminal)
// is no press: the run goes on; once let go, the next Esc ends it.
TEST_F(Window, AnEscHeldAsTheWindowOpensIsNoPress) {
  bool ran_on = false;
  shell("xdotool keydown Escape");
  const int code = run_with(settings(), "held", [&] {
    refreshes(1);
    const std::string id = window_id("held");
    ASSERT_FALSE(id.empty());
    shell("xdotool windowfocus --sync " + id);
    refreshes(40);
    ran_on = true;
    shell("xdotool keyup Escape");
    refreshes(5);
    shell("xdotool key --window " + id + " Escape");
    refreshes(70);
    ADD_FAILURE() << "Esc, pressed once let go, did not end the run";
  });
  shell("xdotool keyup Escape");
  EXPECT_TRUE(ran_on) << "the held Esc ended the run";
  EXPECT_EQ(code, core::kExitUserQuit);
}

// In `vgademo demo` (the front end's private argument) N ends the program with the code
// the front end goes on at; outside a demo N does nothing.
TEST_F(Window, NEndsADemosProgramForTheNext) {
  dir_.copy_from_disk("VGA.BGI");
  for (const bool in_demo : {true, false}) {
    SCOPED_TRACE(in_demo ? "in a demo" : "alone");
    std::map<std::string, std::string> env{{"VGADEMO_DISPLAY", "window"},
                                           {"VGADEMO_DRIVE_C", dir_.path().string()},
                                           {"DISPLAY", desktop().name()}};
    std::thread typist([] {
      const std::string id = window_id("dots");
      EXPECT_FALSE(id.empty()) << "the dots window did not appear";
      if (!id.empty()) shell("xdotool windowfocus --sync " + id + " key n");
    });
    testkit::Launch launch{.program = "dots", .env = env};
    if (in_demo) launch.args = {"--front-end-demo=2"};
    const testkit::RunResult r = testkit::run_program(launch, std::chrono::seconds(30));
    typist.join();
    EXPECT_EQ(r.exit_code, in_demo ? core::kExitDemoNext : core::kExitOk) << r.err;
  }
}

// On a terminal the first window names the key that lists the others; a demo's later
// programs, and a stderr that is no terminal, get no such line.
TEST_F(Window, OnATerminalTheFirstWindowNamesTheKeyHelp) {
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1)";
  dir_.copy_from_disk("VGA.BGI");
  const std::string run = "DISPLAY=" + desktop().name() +
                          " VGADEMO_DISPLAY=window VGADEMO_CLOCK=virtual VGADEMO_SPEED=max "
                          "VGADEMO_DRIVE_C=" +
                          dir_.path().string() + " " + (testkit::bin_dir() / "dots").string();
  const std::pair<std::string, bool> cases[] = {
      {run, true}, {run + " --front-end-demo=1", true}, {run + " --front-end-demo=2", false}};
  for (const auto& [command, says] : cases) {
    SCOPED_TRACE(command);
    const auto r = testkit::run_program(
        {.program = "/usr/bin/script", .args = {"-qec", command, "/dev/null"}},
        std::chrono::seconds(30));
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find("vgademo: dots: F1 lists the keys") != std::string::npos, says) << r.out;
  }
  // Not on a terminal.
  const auto r = testkit::run_program(
      {.program = "dots",
       .env = {{"DISPLAY", desktop().name()}, {"VGADEMO_DISPLAY", "window"},
               {"VGADEMO_CLOCK", "virtual"}, {"VGADEMO_SPEED", "max"},
               {"VGADEMO_DRIVE_C", dir_.path().string()}}},
      std::chrono::seconds(30));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
}

// Where no terminal shows the line naming F1, the window's first seconds say it over the
// picture's top left corner, in the window's pixels only: the screenshots of the same
// moments hold the screen alone. The window's class is the desktop entry's.
TEST_F(Window, TheFirstHintIsInTheWindowAndNeverInAScreenshot) {
  screen::hint::set_first_hint(true);
  const std::string title = "hinted";
  testkit::TempDir cwd;
  InDirectory in(cwd.path());
  auto s = settings();
  s.screenshot = dir_.path() / "last.png";
  Capture shown, later;
  std::string wm_class;
  const int code = run_with(s, title, [&] {
    vga::Adapter& a = vga::adapter();
    ASSERT_TRUE(a.set_mode(ModeId::vga_320x200x256));
    std::fill(a.pixels(), a.pixels() + 320 * 200, uint8_t{1});  // all blue
    refreshes(3);
    shown = capture(title, dir_.path());
    push_key(SDL_KEYDOWN, SDLK_F12);
    refreshes(2);
    wm_class = shell("xprop -id " + window_id(title) + " WM_CLASS");
    // Past its seconds, the picture alone.
    core::clock().wait(core::kSecond * (screen::hint::kFirstHintFor.count() + 1));
    refreshes(3);
    later = capture(title, dir_.path());
  });
  ASSERT_EQ(code, 0);
  ASSERT_GT(shown.width, 0);
  const auto rgb = screen::rgb8_palette(vga::adapter().frame());
  const screen::Rgb8 blue{0, 0, 170};
  // The picture fills the window; light text on dark only in its top left corner.
  int light = 0, light_elsewhere = 0, not_blue_later = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      const screen::Rgb8 p = shown.at(x, y);
      const bool is_light = p.red > 200 && p.green > 200 && p.blue > 200;
      const bool corner = x < shown.width / 2 && y < shown.height / 8;
      light += is_light && corner;
      light_elsewhere += is_light && !corner;
      not_blue_later += later.at(x, y) != blue;
    }
  EXPECT_GT(light, 100) << "no hint in the window's top left corner";
  EXPECT_EQ(light_elsewhere, 0);
  EXPECT_EQ(not_blue_later, 0) << "the hint outstayed its seconds";
  (void)rgb;
  for (const fs::path& png : {cwd.path() / "hinted-001.png", dir_.path() / "last.png"}) {
    SCOPED_TRACE(png.string());
    const testkit::Png shot = testkit::read_png(png);
    ASSERT_EQ(shot.width, 320);
    int other = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) other += shot.at(x, y) != 1;
    EXPECT_EQ(other, 0) << "the screenshot holds more than the screen";
  }
  EXPECT_NE(wm_class.find("\"vgademo\", \"vgademo\""), std::string::npos) << wm_class;
}

}  // namespace
