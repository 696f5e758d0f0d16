/*
 * Reads one small file through the record-based file calls and checks the data and the runtime
 * error code each misuse ends with. The fixture writes that file before a test starts; the test
 * then names it with Assign, opens it with Reset, which also sets the record size, and reads whole
 * records. A run error ends the program, so calls expected to fail go through exit_code_of, which
 * hands the code back to the test.
 */
#include <sys/stat.h>

#include <array>
#include <string>
#include <vector>

#include "tests/platform/dos/dos_fixture.h"

namespace {

using platform::dos::Assign;
using platform::dos::BlockRead;
using platform::dos::Close;
using platform::dos::File;
using platform::dos::Reset;

class Files : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    // Written in mixed case because the tests open it under other spellings.
    drive_.write("DATA/Rec.bin", "ABCDEFGHIJ");  // two records of 4, then 2 bytes
  }
  testkit::CapturedConsole console_;
};

TEST_F(Files, ReadsRecordsInOrderAndStopsPastTheEnd) {
  File f;
  Assign(f, "c:\\data\\REC.BIN");
  // The size is in bytes, so a BlockRead count of 1 moves 4 bytes from here on.
  Reset(f, 4);
  std::array<char, 8> buf{};
  BlockRead(f, buf.data(), 1);
  EXPECT_EQ(std::string(buf.data(), 4), "ABCD");
  BlockRead(f, buf.data(), 1);
  EXPECT_EQ(std::string(buf.data(), 4), "EFGH");

  // The dots show which bytes the short third read leaves alone.
  buf.fill('.');
  EXPECT_EQ(exit_code_of([&] { BlockRead(f, buf.data(), 1); }), 100);
  EXPECT_EQ(std::string(buf.data(), 4), "IJ..");  // what there was, and no more
  EXPECT_EQ(console_.err(), "Runtime error 100 at TestBody.\n");
}

TEST_F(Files, ResetStartsAnOpenFileOver) {
  File f;
  Assign(f, "data\\rec.bin");
  Reset(f, 2);
  std::array<char, 2> buf{};
  BlockRead(f, buf.data(), 1);
  // No Close in between: the position goes back to record 0, so the next read gives "AB" rather
  // than "CD".
  Reset(f, 2);
  BlockRead(f, buf.data(), 1);
  EXPECT_EQ(std::string(buf.data(), 2), "AB");
  Close(f);
}

TEST_F(Files, OpenFailuresEndWithTheirDosCode) {
  // Creates the directory that the "data\\sub" case then tries to open as a file.
  drive_.write("data/sub/x", "");
  std::filesystem::create_symlink("loop", drive_.path() / "loop");
  ASSERT_EQ(::mkfifo((drive_.path() / "pipe").c_str(), 0600), 0);
  // A missing last name gives 2, a missing directory or drive gives 3, and something present that
  // cannot be opened as a file gives 5.
  const std::pair<const char*, int> cases[] = {
      {"data\\nope.bin", 2},
      {"nope\\rec.bin", 3},
      {"e:\\data\\rec.bin", 3},
      {"data\\sub", 5},
      {"loop", 5},  // the host says ELOOP
      {"PIPE", 5},  // not a file: refused, not waited on
      {"", 2},
  };
  for (const auto& [name, code] : cases) {
    SCOPED_TRACE(name);
    File f;
    Assign(f, name);
    EXPECT_EQ(exit_code_of([&] { Reset(f, 1); }), code);
    EXPECT_EQ(f.handle, -1);
  }
}

TEST_F(Files, FifteenOpenAtOnceThenTooManyUntilOneCloses) {
  std::vector<File> files(16);
  for (std::size_t i = 0; i < 15; ++i) {
    Assign(files[i], "data\\rec.bin");
    Reset(files[i], 1);
  }
  Assign(files[15], "data\\rec.bin");
  EXPECT_EQ(exit_code_of([&] { Reset(files[15], 1); }), 4);

  Close(files[3]);
  Reset(files[15], 1);
  char c = 0;
  // Shows that the refused variable is fully usable once a handle is free.
  BlockRead(files[15], &c, 1);
  EXPECT_EQ(c, 'A');
}

TEST_F(Files, UsingAFileThatIsNotOpenIs103) {
  File never;
  Assign(never, "data\\rec.bin");
  // The copy takes the assigned name along, so it needs no Assign of its own.
  File closed = never;
  Reset(closed, 1);
  Close(closed);
  char c = 0;
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"close never opened", [&] { Close(never); }},
      {"close twice", [&] { Close(closed); }},
      {"read never opened", [&] { BlockRead(never, &c, 1); }},
      {"read after close", [&] { BlockRead(closed, &c, 1); }},
  };
  for (const auto& [what, body] : cases) {
    SCOPED_TRACE(what);
    EXPECT_EQ(exit_code_of(body), 103);
  }
}

TEST_F(Files, ResetClosesWhatAProgramLeftOpen) {
  // Fifteen files use up the whole allowance, so the second round succeeds only if reset_dos gave
  // back every handle of the first.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<File> files(15);
    // -1 means the body ran to its end without a run error.
    EXPECT_EQ(exit_code_of([&] {
                for (auto& f : files) {
                  Assign(f, "data\\rec.bin");
                  Reset(f, 1);
                }
              }),
              -1);
    platform::dos::reset_dos();
  }
}

}  // namespace
