// A run started anywhere and a run given its keys again, as a user makes them: the
// recording (mkv, every refresh exact), the screenshot and the console against the
// whole run's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "tests/testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
using platform::core::kSecond;
using platform::core::Nanos;
using platform::core::refresh_time;

bool have_ffmpeg() {
  return std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
}

// The digest of each decoded frame of `video`, in order.
std::vector<std::string> frames_of(const fs::path& video) {
  std::vector<std::string> digests;
  const std::string command = "ffmpeg -v error -i '" + video.string() + "' -f framemd5 -";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return digests;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string l(line);
    if (l.empty() || l[0] == '#') continue;
    while (!l.empty() && (l.back() == '\n' || l.back() == ' ')) l.pop_back();
    digests.push_back(l.substr(l.rfind(' ') + 1));
  }
  ::pclose(pipe);
  return digests;
}

struct Made {
  testkit::RunResult run;
  std::vector<std::string> frames;
  std::string shot;
};

Made make(const std::string& program, const fs::path& dir, const std::string& name,
          std::map<std::string, std::string> env, const std::vector<std::string>& args = {},
          const std::string& input = "") {
  env["VGADEMO_RECORD"] = (dir / (name + ".mkv")).string();
  env["VGADEMO_SCREENSHOT"] = (dir / (name + ".png")).string();
  env["VGADEMO_TIME"] = "12:00:00.00";
  testkit::Launch launch{program, env, args, input};
  Made m;
  m.run = testkit::run_program(launch, std::chrono::seconds(300));
  if (fs::exists(dir / (name + ".mkv"))) m.frames = frames_of(dir / (name + ".mkv"));
  if (fs::exists(dir / (name + ".png"))) m.shot = testkit::read_file(dir / (name + ".png"));
  return m;
}

// The first refresh at or after `start`.
uint64_t first_refresh(Nanos start) {
  uint64_t k = 1;
  while (refresh_time(k) < start) ++k;
  return k;
}

// The recording of a run started at a moment is the whole run's from that moment: its
// frames the whole run's last ones, as many as there are refreshes from the first at or
// after the start (the whole run's first picture, refresh G, is the same for every start),
// and the same screenshot at the end. Past the end the recording is the end alone.
TEST(Seek, ARecordingFromAStartIsTheWholeRunsFromThatMoment) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  struct Case {
    std::string program;
    std::vector<double> inside;  // seconds: in the drawing (a fade), in the hold
  };
  std::vector<Case> cases = {
      {"scroller", {0.6, 12.5, 34.5}},
      {"triangles", {0.3, 2.0}},
      {"picture", {0.26, 1.5}},
      {"dots", {0.3, 2.0}},
  };
  // Every other program of the table: halfway through its whole run.
  for (const auto& p : kit::programs())
    if (std::none_of(cases.begin(), cases.end(), [&p](const Case& c) { return c.program == p; }))
      cases.push_back({p, {}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.program);
    testkit::TempDir dir;
    const Made whole = make(c.program, dir.path(), "whole", {});
    ASSERT_EQ(whole.run.exit_code, 0) << whole.run.err;
    ASSERT_GT(whole.frames.size(), 2u);
    if (c.inside.empty()) c.inside = {static_cast<double>(whole.frames.size()) / 2 / 70.086};
    const Made zero = make(c.program, dir.path(), "zero", {{"VGADEMO_START", "0"}});
    EXPECT_EQ(zero.frames, whole.frames);
    EXPECT_EQ(zero.shot, whole.shot);

    std::optional<int64_t> picture_at;  // G, the refresh of the whole run's first frame
    for (const double at : c.inside) {
      SCOPED_TRACE(at);
      const Made from =
          make(c.program, dir.path(), "from", {{"VGADEMO_START", std::to_string(at)}});
      ASSERT_EQ(from.run.exit_code, 0) << from.run.err;
      EXPECT_EQ(from.run.err, "");
      ASSERT_LT(from.frames.size(), whole.frames.size());
      ASSERT_FALSE(from.frames.empty());
      const size_t skipped = whole.frames.size() - from.frames.size();
      EXPECT_TRUE(std::equal(from.frames.begin(), from.frames.end(),
                             whole.frames.begin() + static_cast<std::ptrdiff_t>(skipped)));
      const auto g = static_cast<int64_t>(first_refresh(static_cast<Nanos>(at * kSecond))) -
                     static_cast<int64_t>(skipped);
      if (!picture_at) picture_at = g;
      EXPECT_EQ(g, *picture_at) << "the recording began at another refresh than its start";
      EXPECT_EQ(from.shot, whole.shot);
    }

    const Made past = make(c.program, dir.path(), "past", {{"VGADEMO_START", "100"}});
    EXPECT_EQ(past.run.exit_code, 0) << past.run.err;
    EXPECT_NE(past.run.err.find("before its start at 100.000 s: what is shown is its end"),
              std::string::npos)
        << past.run.err;
    EXPECT_EQ(past.frames, std::vector<std::string>{whole.frames.back()});
    EXPECT_EQ(past.shot, whole.shot);
  }
}

