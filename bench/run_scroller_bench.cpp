// The scroller's whole run, and one of its frames: the program's own hot loop.
#include "bench/whole_run.h"
#include "scroller/scroller.h"
#include "video/video.h"

using namespace scroller;

static const bool registered = bench::register_whole_run("scroller", FrameCount, [] {
  VideoSupportStartUp();
  ScrollerMain();
});

// At speed max, as a screenshot or a test runs it: drawing costs no virtual time.
static void ScrollerFrame(benchmark::State& state) {
  platform::reset(kit::headless_settings(kit::bundled_disk(), std::nullopt));
  VideoSupportStartUp();
  ScrollerStartUp();
  for (auto _ : state) {
    if (FrameNo > FrameCount) {
      state.PauseTiming();
      ScrollerStartUp();
      state.ResumeTiming();
    }
    DrawFrame();
  }
}
BENCHMARK(ScrollerFrame)->Name("ScrollerFrame/ours");
