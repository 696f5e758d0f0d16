// The column feed called on its own after the program's start-up: which pixels it draws,
// in which order and colour, and what the commands do to the feed.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/core.h"
#include "scroller/scroller.h"
#include "tests/scroller/scroller_fixture.h"

using namespace scroller;

namespace {

using scroller_test::chr;
using scroller_test::glyph_colour;
using scroller_test::Recorder;
using scroller_test::test_font;
using Call = Recorder::Call;

class Feed : public scroller_test::Scroller {
 protected:
  // The feed standing at the start of `codes`, `speed` columns a frame, strip at y 90.
  void ready(const scroller_test::FontFile& font, const std::string& codes, uint8_t speed) {
    start_up(font.bytes());
    use_text(codes);
    ScrollSpeed = speed;
    StripY = 90;
    record();
  }
  // The 16 pixels of column `column` of glyph `code`, drawn at x.
  static std::vector<Call> column_calls(const scroller_test::FontFile& font, int code, int column,
                                        int x) {
    std::vector<Call> calls;
    for (int r = 0; r < 16; ++r)
      calls.push_back({Recorder::kPixel, x, 90 + r, glyph_colour(font, code, r, column), 0});
    return calls;
  }
  static void append(std::vector<Call>& to, const std::vector<Call>& more) {
    to.insert(to.end(), more.begin(), more.end());
  }
};

struct BitCase {
  int row, byte;
  uint8_t value;
  int column;  // the one column it sets
};

TEST_F(Feed, LeastSignificantBitIsTheLeftmostColumnOfEachByte) {
  for (const BitCase c :
       {BitCase{3, 0, 1, 0}, BitCase{5, 1, 128, 15}, BitCase{9, 0, 128, 7}, BitCase{12, 1, 1, 8}}) {
    SCOPED_TRACE(testing::Message()
                 << "row " << c.row << " byte " << c.byte << " value " << int(c.value));
    scroller_test::FontFile font;
    font.set_byte('B', c.row, c.byte, c.value);
    // At 16 a frame the whole glyph enters at once, column 0 at x 304.
    ready(font, "B", 16);
    FeedColumns();
    for (int x = 304; x < 320; ++x)
      for (int r = 0; r < 16; ++r) {
        const int want = (x == 304 + c.column && r == c.row) ? 17 : r + 1;
        ASSERT_EQ(pixel(x, 90 + r), want) << "x " << x << ", row " << r;
      }
    EXPECT_EQ(TextPos, 1);  // the one character done, the text starts again
    EXPECT_EQ(GlyphColumn, 0);
  }
}

TEST_F(Feed, SpeedFourDrawsFourColumnsLeftToRightInGlyphOrder) {
  const auto font = test_font();
  ready(font, "AA", 4);
  GlyphColumn = 4;  // mid-glyph
  FeedColumns();
  std::vector<Call> want;
  for (int i = 0; i < 4; ++i) append(want, column_calls(font, 'A', 4 + i, 316 + i));
  EXPECT_EQ(recorder.calls, want);
  EXPECT_EQ(TextPos, 1);
  EXPECT_EQ(GlyphColumn, 8);
}

TEST_F(Feed, SlowingFromFourToOneFillsTheGapWithTheSpaceGlyphThenDrawsOneColumn) {
  const auto font = test_font();
  ready(font, chr(128) + "A", 4);
  FeedColumns();
  std::vector<Call> want;
  for (int x = 316; x < 320; ++x) append(want, column_calls(font, ' ', 0, x));
  append(want, column_calls(font, 'A', 0, 319));
  EXPECT_EQ(recorder.calls, want);
  EXPECT_EQ(ScrollSpeed, 1);
  EXPECT_EQ(TextPos, 2);
  EXPECT_EQ(GlyphColumn, 1);
  // The fill's space column survives left of the new column: its ink at rows 0, 1, 15.
  EXPECT_EQ(pixel(318, 90), 17);
  EXPECT_EQ(pixel(318, 91), 17);
  EXPECT_EQ(pixel(318, 92), 3);
  EXPECT_EQ(pixel(318, 105), 17);
}

TEST_F(Feed, SpeedingUpFillsTheOldGapThenDrawsOverIt) {
  const auto font = test_font();
  ready(font, chr(129) + "A", 1);
  FeedColumns();
  std::vector<Call> want = column_calls(font, ' ', 0, 319);
  append(want, column_calls(font, 'A', 0, 318));
  append(want, column_calls(font, 'A', 1, 319));
  EXPECT_EQ(recorder.calls, want);
}

TEST_F(Feed, APauseDrawsOnlyTheFillAndThenNothingWhileItRuns) {
  const auto font = test_font();
  ready(font, chr(133) + "A", 2);
  FeedColumns();
  std::vector<Call> want = column_calls(font, ' ', 0, 318);
  append(want, column_calls(font, ' ', 0, 319));
  EXPECT_EQ(recorder.calls, want);
  EXPECT_TRUE(Paused);
  EXPECT_EQ(PauseFrames, 100);
  EXPECT_EQ(ScrollSpeed, 0);
  EXPECT_EQ(TextPos, 2);

  recorder.calls.clear();
  for (int i = 0; i < 5; ++i) FeedColumns();
  EXPECT_EQ(recorder.calls, std::vector<Call>{});
  EXPECT_EQ(TextPos, 2);
  EXPECT_EQ(GlyphColumn, 0);
}

TEST_F(Feed, APauseDuringAPauseChangesNothing) {
  const auto font = test_font();
  ready(font, chr(133) + chr(133) + "A", 1);
  FeedColumns();
  EXPECT_TRUE(Paused);
  EXPECT_EQ(PauseFrames, 100);
  EXPECT_EQ(TextPos, 3);
  EXPECT_EQ(recorder.pixels(), column_calls(font, ' ', 0, 319));
}

// Each colour command and the palette it changes, obeyed on their own.
TEST_F(Feed, ColourCommandsChangeOnlyThePaletteTheyName) {
  struct Case {
    int code;
    RgbTriple text;
    bool yellowBars, blueBand;
  };
  // The text starts in a colour no command sets, so 140 (yellow, the start-up colour)
  // shows too.
  const RgbTriple before{5, 6, 7};
  for (const Case c : {Case{140, {63, 63, 0}, false, false}, Case{141, {0, 63, 0}, false, false},
                       Case{142, {0, 0, 0}, false, false}, Case{143, {32, 32, 32}, false, false},
                       Case{144, {32, 0, 0}, false, false}, Case{150, before, false, true},
                       Case{160, before, true, false}, Case{161, before, false, false},
                       // Codes beside the ones that mean something do nothing.
                       Case{134, before, false, false}, Case{139, before, false, false},
                       Case{145, before, false, false}, Case{149, before, false, false},
                       Case{151, before, false, false}, Case{159, before, false, false},
                       Case{162, before, false, false}, Case{169, before, false, false},
                       Case{173, before, false, false}, Case{255, before, false, false}}) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    ready(test_font(), chr(c.code) + "A", 1);
    DacPalette.at(17) = before;
    BackPalette.at(4).Green = 7;  // 161 clears it, 160 sets it to red
    const PaletteTable back = BackPalette, bar = BarPalette;
    FeedColumns();
    ASSERT_EQ(TextPos, 2);
    EXPECT_EQ(DacPalette.at(17), c.text);
    for (int i = 0; i < 16; ++i) {
      const uint8_t green = c.code == 161 ? 0 : c.yellowBars ? back.at(i).Red : back.at(i).Green;
      EXPECT_EQ(BackPalette.at(i), (RgbTriple{back.at(i).Red, green, 0})) << "bar " << i;
    }
    for (int i = 0; i < 8; ++i) {
      const RgbTriple b = bar.at(i);
      EXPECT_EQ(BarPalette.at(i), (c.blueBand ? RgbTriple{0, 0, b.Blue} : b)) << "band " << i;
    }
    EXPECT_EQ(ScrollSpeed, 1);
    EXPECT_FALSE(Paused);
    EXPECT_EQ(CopyY, 0);
  }
}