// A hand entry written to a file is given to later runs: the same console bytes and the
// same picture, from the beginning and from a start after the entry, with no input of
// their own; a file that is no record of keys is refused with its line and 64.
TEST(Seek, ARecordedHandEntryReplaysToTheSameConsoleAndPicture) {
  testkit::TempDir dir;
  const std::string keys = (dir.path() / "keys.txt").string();
  const Made hand = make("triangles", dir.path(), "hand", {{"VGADEMO_KEYS_RECORD", keys}},
                         {"--front-end-action=2"}, "600\n10\n 20\n470\n700\n320 y\n200\n4\nq");
  ASSERT_EQ(hand.run.exit_code, 0) << hand.run.err;
  ASSERT_FALSE(hand.shot.empty());
  const std::string record = testkit::read_file(keys);
  EXPECT_NE(record.find("line 0.000012000  20\\n\n"), std::string::npos) << record;
  EXPECT_NE(record.find("key "), std::string::npos) << record;

  const std::vector<std::pair<const char*, std::string>> starts = {{"from the beginning", ""},
                                                                   {"from 1 s", "1"}};
  for (const auto& [what, start] : starts) {
    SCOPED_TRACE(what);
    std::map<std::string, std::string> env{{"VGADEMO_KEYS_PLAY", keys}};
    if (!start.empty()) env["VGADEMO_START"] = start;
    const Made again = make("triangles", dir.path(), "again", env, {"--front-end-action=2"});
    ASSERT_EQ(again.run.exit_code, 0) << again.run.err;
    EXPECT_EQ(again.run.out, hand.run.out);
    EXPECT_EQ(again.shot, hand.shot);
    if (have_ffmpeg() && !start.empty()) {
      ASSERT_FALSE(again.frames.empty());
      ASSERT_LE(again.frames.size(), hand.frames.size());
      EXPECT_TRUE(std::equal(again.frames.rbegin(), again.frames.rend(), hand.frames.rbegin()));
    } else if (have_ffmpeg()) {
      EXPECT_EQ(again.frames, hand.frames);
    }
  }

  // Without its keys the input is standard input's, given again: here none, so the first
  // read ends the run as at the end of any input.
  const Made unanswered =
      make("triangles", dir.path(), "none", {{"VGADEMO_START", "1"}}, {"--front-end-action=2"});
  EXPECT_EQ(unanswered.run.exit_code, 100) << unanswered.run.err;

  std::ofstream(dir.path() / "bad.txt") << "vgademo keys 1\ntime 1\nline 0 12\\n\nkey 0.5 999\n";
  const auto bad = testkit::run_program({"triangles",
                                         {{"VGADEMO_KEYS_PLAY", (dir.path() / "bad.txt").string()}},
                                         {"--front-end-action=2"}});
  EXPECT_EQ(bad.exit_code, 64);
  EXPECT_EQ(bad.err, "vgademo: VGADEMO_KEYS_PLAY: " + (dir.path() / "bad.txt").string() +
                         " line 4: a key's code is a number from 0 to 255\n");
}

}  // namespace
