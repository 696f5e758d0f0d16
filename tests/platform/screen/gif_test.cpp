/*
 * Records short programs to GIF through run_with, then reads the file back and compares its frames
 * with what the program drew. Simulated time moves only through clock().wait, so frame counts and
 * delays can be worked out exactly. Recorded supplies the directory, settings and run; the drawing
 * helpers make pictures whose pixels reveal which moment or palette a frame shows. The remaining
 * cases cover how a recording ends, including runs that fail.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/platform.h"
#include "platform/screen/screen.h"
#include "platform/vga/vga.h"
#include "tests/platform/screen/gif_reader.h"
#include "tests/testkit/testkit.h"

namespace {

using namespace platform;
using platform::core::clock;  // not the C library's
using recording_test::Gif;
using recording_test::read_gif;
using recording_test::Rgb;

constexpr core::Nanos kMs = core::kSecond / 1000;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// A headless run that records to run.gif in its own temporary directory. A test may change
// settings before calling the object.
struct Recorded {
  testkit::TempDir dir;
  // Members are initialised in order of declaration, so dir has to stay above the two members that
  // use its path.
  core::Settings settings = testkit::headless_settings(dir.path());
  std::filesystem::path gif = dir.path() / "run.gif";
  Recorded() { settings.record = gif; }
  int operator()(const std::function<void()>& body) { return run_with(settings, "test", body); }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted to make comparison
    // possible.
    std::sort(names.begin(), names.end());
    return names;
  }
};

vga::Adapter& graphics(vga::ModeId mode = vga::ModeId::vga_320x200x256) {
  vga::Adapter& a = vga::adapter();
  EXPECT_TRUE(a.set_mode(mode));
  return a;
}

// Takes red, green, blue triples of 0 to 63 and loads them from colour first upwards; nine numbers
// set three colours.
void load(int first, std::initializer_list<uint8_t> rgb6) {
  vga::adapter().load_dac_block(first, static_cast<int>(rgb6.size() / 3), std::data(rgb6));
}

// An 'F' in colour 1 at (1..3, 1..5) on colour 2, filling the box (0..9, 0..9); the rest
// of the screen colour 3.
void draw_f(vga::Adapter& a) {
  uint8_t* p = a.pixels();
  const int w = a.width();
  std::fill_n(p, w * a.height(), uint8_t{3});
  for (int y = 0; y < 10; ++y) std::fill_n(p + y * w, 10, uint8_t{2});
  for (int y = 1; y <= 5; ++y) p[y * w + 1] = 1;
  for (int x = 1; x <= 3; ++x) p[1 * w + x] = 1;
  for (int x = 1; x <= 2; ++x) p[3 * w + x] = 1;
}

// Red F on blue, the rest black.
void show_red_f_on_blue() {
  // Draws in colour numbers first and then gives colours 1, 2 and 3 their red, blue and black.
  // Both happen before any time passes, so no refresh falls between them.
  draw_f(graphics());
  load(1, {63, 0, 0, 0, 0, 63, 0, 0, 0});
}

// Samples the F's strokes, its gaps and the box's corner, with (10, 9) just outside the box, so a
// mirrored, flipped or shifted picture would fail.
void expect_red_f_on_blue(const Gif& gif, size_t frame) {
  EXPECT_EQ(gif.at(frame, 1, 1), kRed);
  EXPECT_EQ(gif.at(frame, 3, 1), kRed);
  EXPECT_EQ(gif.at(frame, 2, 3), kRed);
  EXPECT_EQ(gif.at(frame, 1, 5), kRed);
  EXPECT_EQ(gif.at(frame, 3, 3), kBlue);  // the F's open side
  EXPECT_EQ(gif.at(frame, 3, 5), kBlue);
  EXPECT_EQ(gif.at(frame, 9, 9), kBlue);
  EXPECT_EQ(gif.at(frame, 10, 9), kBlack);
}

// Colour i of a DAC whose 256 colours all differ.
Rgb distinct(int i) {
  // The low six bits of i go to red and the top two, spread as 0, 21, 42 and 63, to green. Colour
  // 200 has red 8 and green 63, which show as 32 and 255.
  return {screen::expand6(static_cast<uint8_t>(i & 63)),
          screen::expand6(static_cast<uint8_t>((i >> 6) * 21)), 0};
}

// Must use the same formula as distinct, in the DAC's 6-bit values, or colour_number could not
// find the way back.
void load_distinct() {
  uint8_t table[768];
  for (int i = 0; i < 256; ++i) {
    table[3 * i] = static_cast<uint8_t>(i & 63);
    table[3 * i + 1] = static_cast<uint8_t>((i >> 6) * 21);
    table[3 * i + 2] = 0;
  }
  vga::adapter().load_dac_block(0, 256, table);
}

// Turns a colour read from the GIF back into the pixel value that drew it, or -1 when it is none
// of the 256.
int colour_number(const Rgb& rgb) {
  for (int i = 0; i < 256; ++i)
    if (distinct(i) == rgb) return i;
  return -1;
}

TEST(GifWriter, EachFrameIsTheRefreshAtOrJustBeforeItsFiftiethOfASecond) {
  Recorded run;
  // The screen counts milliseconds in pixels 0 and 1, so each frame tells when it was
  // taken.
  const int code = run([] {
    vga::Adapter& a = graphics();
    load_distinct();
    for (int ms = 0; ms < 1000; ++ms) {
      // The count is written before the wait, so it holds from that millisecond to the next. It is
      // split over two pixels because it passes 255: 998 is 230 in pixel 0 and 3 in pixel 1.
      a.pixels()[0] = static_cast<uint8_t>(ms % 256);
      a.pixels()[1] = static_cast<uint8_t>(ms / 256);
      clock().wait(kMs);
    }
    a.set_text_mode();
  });
  ASSERT_EQ(code, 0);
  const Gif gif = read_gif(run.gif);
  ASSERT_TRUE(gif.valid);
  EXPECT_EQ(gif.width, 320);
  EXPECT_EQ(gif.height, 200);
  EXPECT_TRUE(gif.loops);
  // One second is 50 frames of 2/100 s; the text mode after it is left out.
  ASSERT_EQ(gif.frames.size(), 50u);
  for (const auto& f : gif.frames) EXPECT_EQ(f.delay, 2);

  // Refresh k falls at k / 70.086 s; frame n shows the last refresh at or before
  // n * 20 ms, and the millisecond count the screen held then.
  struct Case {
    size_t frame;
    int shown_ms;
  };
  const Case cases[] = {
      {0, 14},    // 20 ms: refresh 1 at 14.27 ms
      {1, 28},    // 40 ms: refresh 2 at 28.54 ms
      {2, 57},    // 60 ms: refresh 4 at 57.07 ms (refresh 3 at 42.80 ms is passed over)
      {3, 71},    // 80 ms: refresh 5 at 71.34 ms
      {4, 99},    // 100 ms: refresh 7 at 99.88 ms
      {49, 998},  // 1000 ms: refresh 70 at 998.77 ms
  };
  for (const Case& c : cases) {
    const int lo = colour_number(gif.at(c.frame, 0, 0));
    const int hi = colour_number(gif.at(c.frame, 1, 0));
    EXPECT_EQ(lo + 256 * hi, c.shown_ms) << "frame " << c.frame;
  }

  // The first frame is the whole screen; after it only the counting pixels change.
  EXPECT_EQ(gif.frames[0].width, 320);
  EXPECT_EQ(gif.frames[0].height, 200);
  for (size_t i = 1; i < gif.frames.size(); ++i) {
    const auto& f = gif.frames[i];
    EXPECT_EQ(f.left, 0);
    EXPECT_EQ(f.top, 0);
    // One pixel when only the low count moved, two when the high one moved with it.
    EXPECT_LE(f.width, 2);
    EXPECT_EQ(f.height, 1);
    EXPECT_FALSE(f.local_table) << "the DAC never changed, frame " << i;
  }
}

// Refreshes that show no change lengthen the frame instead of adding another: one second becomes a
// delay of 100, then half a second becomes 50.
TEST(GifWriter, AHeldPictureIsOneFrameWithTheLongerDelay) {
  Recorded run;
  const int code = run([] {
    show_red_f_on_blue();
    clock().wait(1000 * kMs);
    // Pixel (200, 100) turns red. It is the only change, so the second frame should encode a
    // rectangle of one pixel.
    vga::adapter().pixels()[320 * 100 + 200] = 1;
    clock().wait(500 * kMs);
  });
  ASSERT_EQ(code, 0);
  const Gif gif = read_gif(run.gif);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[0].delay, 100);
  EXPECT_EQ(gif.frames[1].delay, 50);
  expect_red_f_on_blue(gif, 0);
  EXPECT_EQ(gif.at(0, 200, 100), kBlack);
  EXPECT_EQ(gif.at(1, 200, 100), kRed);
  expect_red_f_on_blue(gif, 1);
  EXPECT_EQ(gif.frames[1].width, 1);
  EXPECT_EQ(gif.frames[1].height, 1);
}

TEST(GifWriter, AHoldLongerThanOneDelayCanSayIsCarriedOn) {
  Recorded run;
  // 700 s is 70000/100 s, more than a GIF delay's 65535.
  const int code = run([] {
    show_red_f_on_blue();
    clock().wait(700 * core::kSecond);
  });
  ASSERT_EQ(code, 0);
  const Gif gif = read_gif(run.gif);
  ASSERT_GE(gif.frames.size(), 2u);
  // The hold must keep its full length, but how it is divided among the frames is left open.
  EXPECT_EQ(gif.total_delay(), 70000);
  for (const auto& f : gif.frames) EXPECT_LE(f.delay, 65535);
  expect_red_f_on_blue(gif, gif.frames.size() - 1);
}

TEST(GifWriter, FramesAfterADacChangeCarryItsExactColours) {
  Recorded run;
  // A four-step fade of the F (red 63) and its box (blue 40); colour 3 never changes.
  const int code = run([] {
    draw_f(graphics());
    // Green 42 shows as (42 << 2) | (42 >> 4) = 168 + 2 = 170, the value expected outside the box
    // at each step.
    load(3, {0, 42, 0});
    for (int n = 1; n <= 4; ++n) {
      // Whole-number division gives red 15, 31, 47, 63 and blue 10, 20, 30, 40, the 6-bit values
      // behind the table of steps below.
      const auto red = static_cast<uint8_t>(n * 63 / 4);
      const auto blue = static_cast<uint8_t>(n * 40 / 4);
      load(1, {red, 0, 0, 0, 0, blue});
      clock().wait(100 * kMs);
    }
  });
  ASSERT_EQ(code, 0);
  const Gif gif = read_gif(run.gif);
  ASSERT_EQ(gif.frames.size(), 4u);
  // 6-bit v shows as (v << 2) | (v >> 4): 15 -> 60, 31 -> 125, 47 -> 190, 63 -> 255;
  // 10 -> 40, 20 -> 81, 30 -> 121, 40 -> 162.
  struct Step {
    uint8_t red, blue;
  };
  const Step steps[] = {{60, 40}, {125, 81}, {190, 121}, {255, 162}};
  const Rgb green{0, 170, 0};
  for (size_t n = 0; n < 4; ++n) {
    const Rgb f{steps[n].red, 0, 0}, box{0, 0, steps[n].blue};
    EXPECT_EQ(gif.at(n, 1, 1), f) << "step " << n + 1;
    EXPECT_EQ(gif.at(n, 2, 3), f) << "step " << n + 1;
    EXPECT_EQ(gif.at(n, 3, 3), box) << "step " << n + 1;
    EXPECT_EQ(gif.at(n, 9, 9), box) << "step " << n + 1;
    EXPECT_EQ(gif.at(n, 10, 0), green) << "step " << n + 1;
    EXPECT_EQ(gif.at(n, 319, 199), green) << "step " << n + 1;
    EXPECT_EQ(gif.frames[n].delay, 10);
    // The first frame uses the file's shared table. Each later one follows a palette change and
    // has to bring its own.
    EXPECT_EQ(gif.frames[n].local_table, n > 0) << "step " << n + 1;
  }
  // Only the box changed colour, so only the box is encoded again.
  for (size_t n = 1; n < 4; ++n) {
    EXPECT_EQ(gif.frames[n].left, 0);
    EXPECT_EQ(gif.frames[n].top, 0);
    EXPECT_EQ(gif.frames[n].width, 10);
    EXPECT_EQ(gif.frames[n].height, 10);
  }
}

// Five stretches of 100 ms: text, F, text, F, text. The outer two are dropped and the middle one
// is kept as black, leaving three frames and 30 hundredths.
TEST(GifWriter, TextModeBetweenGraphicsIsBlackAndBeforeOrAfterIsLeftOut) {
  Recorded run;
  const int code = run([] {
    clock().wait(100 * kMs);
    show_red_f_on_blue();
    clock().wait(100 * kMs);
    vga::adapter().set_text_mode();
    clock().wait(100 * kMs);
    show_red_f_on_blue();
    // Makes the second F differ from the first at one pixel, so the last frame cannot pass by
    // being a copy of frame 0.
    vga::adapter().pixels()[0] = 1;
    clock().wait(100 * kMs);
    vga::adapter().set_text_mode();
    clock().wait(100 * kMs);
  });
  ASSERT_EQ(code, 0);
  const Gif gif = read_gif(run.gif);
  ASSERT_EQ(gif.frames.size(), 3u);
  EXPECT_EQ(gif.total_delay(), 30);
  expect_red_f_on_blue(gif, 0);
  EXPECT_EQ(gif.at(0, 0, 0), kBlue);
  // Samples the screen in steps of 3 and 7, and stops at the first pixel that is not black.
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 320; x += 3) ASSERT_EQ(gif.at(1, x, y), kBlack) << x << "," << y;
  expect_red_f_on_blue(gif, 2);
  EXPECT_EQ(gif.at(2, 0, 0), kRed);
}

// However the body ends, the GIF must be complete, the run must return the right code, and the
// last frame must match the screenshot.
TEST(GifWriter, EveryEndOfARunLeavesACompleteGifEndingOnTheFinalScreenshot) {
  struct Ending {
    // Only labels the case in failure messages.
    const char* name;
    std::function<void()> end;
    // What run_with should return, with the recording adding no error of its own.
    int code;
  };
  const Ending endings[] = {
      {"graphics closed",
       [] {
         clock().wait(100 * kMs);
         vga::adapter().set_text_mode();
       },
       0},
      {"graphics left on", [] {}, 0},
      {"run-time error", [] { core::end_program(100); }, 100},
      {"graphics error", [] { core::end_program(1); }, 1},
      {"internal fault", [] { throw std::runtime_error("fault"); }, core::kExitInternal},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    Recorded run;
    run.settings.screenshot = run.dir.path() / "shot.png";
    testkit::CapturedConsole console;
    const int code = run([&] {
      show_red_f_on_blue();
      clock().wait(50 * kMs);
      // Pixel (300, 150) changes after the wait, so only the recording's closing step can catch
      // it; the last frame has it and the one before does not.
      vga::adapter().pixels()[320 * 150 + 300] = 1;  // never reached a refresh but the last
      e.end();
    });
    EXPECT_EQ(code, e.code);
    // Exactly two files, so nothing temporary may be left behind.
    EXPECT_EQ(run.files(), (std::vector<std::string>{"run.gif", "shot.png"}));
    const Gif gif = read_gif(run.gif);
    ASSERT_TRUE(gif.valid);
    ASSERT_GE(gif.frames.size(), 2u);
    const size_t last = gif.frames.size() - 1;
    EXPECT_EQ(gif.at(last - 1, 300, 150), kBlack);
    EXPECT_EQ(gif.at(last, 300, 150), kRed);
    expect_red_f_on_blue(gif, last);

    const testkit::Png png = testkit::read_png(*run.settings.screenshot);
    ASSERT_EQ(png.width, gif.width);
    ASSERT_EQ(png.height, gif.height);
    // Counts mismatches so that a bad picture gives one failure with a number, not thousands of
    // messages.
    size_t differing = 0;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x)
        if (png.palette[png.at(x, y)] != gif.at(last, x, y)) ++differing;
    EXPECT_EQ(differing, 0u);
  }
}

// A GIF has one screen size, so recording stops at the switch. The 100 ms shown before it are kept
// as one frame of delay 10, and the run reports failure although its body finished.
TEST(GifWriter, AModeOfAnotherSizeEndsTheGifAtTheChangeAndSaysSo) {
  Recorded run;
  testkit::CapturedConsole console;
  const int code = run([] {
    show_red_f_on_blue();
    clock().wait(100 * kMs);
    graphics(vga::ModeId::vga_640x480x16);
    clock().wait(100 * kMs);
  });
  EXPECT_EQ(code, core::kExitOutputFailed);
  EXPECT_NE(console.err().find("changed from 320 x 200 to 640 x 480"), std::string::npos)
      << console.err();
  const Gif gif = read_gif(run.gif);
  ASSERT_TRUE(gif.valid);
  EXPECT_EQ(gif.width, 320);
  ASSERT_EQ(gif.frames.size(), 1u);
  EXPECT_EQ(gif.frames[0].delay, 10);
  expect_red_f_on_blue(gif, 0);
}

// The body itself succeeds in both cases; it is the recording that turns the run into a failure,
// with a message naming the reason.
TEST(GifWriter, ARecordingThatCannotBeMadeIsAFailedRunThatSaysWhy) {
  struct Case {
    const char* name;
    // Where to record, below the run's directory. The directory "gone" is not created, so that
    // file cannot be opened.
    std::filesystem::path relative;
    std::function<void()> body;
    const char* says;
  };
  const Case cases[] = {
      {"no such directory", "gone/run.gif", show_red_f_on_blue, "cannot write"},
      {"no graphics shown", "run.gif", [] { clock().wait(100 * kMs); }, "never showed graphics"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded run;
    run.settings.record = run.dir.path() / c.relative;
    testkit::CapturedConsole console;
    EXPECT_EQ(run(c.body), core::kExitOutputFailed);
    EXPECT_NE(console.err().find(std::string("vgademo: ")), std::string::npos);
    EXPECT_NE(console.err().find(c.says), std::string::npos) << console.err();
    // A failed recording leaves nothing behind, not even an empty or partial file.
    EXPECT_TRUE(run.files().empty());
  }
}

}  // namespace
