// The scroll text as the start-up builds it, and the rule that keeps it within 248.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scroller/scroller.h"
#include "tests/scroller/scroller_fixture.h"

using namespace scroller;

namespace {

using scroller_test::chr;

class Text : public scroller_test::Scroller {};

// Reads the text by its own positions, which start at 1. Command codes come through as single
// characters.
std::string text_at(int from, int count) {
  std::string s;
  for (int i = from; i < from + count; ++i) s += char(ScrollText.at(i));
  return s;
}

TEST_F(Text, StartUpHoldsStringsOneToFour) {
  start_up_with_bundled_font();
  EXPECT_EQ(TextLength, 228);
  std::vector<int> commands;
  // Collecting every position from 128 up shows that there are no commands besides the ones
  // listed; the loop further down then checks which code stands at each.
  for (int i = 1; i <= 250; ++i)
    if (ScrollText.at(i) >= 128) commands.push_back(i);
  EXPECT_EQ(commands, (std::vector<int>{1, 2, 20, 21, 23, 28, 29, 70, 123, 124, 159, 160, 161, 162,
                                        198, 222, 224}));
  struct Command {
    int pos, code;
  };
  for (const Command c :
       {Command{1, 128}, Command{2, 161}, Command{20, 171}, Command{21, 133}, Command{23, 130},
        Command{28, 140}, Command{29, 128}, Command{70, 129}, Command{123, 160}, Command{124, 142},
        Command{159, 172}, Command{160, 161}, Command{161, 150}, Command{162, 143},
        Command{198, 132}, Command{222, 133}, Command{224, 129}})
    EXPECT_EQ(ScrollText.at(c.pos), c.code) << "position " << c.pos;
  // Some of the words, and string 4's end.
  EXPECT_EQ(text_at(3, 17), " Hi everybody!   ");
  EXPECT_EQ(text_at(31, 39), " This is our Demo for Ox Varne party ! ");
  EXPECT_EQ(text_at(76, 47), "    This demo is written by  Kolm ZVT and Yot. ");
  EXPECT_EQ(text_at(125, 34), " (They're three fantastic coders. ");
  EXPECT_EQ(text_at(163, 35), "  This whole demo is written in    ");
  EXPECT_EQ(text_at(199, 23), "        Zephyr Quill!  ");
  EXPECT_EQ(text_at(225, 4), "    ");
  // Strings 5 and 6 are not there: nothing after 228.
  for (int i = 229; i <= 250; ++i) EXPECT_EQ(ScrollText.at(i), 0) << "position " << i;
  EXPECT_EQ(TextPos, 1);
  EXPECT_EQ(GlyphColumn, 0);
}

// Each case appends two strings to an empty text. 200 + 48 just fits; with 49 the second string
// leaves no trace, not even its first 48 characters. An empty string is accepted at 248.
TEST_F(Text, AStringThatWouldPass248IsDroppedWhole) {
  start_up_with_bundled_font();
  struct Case {
    int before, length;
    bool kept;
  };
  for (const Case c :
       {Case{200, 48, true}, Case{200, 49, false}, Case{0, 248, true}, Case{0, 249, false},
        Case{247, 1, true}, Case{248, 1, false}, Case{248, 0, true}, Case{100, 255, false}}) {
    SCOPED_TRACE(testing::Message() << c.before << " + " << c.length);
    ClearText();
    AppendText(std::string(c.before, 'a'));
    AppendText(std::string(c.length, 'b'));
    EXPECT_EQ(TextLength, c.kept ? c.before + c.length : c.before);
    // The first place the second string would take. It must read 0 after a drop even though an
    // earlier case filled it, so this also shows that ClearText wipes the old codes.
    EXPECT_EQ(ScrollText.at(c.before + 1), c.kept && c.length > 0 ? 'b' : 0);
    EXPECT_EQ(ScrollText.at(250), 0);
  }
}

TEST_F(Text, AShorterStringStillFitsAfterADrop) {
  start_up_with_bundled_font();
  ClearText();
  // 240 + 10 is over the limit and is dropped; 240 + 8 then fills the text exactly. The command
  // code takes one place like a letter.
  AppendText(std::string(240, 'a'));
  AppendText("0123456789");  // would make 250
  AppendText(chr(130) + "1234567");
  EXPECT_EQ(TextLength, 248);
  EXPECT_EQ(text_at(240, 9), "a" + chr(130) + "1234567");
}

}  // namespace
