// The dots' whole run, and one of their steps.
#include "bench/whole_run.h"
#include "dots/dots.h"

using namespace dots;

static const bool registered = bench::register_whole_run("dots", 300, [] { DotsMain(); });

// The dots bounce for as long as they are stepped, so one scene serves every iteration.
static void DotsStep(benchmark::State& state) {
  platform::reset(kit::headless_settings(kit::bundled_disk(), std::nullopt));
  SetUpScene();
  for (auto _ : state) StepDots();
}
BENCHMARK(DotsStep)->Name("DotsStep/ours");
