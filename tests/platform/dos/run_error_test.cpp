/*
 * Checks how a run error is reported: the wording, the routine it names and the DOS code chosen
 * for a host error. The place comes from a std::source_location, whose function name is
 * compiler-specific text that place_of cuts down to the bare routine name. The small routines at
 * the top exist to supply such locations.
 */
#include <cerrno>
#include <source_location>

#include "tests/platform/dos/dos_fixture.h"

namespace {

using platform::dos::place_of;
using platform::dos::RunError;

// Named as a program's routines are, so the report's place can be checked.
void LoadFont() {
  RunError(platform::dos::kFileNotFound);
}

namespace program {
// A const member with parameters and a static template give function names with qualifiers,
// argument lists and template details around the part that counts.
struct Loader {
  std::source_location Method(int, const char*) const { return std::source_location::current(); }
  template <typename T>
  static std::source_location Pick(T) {
    return std::source_location::current();
  }
};
}  // namespace program

std::source_location FromLambda() {
  // The location is taken inside the lambda, yet the place expected is the routine around it.
  auto inner = [](int) { return std::source_location::current(); };
  return inner(1);
}

using RunErrorReport = DosTest;

TEST_F(RunErrorReport, HasItsExactFormAndEndsWithTheCode) {
  struct Case {
    uint8_t code;
    const char* text;
  };
  const Case cases[] = {
      {2, "Runtime error 002 at LoadFont.\n"},
      {100, "Runtime error 100 at LoadFont.\n"},
      {203, "Runtime error 203 at LoadFont.\n"},
  };
  // The code is padded to three digits, so 2 reads 002.
  for (const auto& c : cases)
    EXPECT_EQ(platform::dos::runtime_error_report(c.code, "LoadFont"), c.text);

  testkit::CapturedConsole console;
  // Text written before the error must still reach standard output, apart from the report.
  platform::dos::Write("before");
  EXPECT_EQ(exit_code_of(LoadFont), 2);
  EXPECT_EQ(console.err(), "Runtime error 002 at LoadFont.\n");
  EXPECT_EQ(console.out(), "before");
}

TEST_F(RunErrorReport, PlaceIsThePlainRoutineName) {
  const program::Loader loader;
  const std::pair<std::source_location, const char*> cases[] = {
      {loader.Method(0, ""), "Method"},
      {program::Loader::Pick<long>(0), "Pick"},
      {FromLambda(), "FromLambda"},
  };
  for (const auto& [where, place] : cases) {
    SCOPED_TRACE(where.function_name());
    EXPECT_EQ(place_of(where), place);
  }
}

TEST_F(RunErrorReport, HostErrorsBecomeDosCodes) {
  // A path part that is not a directory counts as path not found, 3; both open-file limits give 4;
  // the others here share 5.
  const std::pair<int, uint8_t> cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5},
      {EPERM, 5},  {EISDIR, 5},  {EIO, 5},    {ELOOP, 5},
  };
  for (const auto& [err, code] : cases) {
    SCOPED_TRACE(err);
    EXPECT_EQ(platform::dos::dos_error_from_errno(err), code);
  }
}

}  // namespace
