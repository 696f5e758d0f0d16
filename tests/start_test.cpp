// A run started anywhere (VGADEMO_START) against the whole run, for each program: every
// refresh it shows, from the first at or after its start, is the whole run's refresh of
// that index, pixel for pixel and colour for colour.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dots/dots.h"
#include "picture/picture.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "platform/screen/screen.h"
#include "scroller/scroller.h"
#include "tests/testkit/testkit.h"
#include "triangles/triangles.h"
#include "video/video.h"

namespace {

using namespace platform;

// Each refresh a presenter is shown: its index and a digest of the screen then.
class Shown final : public core::RefreshListener {
 public:
  void on_refresh(uint64_t index, core::Nanos) override {
    const vga::FrameView f = vga::adapter().frame();
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    mix(f.graphics);
    for (int i = 0; i < f.width * f.height; ++i) mix(f.pixels[i]);
    for (const vga::Rgb6& c : f.palette) mix(c.red), mix(c.green), mix(c.blue);
    refreshes.emplace_back(index, h);
  }
  std::vector<std::pair<uint64_t, uint64_t>> refreshes;
};

struct Program {
  const char* name;
  std::function<void()> body;
  // Moments inside the run, in seconds: in its drawing (a fade where it has one) and in
  // the hold before its end.
  double drawing, hold;
};

// The run with `start`, watched as a presenter is: the refreshes shown, the exit code.
std::vector<std::pair<uint64_t, uint64_t>> shown_from(const Program& p,
                                                      std::optional<core::Nanos> start,
                                                      std::string* err, core::Nanos* end) {
  auto s = testkit::headless_settings(testkit::bundled_disk());
  s.time_of_day_ns = 12LL * 3600 * core::kSecond;
  s.start_ns = start;
  Shown shown;
  testkit::CapturedConsole console;
  const int code = run_with(s, p.name, [&] {
    core::clock().add_listener(&shown);
    p.body();
    *end = core::clock().now();
  });
  EXPECT_EQ(code, 0) << console.err();
  *err = console.err();
  return shown.refreshes;
}

TEST(StartAnywhere, EachProgramShowsFromItsStartWhatTheWholeRunShowsThere) {
  const Program programs[] = {
      {"scroller",
       [] {
         VideoSupportStartUp();
         scroller::ScrollerMain();
       },
       12.5, 34.5},
      {"triangles", [] { triangles::TrianglesMain(); }, 0.3, 2.0},
      {"picture",
       [] {
         VideoSupportStartUp();
         picture::PictureMain();
       },
       0.26, 1.5},
      {"dots", [] { dots::DotsMain(); }, 0.3, 2.0},
  };
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    std::string err;
    core::Nanos end = 0;
    const auto whole = shown_from(p, std::nullopt, &err, &end);
    ASSERT_FALSE(whole.empty());
    ASSERT_EQ(whole.front().first, 1u);
    const uint64_t last = whole.back().first;
    const auto seconds = [](double s) { return static_cast<core::Nanos>(s * core::kSecond); };
    const core::Nanos starts[] = {0,
                                  seconds(p.drawing),
                                  seconds(p.hold),
                                  core::refresh_time(last),
                                  core::refresh_time(last) - 1,
                                  core::refresh_time(last) + 1,
                                  end + core::kSecond};
    for (const core::Nanos start : starts) {
      SCOPED_TRACE("start at " + std::to_string(start) + " ns");
      core::Nanos ended = 0;
      const auto from = shown_from(p, start, &err, &ended);
      EXPECT_EQ(ended, end);
      uint64_t first = 1;
      while (first <= last && core::refresh_time(first) < start) ++first;
      const std::vector<std::pair<uint64_t, uint64_t>> want(
          whole.begin() + static_cast<std::ptrdiff_t>(first - 1), whole.end());
      EXPECT_EQ(from, want);
      const bool past = start > core::refresh_time(last);
      EXPECT_EQ(err.find("before its start") != std::string::npos, past) << err;
    }
  }
}

// A seek ends the run for the runner to start it afresh at the moment asked, with what it
// read given again: the console need not answer twice, and the run goes there unseen.
TEST(StartAnywhere, ASeekRunsTheProgramAgainFromThereWithItsInput) {
  auto s = testkit::headless_settings(testkit::bundled_disk());
  testkit::CapturedConsole console("7\n");
  std::vector<std::pair<int32_t, core::Nanos>> passes;
  const int code = run_seeking(s, "seeking", [&] {
    const int32_t v = dos::ReadInt();
    passes.emplace_back(v, core::clock().start());
    core::clock().wait(2 * core::kSecond);
    if (passes.size() == 1) {
      screen::ask_seek(core::kSecond);
      core::end_program(core::kExitSeek);
    }
  });
  EXPECT_EQ(code, 0) << console.err();
  const std::vector<std::pair<int32_t, core::Nanos>> want = {{7, 0}, {7, core::kSecond}};
  EXPECT_EQ(passes, want);
  EXPECT_EQ(console.err(), "");
}

}  // namespace
