#include <string>
#include <vector>

#include "tests/platform/dos/dos_fixture.h"

namespace {

using namespace platform;
using dos::InputEntry;
using dos::ReadInt;
using dos::ReadKey;
using Kind = InputEntry::Kind;

using InputLog = DosTest;

constexpr int64_t kMs = core::kSecond / 1000;

// Every read the program makes, as a recorder hears of it.
class Heard final : public dos::InputRecorder {
 public:
  void began(int64_t time_of_day) override { time = time_of_day; }
  void record(const InputEntry& e) override { entries.push_back(e); }
  int64_t time = -1;
  std::vector<InputEntry> entries;
};

class OneKey final : public dos::KeySource {
 public:
  char read_key() override { return 'w'; }
};

TEST_F(InputLog, EveryEntryAndTheTimeComeBackFromTheirText) {
  dos::InputLog log;
  log.time_of_day = 86'399 * core::kSecond + 999'999'999;
  log.entries = {
      {Kind::line, 0, "12\n", 0},
      {Kind::line, 14, " \t-7 junk\r\n", 0},
      {Kind::line, 14, std::string("\\x\x01\x7f\xff\"# \n", 9), 0},
      {Kind::key, 1'500 * kMs, std::string(1, '\0'), 0},
      {Kind::key, 1'500 * kMs, "\xff", 0},
      {Kind::key, 100'000'000LL * core::kSecond, "\r", 0},
      {Kind::line, 100'000'000LL * core::kSecond, "", 0},
  };
  const std::string text = dos::input_log_text(log);
  const dos::InputLog back = dos::parse_input_log(text);
  EXPECT_EQ(back.time_of_day, log.time_of_day);
  EXPECT_EQ(back.entries, log.entries) << text;
  // A file edited elsewhere: CR LF line ends, comments and blank lines between entries.
  std::string crlf;
  for (const char c : text)
    crlf += c == '\n' ? std::string("\r\n\r\n# edited\r\n") : std::string(1, c);
  EXPECT_EQ(dos::parse_input_log(crlf).entries, log.entries);
}

TEST_F(InputLog, AFileThatIsNoRecordNamesTheLineAndWhy) {
  struct Case {
    std::string text;
    int line;
    std::string why;  // a part of the reason
  };
  const std::string h = "vgademo keys 1\n";
  const Case cases[] = {
      {"", 0, "empty"},
      {"# only a comment\n\n", 0, "empty"},
      {"vgademo keys 2\n", 1, "begins with"},
      {"key 1 13\n", 1, "begins with"},
      {h + "key 1\n", 2, "0 to 255"},
      {h + "key 1 256\n", 2, "0 to 255"},
      {h + "key 1 -1\n", 2, "0 to 255"},
      {h + "key 1 13 14\n", 2, "0 to 255"},
      {h + "key 1 0x0d\n", 2, "0 to 255"},
      {h + "key -1 13\n", 2, "moment"},
      {h + "key 1.0000000001 13\n", 2, "moment"},
      {h + "key 1. 13\n", 2, "moment"},
      {h + "key .5 13\n", 2, "moment"},
      {h + "key 1e3 13\n", 2, "moment"},
      {h + "key 100000001 13\n", 2, "moment"},
      {h + "key 2 13\nkey 1.999999999 13\n", 3, "before the entry above"},
      {h + "line 1\n", 2, "an entry is"},
      {h + "line 1 \\q\n", 2, "a backslash"},
      {h + "line 1 ab\\\n", 2, "a backslash"},
      {h + "line 1 \\x4\n", 2, "two hexadecimal"},
      {h + "line 1 \\xg0\n", 2, "two hexadecimal"},
      {h + "line 1 a\tb\n", 2, "printable"},
      {h + "line 1 \xc3\xa9\n", 2, "printable"},
      {h + "press 1 13\n", 2, "an entry is"},
      {h + "key\n", 2, "an entry is"},
      {h + "time 86400\n", 2, "below 86400"},
      {h + "time\n", 2, "below 86400"},
      {h + "time 1\ntime 2\n", 3, "once"},
      {h + "key 1 13\ntime 2\n", 3, "once"},
      {std::string(dos::kLargestInputLog + 1, '#'), 0, "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 60)));
    try {
      dos::parse_input_log(c.text);
      ADD_FAILURE() << "taken";
    } catch (const dos::InputLogError& e) {
      EXPECT_EQ(e.line, c.line);
      EXPECT_NE(e.why.find(c.why), std::string::npos) << e.why;
    }
  }
}

// Each read is heard with what it took and when; played entries are taken first, in
// order, and once they run out the console and the keyboard again.
TEST_F(InputLog, ReadsTakeThePlayedEntriesFirstAndAreEachHeard) {
  testkit::CapturedConsole console(" 5 rest\nq");
  Heard heard;
  dos::set_input_recorder(&heard);
  dos::set_input_playback({{Kind::line, 0, "\n\n-3 x\n", 2}, {Kind::key, 0, "\x1b", 3}}, "k.txt");
  core::clock().wait(7 * kMs);
  EXPECT_EQ(ReadInt(), -3);
  core::clock().wait(kMs);
  EXPECT_EQ(ReadKey(), '\x1b');
  EXPECT_EQ(ReadInt(), 5);
  EXPECT_EQ(ReadKey(), 'q');
  OneKey window;
  dos::set_key_source(&window);
  EXPECT_EQ(ReadKey(), 'w');
  const std::vector<InputEntry> want = {
      {Kind::line, 7 * kMs, "\n\n-3 x\n", 0}, {Kind::key, 8 * kMs, "\x1b", 0},
      {Kind::line, 8 * kMs, " 5 rest\n", 0},  {Kind::key, 8 * kMs, "q", 0},
      {Kind::key, 8 * kMs, "w", 0},
  };
  EXPECT_EQ(heard.entries, want);
}

// A read that ends the run (not a number, no more input) is heard too, so a replay ends
// the same way; a played entry of the other kind is a record of another run.
TEST_F(InputLog, ReadsThatEndTheRunAreHeardAndAnEntryOfTheOtherKindIsRefused) {
  struct Case {
    std::vector<InputEntry> played;
    bool key;  // the read is ReadKey, else ReadInt
    int code;
    std::string said;
    std::vector<InputEntry> heard;
  };
  const Case cases[] = {
      {{{Kind::line, 0, "x1\n", 4}}, false, 106, "Runtime error 106", {{Kind::line, 0, "x1\n", 0}}},
      {{{Kind::line, 0, "  ", 4}}, false, 100, "Runtime error 100", {{Kind::line, 0, "  ", 0}}},
      {{{Kind::key, 0, "1", 4}},
       false,
       64,
       "k.txt line 4 gives a key, but at 0.000 s the program reads a console line",
       {}},
      {{{Kind::line, 0, "1\n", 5}},
       true,
       64,
       "k.txt line 5 gives a console line, but at 0.000 s the program reads a key",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    power_on(testkit::headless_settings(drive_.path()));
    testkit::CapturedConsole console("");
    Heard heard;
    dos::set_input_recorder(&heard);
    dos::set_input_playback(c.played, "k.txt");
    EXPECT_EQ(exit_code_of([&] { c.key ? (void)ReadKey() : (void)ReadInt(); }), c.code);
    EXPECT_NE(console.err().find(c.said), std::string::npos) << console.err();
    EXPECT_EQ(heard.entries, c.heard);
  }
}

// Before the start nothing is shown: a read that someone would have to answer by hand
// ends the run with one line, while input given (played, or a console that is no
// terminal) is taken; from the start on the keyboard is read again.
TEST_F(InputLog, BeforeTheStartOnlyInputGivenIsRead) {
  auto s = testkit::headless_settings(drive_.path());
  s.start_ns = 2 * core::kSecond;
  power_on(s);
  testkit::CapturedConsole console("4\n");
  OneKey window;
  dos::set_input_playback({{Kind::key, 0, "p", 1}}, "k.txt");
  dos::set_key_source(&window);
  EXPECT_EQ(ReadKey(), 'p');
  EXPECT_EQ(exit_code_of([] { ReadKey(); }), 64);
  EXPECT_EQ(console.err(),
            "vgademo: the run waits for input at 0.000 s, before its start at 2.000 s, where "
            "nothing is shown: give the input on standard input or with VGADEMO_KEYS_PLAY "
            "(--keys-play FILE)\n");
  dos::set_key_source(nullptr);
  EXPECT_EQ(ReadInt(), 4);
  core::clock().wait(2 * core::kSecond + 20 * kMs);  // past the first refresh at or after it
  dos::set_key_source(&window);
  EXPECT_EQ(ReadKey(), 'w');
}

}  // namespace