struct SpeedCase {
  int code, from, speed;  // from: the speed before, never the one the code sets
};

TEST_F(Feed, SpeedCommands) {
  for (const SpeedCase c : {SpeedCase{128, 8, 1}, SpeedCase{129, 8, 2}, SpeedCase{130, 8, 4},
                            SpeedCase{131, 4, 8}, SpeedCase{132, 8, 16}}) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    const auto font = test_font();
    ready(font, chr(c.code) + "AA", uint8_t(c.from));
    FeedColumns();
    EXPECT_EQ(ScrollSpeed, c.speed);
    EXPECT_FALSE(Paused);
    // The new speed's columns end at x 319.
    const std::vector<Call> pixels = recorder.pixels();
    ASSERT_GE(pixels.size(), 16u * c.speed);
    EXPECT_EQ(std::vector<Call>(pixels.end() - 16, pixels.end()),
              column_calls(font, 'A', c.speed - 1, 319));
    EXPECT_EQ(GlyphColumn, c.speed % 16);
  }
}

TEST_F(Feed, MovingTheCopyStripTakesItsContentShiftedAndRepaintsTheOldPlace) {
  struct Case {
    int code, from, to;
  };
  for (const Case c : {Case{170, 48, 0}, Case{171, 0, 48}, Case{172, 48, 183}}) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    ready(test_font(), chr(c.code) + "A", 2);
    CopyY = c.from;
    // The old place in colours 30..45 by row, with marks at x 2 and x 319 of row 5.
    for (int r = 0; r < 16; ++r) {
      platform::graph::SetColor(30 + r);
      platform::graph::Line(0, c.from + r, 319, c.from + r);
    }
    platform::graph::PutPixel(2, c.from + 5, 77);
    platform::graph::PutPixel(319, c.from + 5, 78);
    recorder.calls.clear();
    FeedColumns();
    EXPECT_EQ(CopyY, c.to);
    EXPECT_EQ(recorder.calls.front(), (Call{Recorder::kGetImage, 2, c.from, 319, c.from + 15}));
    // The old place black; the new one its content two columns further left, and the
    // bars in the two columns it leaves.
    for (int r = 0; r < 16; ++r) {
      EXPECT_EQ(pixel(160, c.from + r), 0) << "row " << r;
      EXPECT_EQ(pixel(160, c.to + r), 30 + r) << "row " << r;
      EXPECT_EQ(pixel(318, c.to + r), r + 1) << "row " << r;
      EXPECT_EQ(pixel(319, c.to + r), r + 1) << "row " << r;
    }
    EXPECT_EQ(pixel(0, c.to + 5), 77);
    EXPECT_EQ(pixel(317, c.to + 5), 78);
    EXPECT_EQ(platform::graph::GetColor(), 16);
  }
}

