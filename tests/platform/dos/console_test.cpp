/*
 * Checks the text console of the run-time library: reading integers and keys, and turning code
 * page 437 output into UTF-8. A CapturedConsole supplies the input and collects the output, while
 * exit_code_of catches a run-time error's exit code so the test can go on. Code 100 means the
 * input ran out, and 106 means the text was not a number.
 */
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/dos/dos_fixture.h"

namespace {

using platform::dos::cp437_to_utf8;
using platform::dos::ReadInt;
using platform::dos::ReadKey;

using Console = DosTest;

// Numbers beyond these bounds are expected to stop at them, not to wrap round.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST_F(Console, ReadsIntegersWordByWordOneLineEach) {
  struct Case {
    const char* input;
    std::vector<int32_t> values;
    int then;  // exit code of the next read, 0 when none is tried
  };
  // Blank lines are skipped, the first word is the number, and the rest of its line is dropped: 12
  // 34 then 56 reads as 12 and 56. A dollar sign starts a hexadecimal number, with the minus
  // before it, so -$10 is -16. Too large a value is held at the limit, but one bad character
  // refuses the whole word, so 12abc does not yield 12.
  const Case cases[] = {
      {"42\n", {42}, 100},
      {"  \t 7\n", {7}, 100},
      {"\n\n   \n-3\n", {-3}, 100},
      {"+5\n", {5}, 0},
      {"$FF\n$ff\n-$10\n", {255, 255, -16}, 0},
      {"12 34\n56\n", {12, 56}, 100},
      {"8\tjunk here\r\n9\r\n", {8, 9}, 100},
      {"7", {7}, 100},
      {"0012\n", {12}, 0},
      {"2147483647\n2147483648\n99999999999999999999\n", {kMax, kMax, kMax}, 0},
      {"-2147483648\n-2147483649\n", {kMin, kMin}, 0},
      {"$FFFFFFFFFF\n", {kMax}, 0},
      {"abc\n1\n", {}, 106},
      {"12abc\n", {}, 106},
      {"1.5\n", {}, 106},
      {"$\n", {}, 106},
      {"$G1\n", {}, 106},
      {"-\n", {}, 106},
      {"--1\n", {}, 106},
      {"", {}, 100},
      {" \n\t\n", {}, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    testkit::CapturedConsole console(c.input);
    for (const int32_t v : c.values) {
      int32_t got = 0;
      // -1 means the call returned normally, with no exit code raised.
      ASSERT_EQ(exit_code_of([&] { got = ReadInt(); }), -1) << console.err();
      EXPECT_EQ(got, v);
    }
    if (c.then != 0) {
      EXPECT_EQ(exit_code_of([] { ReadInt(); }), c.then);
    }
  }
}

TEST_F(Console, ANonNumberIsReportedAtTheCaller) {
  testkit::CapturedConsole console("x1\n");
  EXPECT_EQ(exit_code_of([] { ReadInt(); }), 106);
  // TestBody is the method that TEST_F makes of the test's braces, so the report names the calling
  // function and not the library's own.
  EXPECT_EQ(console.err(), "Runtime error 106 at TestBody.\n");
}

TEST_F(Console, HungarianLettersBecomeUtf8) {
  const std::pair<const char*, const char*> cases[] = {
      {"\xA0", "á"},
      {"\x82", "é"},
      {"\xA1", "í"},
      {"\xA2", "ó"},
      {"\x94", "ö"},
      {"\xA3", "ú"},
      {"A sz\xA1nek be\xA0ll\xA1t\xA0sa k\x94vetkezik ...", "A színek beállítása következik ..."},
  };
  for (const auto& [cp437, utf8] : cases) EXPECT_EQ(cp437_to_utf8(cp437), utf8);

  testkit::CapturedConsole console;
  // One call for each overload: a char must come out as a letter and the two integer types as
  // digits. Only WriteLn ends the line.
  platform::dos::Write("m\x82lys\x82ge:");
  platform::dos::Write(int32_t{-639});
  platform::dos::Write('\xA3');
  platform::dos::Write(int16_t{7});
  platform::dos::WriteLn(" \x94");
  platform::dos::WriteLn();
  EXPECT_EQ(console.out(), "mélysége:-639ú7 ö\n\n");
}

TEST_F(Console, KeepsTheControlBytesTheConsoleActsOnAndShowsTheRest) {
  using namespace std::string_literals;
  // The zero byte needs the s suffix: a plain literal would be read as an empty string.
  const std::pair<std::string, std::string> cases[] = {
      {"\a\b\t\n\r", "\a\b\t\n\r"},
      {"\x01\x1B\x7F", "☺←⌂"},
      {"\x00"s, " "},
      {"\xC9\xCD\xBB\xB0\xDB\xE1\xE6\xFB\xFF", "╔═╗░█ßµ√\u00A0"},
      {"\x80\x9F", "Çƒ"},
  };
  for (const auto& [cp437, utf8] : cases) EXPECT_EQ(cp437_to_utf8(cp437), utf8);
}

TEST_F(Console, EveryByteHasItsOwnWellFormedCharacter) {
  std::set<std::string> seen;
  // Starts at 1 because byte 0 shows as a space, the same as byte 0x20, and would fail the check
  // for distinct characters.
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string u = cp437_to_utf8(std::string(1, static_cast<char>(b)));
    ASSERT_FALSE(u.empty());
    const auto lead = static_cast<unsigned char>(u[0]);
    // The first byte tells the length of a UTF-8 character. A lead of 0x80 to 0xBF is a
    // continuation byte and gives 0, which matches no size and fails.
    const std::size_t size = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    ASSERT_EQ(u.size(), size);
    for (std::size_t i = 1; i < u.size(); ++i)
      EXPECT_EQ(static_cast<unsigned char>(u[i]) & 0xC0, 0x80);
    EXPECT_TRUE(seen.insert(u).second) << "shared by another byte";
    if (b < 0x80) {
      const bool kept = b == '\a' || b == '\b' || b == '\t' || b == '\n' || b == '\r';
      // Below 0x80 a byte stays as it is exactly when it is printable or one of the five kept
      // controls; 0x7F is neither.
      EXPECT_EQ((b >= 0x20 && b < 0x7F) || kept, u == std::string(1, static_cast<char>(b)));
    }
  }
}

// A keyboard with two keys to give. It has no end marker, so the test reads exactly two before
// taking it away.
class FixedKeys : public platform::dos::KeySource {
 public:
  char read_key() override { return keys_[next_++]; }

 private:
  const char keys_[2] = {0, 72};
  int next_ = 0;
};

TEST_F(Console, ReadKeyTakesTheLentKeyboardElseOneConsoleByteWithoutEcho) {
  testkit::CapturedConsole console("qz");
  FixedKeys keys;
  platform::dos::set_key_source(&keys);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 72);
  platform::dos::set_key_source(nullptr);
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_EQ(ReadKey(), 'z');
  // Both console bytes have been used by now, so a further read meets the end of the input.
  EXPECT_EQ(exit_code_of([] { ReadKey(); }), 100);
  EXPECT_EQ(console.out(), "");

  platform::dos::set_key_source(&keys);
  // The reset must drop the lent keyboard, since the next key has to come from the console; the
  // two keys are already spent.
  platform::dos::reset_dos();
  testkit::CapturedConsole after_reset("k");
  EXPECT_EQ(ReadKey(), 'k');
}

}  // namespace
