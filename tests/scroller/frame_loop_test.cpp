// The real frame loop run headless, frame by frame, with the bundled font and text: the
// state after given frames, the palettes each frame loads, where the strips go.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "platform/core/core.h"
#include "platform/vga/vga.h"
#include "scroller/scroller.h"
#include "tests/scroller/scroller_fixture.h"

using namespace scroller;

namespace {

using scroller_test::Recorder;
using Call = Recorder::Call;

// Six-bit levels of the sixteen bar rows, the same read from either end. Red bars use them for red
// alone; yellow bars repeat them in green.
constexpr std::array<uint8_t, 16> kRed = {63, 56, 49, 42, 36, 29, 22, 8,
                                          8,  22, 29, 36, 42, 49, 56, 63};
constexpr std::array<uint8_t, 8> kGrey = {10, 20, 30, 50, 50, 30, 20, 10};
// First row of the eight-row band, by (frame - 1) % 16. It swings from 0 down to 8 and back; 8 is
// the furthest it can start and still end on row 15.
constexpr std::array<int, 16> kBandStart = {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1};

const RgbTriple kYellow{63, 63, 0}, kBlack{0, 0, 0}, kGreyText{32, 32, 32};

enum class Bars { red, yellow };
enum class Band { grey, blue };

// What the program's globals must hold once DrawFrame has returned for the given frame. A row
// therefore includes the effect of command codes met during that frame, while the palette loaded
// in it is still the earlier one.
struct After {
  int frame;
  // Columns fed per frame; 0 for as long as the text stands still.
  int speed;
  bool paused;
  // Counts down from 99 in the frame that starts a pause to -1 a hundred frames later. The frame
  // after that restores the speed but feeds nothing, so 273 pauses, 374 resumes and 375 feeds the
  // first column.
  int pauseFrames;
  // Top row of the second, standing copy of the strip: 0, 48 or 183.
  int copyY;
  RgbTriple text;
  Bars bars;
  Band band;
  // Where the feed will go on: a text position counted from 1, and the next column, 0 to 15, of
  // the glyph there.
  int pos, column;
};

// The state after each of these frames.
const std::vector<After> kTable = {
    {1, 1, false, -2, 0, kYellow, Bars::red, Band::grey, 3, 1},
    {272, 1, false, -2, 0, kYellow, Bars::red, Band::grey, 20, 0},
    {273, 0, true, 99, 48, kYellow, Bars::red, Band::grey, 22, 0},  // 171, 133
    {274, 0, true, 98, 48, kYellow, Bars::red, Band::grey, 22, 0},
    {373, 0, true, -1, 48, kYellow, Bars::red, Band::grey, 22, 0},
    {374, 1, false, -1, 48, kYellow, Bars::red, Band::grey, 22, 0},  // the pause ends
    {375, 1, false, -1, 48, kYellow, Bars::red, Band::grey, 22, 1},
    {390, 1, false, -1, 48, kYellow, Bars::red, Band::grey, 23, 0},
    {391, 4, false, -1, 48, kYellow, Bars::red, Band::grey, 24, 4},  // 130
    {406, 4, false, -1, 48, kYellow, Bars::red, Band::grey, 28, 0},
    {407, 1, false, -1, 48, kYellow, Bars::red, Band::grey, 30, 1},  // 140, 128
    {1046, 1, false, -1, 48, kYellow, Bars::red, Band::grey, 70, 0},
    {1047, 2, false, -1, 48, kYellow, Bars::red, Band::grey, 71, 2},  // 129
    {1462, 2, false, -1, 48, kYellow, Bars::red, Band::grey, 123, 0},
    {1463, 2, false, -1, 48, kBlack, Bars::yellow, Band::grey, 125, 2},  // 160, 142
    {1734, 2, false, -1, 48, kBlack, Bars::yellow, Band::grey, 159, 0},
    {1735, 2, false, -1, 183, kGreyText, Bars::red, Band::blue, 163, 2},  // 172, 161, 150, 143
    {2014, 2, false, -1, 183, kGreyText, Bars::red, Band::blue, 198, 0},
    {2015, 16, false, -1, 183, kGreyText, Bars::red, Band::blue, 200, 0},  // 132
    {2037, 16, false, -1, 183, kGreyText, Bars::red, Band::blue, 222, 0},
    {2038, 0, true, 99, 183, kGreyText, Bars::red, Band::blue, 223, 0},  // 133
    {2138, 0, true, -1, 183, kGreyText, Bars::red, Band::blue, 223, 0},
    {2139, 1, false, -1, 183, kGreyText, Bars::red, Band::blue, 223, 0},  // the pause ends
    {2140, 1, false, -1, 183, kGreyText, Bars::red, Band::blue, 223, 1},
    {2155, 1, false, -1, 183, kGreyText, Bars::red, Band::blue, 224, 0},
    {2156, 2, false, -1, 183, kGreyText, Bars::red, Band::blue, 225, 2},  // 129
    {2187, 2, false, -1, 183, kGreyText, Bars::red, Band::blue, 1, 0},    // the text again
    {2188, 1, false, -1, 183, kGreyText, Bars::red, Band::blue, 3, 1},    // 128, 161
    {2311, 1, false, -1, 183, kGreyText, Bars::red, Band::blue, 10, 12},
};

// Glyph columns passed from (pos0, col0) to (pos1, col1), stepping over command codes.
int columns_between(int pos, int column, int pos1, int column1) {
  // Walks the text as the feed does and counts only glyph columns. From (1, 0) to (3, 1) it steps
  // over the commands at 1 and 2, then takes one column of the space at 3, so the result is 1.
  // Equal ends give 0, as in a paused frame. The end must be a place the walk can reach, or the
  // loop does not stop.
  int fed = 0;
  while (pos != pos1 || column != column1) {
    if (ScrollText.at(pos) < 128) {
      ++fed;
      if (++column < 16) continue;
      column = 0;
    }
    // Past the last code the text starts again at position 1; position 0 is not part of it.
    pos = pos == TextLength ? 1 : pos + 1;
  }
  return fed;
}

class FrameLoop : public scroller_test::Scroller {};

// Runs the whole show once, comparing the full state at the tabled frames and the frame counter
// and strip height at every frame.
TEST_F(FrameLoop, StateAfterGivenFramesAndColumnsFedInAll) {
  start_up_with_bundled_font();
  std::map<int, After> table;
  for (const After& a : kTable) table[a.frame] = a;
  int fed = 0, frames = 0;
  while (FrameNo <= FrameCount) {
    // Taken before the call, because DrawFrame moves all three on.
    const int frame = FrameNo, pos = TextPos, column = GlyphColumn;
    DrawFrame();
    ++frames;
    fed += columns_between(pos, column, TextPos, GlyphColumn);
    // The loop ends only because DrawFrame advances FrameNo, so a counter that stuck has to stop
    // the test here.
    ASSERT_EQ(FrameNo, frame + 1);
    ASSERT_EQ(StripY, WaveTable.at((frame - 1) % 100)) << "frame " << frame;

    const auto row = table.find(frame);
    if (row == table.end()) continue;
    const After& want = row->second;
    SCOPED_TRACE(testing::Message() << "after frame " << frame);
    EXPECT_EQ(ScrollSpeed, want.speed);
    EXPECT_EQ(Paused, want.paused);
    EXPECT_EQ(PauseFrames, want.pauseFrames);
    EXPECT_EQ(CopyY, want.copyY);
    EXPECT_EQ(DacPalette.at(17), want.text);
    EXPECT_EQ(TextPos, want.pos);
    EXPECT_EQ(GlyphColumn, want.column);
    for (int i = 0; i < 16; ++i) {
      // Yellow is equal red and green, so the green level follows the red one; red bars have none.
      const uint8_t green = want.bars == Bars::yellow ? kRed[i] : 0;
      EXPECT_EQ(BackPalette.at(i), (RgbTriple{kRed[i], green, 0})) << "bar " << i;
    }
    // Rotated once a frame: entry j holds what was built at j + frame.
    for (int j = 0; j < 8; ++j) {
      // After frame 1 entry 0 holds kGrey[1], which is 20, and after frame 8 the band is back as
      // built. A change to blue keeps the phase, so one formula serves both colours.
      const uint8_t g = kGrey[(j + frame) % 8];
      const RgbTriple band = want.band == Band::blue ? RgbTriple{0, 0, g} : RgbTriple{g, g, g};
      EXPECT_EQ(BarPalette.at(j), band) << "band " << j;
    }
  }
  EXPECT_EQ(frames, 2311);
  // The sum of the stretches between speed changes: 272 + 16 + 64 + 640 + 1936 + 368 + 16 + 64 +
  // 124 = 3500. The 1936, for example, are frames 1047 to 2014 at two columns each.
  EXPECT_EQ(fed, 3500);
}

TEST_F(FrameLoop, WaveTable) {
  start_up_with_bundled_font();
  struct Entry {
    int index, y;
  };
  // The samples lie on 100 + 33 sin(2 pi i / 100), rounded: entry 10 is 119.4 and gives 119, entry
  // 60 is 80.6 and gives 81.
  for (const Entry e : {Entry{0, 100}, Entry{1, 102}, Entry{10, 119}, Entry{25, 133},
                        Entry{50, 100}, Entry{60, 81}, Entry{75, 67}, Entry{99, 98}})
    EXPECT_EQ(WaveTable.at(e.index), e.y) << "entry " << e.index;
  for (int i = 0; i < 100; ++i) {
    EXPECT_GE(WaveTable.at(i), 67);
    EXPECT_LE(WaveTable.at(i), 133);
    // Frame 1 blanks two rows above and two below the strip, which is enough for a step of two but
    // not of three. The modulo includes the step from entry 99 back to entry 0, from 98 to 100.
    EXPECT_LE(std::abs(WaveTable.at(i) - WaveTable.at((i + 1) % 100)), 2) << "entry " << i;
  }
}

// The bars are already in video memory after start-up, but registers 1 to 16 are still black, so
// nothing shows until frame 1 loads its palette.
TEST_F(FrameLoop, StartUpPaletteAndFirstStrip) {
  start_up_with_bundled_font();
  const auto& dac = platform::vga::adapter().dac();
  for (int i = 0; i < 256; ++i) {
    const platform::vga::Rgb6 want =
        i == 17 ? platform::vga::Rgb6{63, 63, 0} : platform::vga::Rgb6{0, 0, 0};
    EXPECT_EQ(dac[i], want) << "register " << i;
  }
  // Every 53rd column is enough here, since each row of the strip is one colour across the screen.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; x += 53) ASSERT_EQ(pixel(x, y), y < 16 ? y + 1 : 0) << x << ", " << y;
}

// Pins the exact order of calls. The capture starts at x 1 and is put back at x 0, which moves the
// picture one column left and leaves x 319 for the feed.
TEST_F(FrameLoop, FrameOnePicksTheStripUpAtZeroAndPutsItAtHundredAndAtZero) {
  start_up_with_bundled_font();
  record();
  DrawFrame();
  // The lines frame the strip's new place: it covers rows 100 to 115, so 98, 99, 116 and 117 are
  // blanked before it is put.
  const std::vector<Call> want_start = {
      {Recorder::kSetColor, 0, 0, 0, 0},   {Recorder::kGetImage, 1, 0, 319, 15},
      {Recorder::kLine, 0, 98, 320, 98},   {Recorder::kLine, 0, 99, 320, 99},
      {Recorder::kLine, 0, 117, 320, 117}, {Recorder::kLine, 0, 116, 320, 116},
      {Recorder::kPutImage, 0, 100, 0, 0}, {Recorder::kPutImage, 0, 0, 0, 0},
  };
  // The comparison below takes eight elements from the start, so a shorter list has to stop the
  // test first.
  ASSERT_GE(recorder.calls.size(), want_start.size());
  EXPECT_EQ(std::vector<Call>(recorder.calls.begin(), recorder.calls.begin() + 8), want_start);
  // Then the first column of the space at x 319.
  EXPECT_EQ(recorder.calls.size(), 8u + 16u);
  for (int y = 0; y < 200; ++y) {
    const bool strip = y >= 100 && y < 116, copy = y < 16;
    for (int x = 0; x < 320; ++x) {
      // The fed column belongs to a space, which has no ink, so x 319 shows the plain bar colours
      // like the rest of the row.
      const int want = strip ? y - 100 + 1 : copy ? y + 1 : 0;
      ASSERT_EQ(pixel(x, y), want) << x << ", " << y;
    }
  }
}

TEST_F(FrameLoop, MovingStripAndEraseLinesStayInTheirBandAndOffTheCopyStrip) {
  start_up_with_bundled_font();
  record();
  // True when the rows lie wholly inside one of the three places of the copy strip: 0 to 15, 48 to
  // 63 or 183 to 198.
  auto copy_place = [](int y0, int y1) {
    for (const int c : {0, 48, 183})
      if (y0 >= c && y1 <= c + 15) return true;
    return false;
  };
  // The strip's top runs from 67 to 133. Two erased rows above give 65; fifteen more strip rows
  // and two erased rows below give 150. No copy place overlaps this range, so a call can be
  // assigned by its rows alone.
  auto moving_band = [](int y0, int y1) { return y0 >= 65 && y1 <= 150; };
  int moving_calls = 0;
  while (FrameNo <= FrameCount) {
    // Keeps the list to one frame, so a failure names the frame that made the call.
    recorder.calls.clear();
    const int frame = FrameNo;
    DrawFrame();
    for (const Call& c : recorder.calls) {
      int y0 = 0, y1 = 0;
      switch (c.kind) {
        case Recorder::kPixel:
          y0 = y1 = c.b;
          break;
        case Recorder::kLine:
          // A line may be given with either end first.
          y0 = std::min(c.b, c.d), y1 = std::max(c.b, c.d);
          break;
        case Recorder::kGetImage:
          y0 = c.b, y1 = c.d;
          break;
        case Recorder::kPutImage:
          // A put names only its top row; the strip is sixteen rows high.
          y0 = c.b, y1 = c.b + 15;
          break;
        case Recorder::kSetColor:
          // Sets no pixels, so there is no row to check; this goes on to the next recorded call.
          continue;
      }
      if (moving_band(y0, y1)) {
        ++moving_calls;
        continue;
      }
      // Everything else is the copy strip: its put, its capture and repaint on a move,
      // and frame 1's capture of the first bars.
      ASSERT_TRUE(copy_place(y0, y1)) << "frame " << frame << ": " << testing::PrintToString(c);
      // Glyph columns are drawn into the moving strip only; the copy gets them by being put from
      // the captured image.
      ASSERT_NE(c.kind, Recorder::kPixel) << "frame " << frame;
    }
  }
  // Guards against a run that passes because it drew next to nothing. Frame 1 alone has 21 such
  // calls: four lines, one put and sixteen pixels.
  EXPECT_GT(moving_calls, 2311 * 6);
}

// What the DAC held at each load.
struct DacLoads : platform::vga::DacListener {
  std::vector<platform::vga::Dac> dacs;
  // Stores a copy of the whole DAC, since later loads change the adapter's own.
  void after_dac_load(int, int) override { dacs.push_back(platform::vga::adapter().dac()); }
};

TEST_F(FrameLoop, EachFrameLoadsTheBarsWithTheBandSwingingAndCycling) {
  start_up_with_bundled_font();
  DacLoads loads;
  // Added after start-up, so its load is not recorded and dacs[n - 1] belongs to frame n.
  platform::vga::adapter().add_dac_listener(&loads);
  while (FrameNo <= FrameCount) DrawFrame();
  // The listener is a local object, so it is taken off before the assertion below can leave the
  // test.
  platform::vga::adapter().remove_dac_listener(&loads);
  ASSERT_EQ(loads.dacs.size(), 2311u);

  struct Look {
    int first, last;  // frames
    Bars bars;
    Band band;
    platform::vga::Rgb6 text;
  };
  // A frame loads its palette before the feed meets new commands. The table has yellow bars after
  // frame 1463, yet the first load that shows them is that of frame 1464; likewise blue is set in
  // 1735 and loaded in 1736.
  for (const Look look : {Look{1, 273, Bars::red, Band::grey, {63, 63, 0}},
                          Look{1464, 1735, Bars::yellow, Band::grey, {0, 0, 0}},
                          Look{1736, 2311, Bars::red, Band::blue, {32, 32, 32}}}) {
    for (int n = look.first; n <= look.last; ++n) {
      SCOPED_TRACE(testing::Message() << "frame " << n);
      const auto& dac = loads.dacs[n - 1];
      // In frame 10 the band starts at row 7, and that row takes kGrey[9 % 8], which is 20.
      const int t = kBandStart[(n - 1) % 16];
      for (int row = 0; row < 16; ++row) {
        platform::vga::Rgb6 want{kRed[row], uint8_t(look.bars == Bars::yellow ? kRed[row] : 0), 0};
        if (row >= t && row < t + 8) {
          // Frame 1 shows the band as built, frame 2 rotated once.
          const uint8_t g = kGrey[(row - t + n - 1) % 8];
          want =
              look.band == Band::grey ? platform::vga::Rgb6{g, g, g} : platform::vga::Rgb6{0, 0, g};
        }
        // Row 0 is in register 1: register 0 stays the black background and 17 is the text colour.
        ASSERT_EQ(dac[row + 1], want) << "row " << row;
      }
      ASSERT_EQ(dac[17], look.text);
      ASSERT_EQ(dac[0], (platform::vga::Rgb6{0, 0, 0}));
      for (int i = 18; i < 256; ++i) ASSERT_EQ(dac[i], (platform::vga::Rgb6{0, 0, 0})) << i;
    }
  }
}

// The whole main line in this process: the frames, then the last picture for 3000 ms.
struct MainLineWatch : platform::vga::DacListener, platform::vga::ModeListener {
  int loads = 0;
  // Every mode change overwrites closed, so after the run it holds the time of the last one, the
  // return to text mode.
  platform::core::Nanos last_load = 0, closed = -1;
  void after_dac_load(int, int) override {
    ++loads;
    last_load = platform::core::clock().now();
  }
  void before_mode_change() override { closed = platform::core::clock().now(); }
};

TEST_F(FrameLoop, MainLineDrawsAllFramesHoldsThreeSecondsAndEndsInTextMode) {
  drive.copy_from_disk("Chars.bin");
  MainLineWatch watch;
  const int code = platform::run_with(testkit::headless_settings(drive.path()), "scroller", [&] {
    platform::vga::adapter().add_dac_listener(&watch);
    platform::vga::adapter().add_mode_listener(&watch);
    VideoSupportStartUp();
    ScrollerMain();
  });
  // The watch is a local object and must not stay registered once the test ends.
  platform::vga::adapter().remove_dac_listener(&watch);
  platform::vga::adapter().remove_mode_listener(&watch);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(console.err(), "");
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(watch.loads, 1 + 2311);  // start-up, then one a frame
  // One past the last frame, because the counter is advanced at the end of the last one too.
  EXPECT_EQ(FrameNo, 2312);
  // Both times come from the platform's clock, so the hold is measured in the time the program
  // itself sees.
  EXPECT_GE(watch.closed - watch.last_load, 3 * platform::core::kSecond);
  // The rest of the last frame lies between: far less than a tenth of a second.
  EXPECT_LT(watch.closed - watch.last_load, 3 * platform::core::kSecond + 100'000'000);
  EXPECT_FALSE(platform::vga::adapter().graphics());
}

}  // namespace