TEST_F(Feed, ASpeedCommandRightAfterAPauseHoldsWhileThePauseRuns) {
  const auto font = test_font();
  start_up(font.bytes());
  use_text(chr(133) + chr(130) + "AB");
  record();
  // The real frame loop: frame 1 meets the pause, then the speed command.
  DrawFrame();
  EXPECT_TRUE(Paused);
  EXPECT_EQ(ScrollSpeed, 4);
  std::vector<Call> want = column_calls(font, ' ', 0, 319);  // the fill of speed 1
  for (int i = 0; i < 4; ++i) append(want, column_calls(font, 'A', i, 316 + i));
  for (Call& c : want) c.b += 100 - 90;  // the strip is at WaveTable[0] = 100
  EXPECT_EQ(recorder.pixels(), want);
  EXPECT_EQ(GlyphColumn, 4);

  // Frames 2 to 102: shifted by 4 each, nothing fed; the pause ends in frame 102.
  for (int frame = 2; frame <= 102; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    recorder.calls.clear();
    EXPECT_TRUE(Paused);
    const int before = StripY;
    DrawFrame();
    EXPECT_EQ(recorder.pixels(), std::vector<Call>{});
    const auto capture = std::find_if(recorder.calls.begin(), recorder.calls.end(),
                                      [](const Call& c) { return c.kind == Recorder::kGetImage; });
    ASSERT_NE(capture, recorder.calls.end());
    EXPECT_EQ(*capture, (Call{Recorder::kGetImage, 4, before, 319, before + 15}));
    EXPECT_EQ(ScrollSpeed, frame == 102 ? 1 : 4);
    EXPECT_EQ(Paused, frame != 102);
  }
  EXPECT_EQ(GlyphColumn, 4);
  recorder.calls.clear();
  DrawFrame();
  EXPECT_EQ(recorder.pixels().size(), 16u);
  EXPECT_EQ(GlyphColumn, 5);
}

TEST_F(Feed, ATextEndingInACommandStartsAgainOnTheCommandPath) {
  const auto font = test_font();
  ready(font, "A" + chr(129), 16);
  FeedColumns();  // all of 'A'
  EXPECT_EQ(TextPos, 2);
  recorder.calls.clear();
  FeedColumns();  // the command, then 'A' again at its speed
  EXPECT_EQ(ScrollSpeed, 2);
  EXPECT_EQ(TextPos, 1);
  EXPECT_EQ(GlyphColumn, 2);
  std::vector<Call> want;
  for (int x = 304; x < 320; ++x) append(want, column_calls(font, ' ', 0, x));  // the fill of 16
  append(want, column_calls(font, 'A', 0, 318));
  append(want, column_calls(font, 'A', 1, 319));
  EXPECT_EQ(recorder.pixels(), want);
}

TEST_F(Feed, ACodeWithoutAGlyphIsARangeError) {
  start_up(test_font().bytes());
  use_text("A" + chr(31));
  ScrollSpeed = 16;
  FeedColumns();
  EXPECT_EQ(console.err(), "");
  EXPECT_RUN_ERROR(201, "FeedColumns", FeedColumns());
}

// Every table is range-checked: an index that has left its range, whichever table it
// reads, ends the program with 201 at the routine that read it.
TEST_F(Feed, AnIndexOutsideItsTableIsARangeError) {
  struct Case {
    const char* what;
    void (*spoil)();
    void (*run)();
    const char* place;
  };
  for (const Case c : {
           Case{"BarPhase 16", [] { BarPhase = 16; }, DrawFrame, "DrawFrame"},
           Case{"BarPhase -1", [] { BarPhase = -1; }, DrawFrame, "DrawFrame"},
           Case{"WaveIndex 100", [] { WaveIndex = 100; }, DrawFrame, "DrawFrame"},
           Case{"TextPos 0", [] { TextPos = 0; }, FeedColumns, "FeedColumns"},
           Case{"TextPos 251", [] { TextPos = 251; }, FeedColumns, "FeedColumns"},
           Case{"GlyphColumn 16", [] { GlyphColumn = 16; }, FeedColumns, "PutGlyphColumn"},
       }) {
    SCOPED_TRACE(c.what);
    start_up(test_font().bytes());
    use_text("AB");
    c.spoil();
    EXPECT_RUN_ERROR(201, c.place, c.run());
  }
}

}  // namespace
