// The bundled font, disk/Chars.bin, as the scroller reads it: 96 glyphs of 16 rows, two
// bytes a row, the least significant bit the leftmost column.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/testkit/testkit.h"

namespace {

class BundledFont : public testing::Test {
 protected:
  void SetUp() override {
    bytes = testkit::read_file(testkit::bundled_disk() / "Chars.bin");
    ASSERT_EQ(bytes.size(), 3072u);
  }
  bool ink_at(int code, int row, int column) const {
    const uint8_t b = uint8_t(bytes[32 * (code - 32) + 2 * row + column / 8]);
    return (b >> (column % 8)) & 1;
  }
  int ink_in_row(int code, int row, int from, int to) const {
    int n = 0;
    for (int c = from; c <= to; ++c) n += ink_at(code, row, c);
    return n;
  }
  int ink_in_column(int code, int column, int from, int to) const {
    int n = 0;
    for (int r = from; r <= to; ++r) n += ink_at(code, r, column);
    return n;
  }
  std::string bytes;
};

TEST_F(BundledFont, SpaceIsBlankAndEveryOtherCharacterHasInk) {
  for (int r = 0; r < 16; ++r) EXPECT_EQ(ink_in_row(' ', r, 0, 15), 0) << "row " << r;
  for (int code = 33; code <= 126; ++code) {
    int ink = 0;
    for (int r = 0; r < 16; ++r) ink += ink_in_row(code, r, 0, 15);
    EXPECT_GT(ink, 0) << "code " << code;
  }
}

TEST_F(BundledFont, ColumnFifteenIsTheGapBetweenLetters) {
  for (int code = 32; code <= 127; ++code)
    EXPECT_EQ(ink_in_column(code, 15, 0, 15), 0) << "code " << code;
}

// 'L', 'F', 'b' and 'd' are told apart from their mirror images and from each other
// only if the bit order and the row order are right.
TEST_F(BundledFont, LettersStandTheRightWayRound) {
  for (int r = 3; r <= 10; ++r) {
    EXPECT_GE(ink_in_row('L', r, 0, 6), 3) << "row " << r;
    EXPECT_EQ(ink_in_row('L', r, 9, 15), 0) << "row " << r;
  }
  // 'L' has its bar at the bottom, 'F' at the top.
  EXPECT_GE(ink_in_row('L', 12, 7, 14), 4);
  EXPECT_EQ(ink_in_row('L', 1, 7, 14), 0);
  EXPECT_GE(ink_in_row('F', 1, 7, 14), 4);
  EXPECT_EQ(ink_in_row('F', 12, 7, 14), 0);
  // The ascender of 'b' is on the left, that of 'd' on the right.
  for (int r = 1; r <= 3; ++r) {
    EXPECT_GT(ink_in_row('b', r, 0, 6), 0) << "row " << r;
    EXPECT_EQ(ink_in_row('b', r, 8, 15), 0) << "row " << r;
    EXPECT_EQ(ink_in_row('d', r, 0, 7), 0) << "row " << r;
    EXPECT_GT(ink_in_row('d', r, 9, 15), 0) << "row " << r;
  }
  // Descenders go below the capitals' base line.
  EXPECT_EQ(ink_in_row('L', 14, 0, 15), 0);
  EXPECT_GT(ink_in_row('y', 14, 0, 15), 0);
  EXPECT_GT(ink_in_row('g', 14, 0, 15), 0);
}

TEST_F(BundledFont, StrokesAreBoldAndFillTheCell) {
  // Stems at least three pixels wide; capitals twelve rows high and eleven wide.
  for (const int code : {'I', 'l', '|'}) EXPECT_GE(ink_in_row(code, 7, 0, 15), 3) << char(code);
  for (const int code : {'H', 'M', 'W'}) {
    int top = 16, bottom = -1, left = 16, right = -1;
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c)
        if (ink_at(code, r, c)) {
          top = std::min(top, r), bottom = std::max(bottom, r);
          left = std::min(left, c), right = std::max(right, c);
        }
    EXPECT_GE(bottom - top + 1, 12) << char(code);
    EXPECT_GE(right - left + 1, 11) << char(code);
  }
}

}  // namespace
