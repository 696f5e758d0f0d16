/*
 * Checks two value types that keep Pascal-style limits: a string that silently cuts what does not
 * fit, and an array that ends the program on an index outside its declared bounds.
 */
#include <string>

#include "tests/platform/dos/dos_fixture.h"

namespace {

using platform::dos::CheckedArray;
using platform::dos::ShortString;

using LanguageRules = DosTest;

TEST_F(LanguageRules, ShortStringKeepsAtMostN) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"c:\\zq", "c:\\zq"},
      {"c:\\zq\\bgi", "c:\\zq\\bgi"},
      {"c:\\zq\\bgi\\more", "c:\\zq\\bgi"},
  };
  for (const auto& [given, kept] : cases) {
    // The longest kept text, "c:\\zq\\bgi", is exactly 9 characters.
    ShortString<9> s = given;
    EXPECT_EQ(s.view(), kept);
    EXPECT_EQ(s.length(), std::string(kept).size());
    EXPECT_EQ(s.empty(), *kept == 0);
  }
  ShortString<255> longest(std::string(300, 'x'));
  EXPECT_EQ(longest.length(), 255u);
  ShortString<3> reassigned = "abc";
  reassigned = "z";
  EXPECT_EQ(reassigned.view(), "z");
}

TEST_F(LanguageRules, CheckedArrayRefusesIndicesOutsideItsRange) {
  testkit::CapturedConsole console;
  // Both bounds belong to the range, giving 6 elements; index i sits at data()[i + 2], so 3 is the
  // last, at 5.
  CheckedArray<int16_t, -2, 3> a;
  a[-2] = 7;
  a.at(3) = 9;
  EXPECT_EQ(a.data()[0], 7);
  EXPECT_EQ(a.data()[5], 9);
  EXPECT_EQ(a.size(), 6u);
  for (const long i : {-3L, 4L, 1000000L}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(exit_code_of([&] { a[i] = 1; }), 201);
  }
  EXPECT_EQ(exit_code_of([&] { a.at(-3); }), 201);
  // The first report comes from operator[], which names CheckedArray, and the last from at(),
  // which names its caller.
  const std::string err = console.err();
  EXPECT_EQ(err.substr(0, err.find('\n') + 1), "Runtime error 201 at CheckedArray.\n");
  EXPECT_EQ(err.substr(err.rfind("Runtime")), "Runtime error 201 at TestBody.\n");
}

}  // namespace
