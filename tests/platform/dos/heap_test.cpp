/*
 * Checks that requests count byte for byte against a fixed heap limit and that misuse ends in a
 * run error. The fixture powers on with 1000 bytes, so the expected MemAvail figures are what
 * remains of 1000.
 */
#include <algorithm>

#include "tests/platform/dos/dos_fixture.h"

namespace {

using platform::dos::FreeMem;
using platform::dos::GetMem;
using platform::dos::MemAvail;

class Heap : public DosTest {
 protected:
  void SetUp() override {
    auto s = testkit::headless_settings(drive_.path());
    s.heap = 1000;
    power_on(s);
  }
  testkit::CapturedConsole console_;
};

TEST_F(Heap, CountsRequestsAgainstTheLimitAndRefusesPastIt) {
  auto* a = static_cast<unsigned char*>(GetMem(600));
  EXPECT_TRUE(std::all_of(a, a + 600, [](unsigned char b) { return b == 0; }));
  EXPECT_EQ(MemAvail(), 400u);
  void* b = GetMem(400);  // exactly what is left
  EXPECT_EQ(MemAvail(), 0u);
  FreeMem(b, 400);
  EXPECT_EQ(MemAvail(), 400u);

  EXPECT_EQ(exit_code_of([] { GetMem(401); }), 203);
  EXPECT_EQ(console_.err(), "Runtime error 203 at TestBody.\n");
  FreeMem(a, 600);
  EXPECT_EQ(MemAvail(), 1000u);
}

TEST_F(Heap, GivingBackWhatIsNotABlockIs204) {
  void* a = GetMem(10);
  // An address that never came from GetMem.
  int local = 0;
  FreeMem(a, 10);
  EXPECT_EQ(exit_code_of([&] { FreeMem(a, 10); }), 204);
  EXPECT_EQ(exit_code_of([&] { FreeMem(&local, 4); }), 204);
  EXPECT_EQ(MemAvail(), 1000u);
  // Null is accepted; a run error here would not be caught by exit_code_of.
  FreeMem(nullptr, 10);
}

TEST_F(Heap, ResetFreesTheWholeHeap) {
  GetMem(700);
  // A request for no bytes costs nothing, so 1000 - 700 leaves 300.
  GetMem(0);
  EXPECT_EQ(MemAvail(), 300u);
  platform::dos::reset_dos();
  EXPECT_EQ(MemAvail(), 1000u);
}

}  // namespace
