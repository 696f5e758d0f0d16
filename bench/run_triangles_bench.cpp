// The triangle show's whole run, and one triangle of it (random corners, pattern and
// depth, as the show draws them: the mean over many iterations is the show's).
#include "bench/whole_run.h"
#include "triangles/triangles.h"

using namespace triangles;

static const bool registered =
    bench::register_whole_run("triangles", ShowEnd - 1, [] { TrianglesMain(); });

static void ShowTriangle(benchmark::State& state) {
  platform::reset(kit::headless_settings(kit::bundled_disk(), std::nullopt));
  StartGraphics();
  MaxColour = static_cast<int16_t>(platform::graph::GetMaxColor());
  MaxX = platform::graph::GetMaxX();
  MaxY = platform::graph::GetMaxY();
  TriangleCount = 1;
  for (auto _ : state) ShowNextTriangle();
}
BENCHMARK(ShowTriangle)->Name("ShowTriangle/ours")->Unit(benchmark::kMicrosecond);
