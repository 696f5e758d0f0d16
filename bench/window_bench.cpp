// The window's CPU per presented refresh, on a display (Xvfb in CI: scripts/bench.sh
// starts one of 3840 x 2160 when DISPLAY is not set): the 320 x 200 screen shown in a
// window of 1920 x 1080 and of 3840 x 2160, through SDL's renderer ("ours") beside the
// window's surface drawn on the CPU ("surface", the path used where no renderer starts);
// sharp, and the crt look, each on its own; and the refresh held for the display's rate
// beside the exact rate.
//
// The time is the whole process's CPU (a GL driver may draw on threads of its own), per
// refresh, on the real clock without vsync, so every refresh is presented.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "kit/kit.h"
#include "platform/platform.h"
#include "platform/screen/live/live.h"
#include "platform/vga/vga.h"

namespace {

using namespace platform;

constexpr core::Nanos kPeriod = core::kSecond * 1000 / core::kRefreshMilliHertz;

void busy_screen() {
  vga::Adapter& a = vga::adapter();
  a.set_mode(vga::ModeId::vga_320x200x256);
  for (int i = 0; i < 64000; ++i) a.pixels()[i] = static_cast<uint8_t>(i * 7 + i / 320);
  std::array<uint8_t, 768> table{};
  for (int i = 0; i < 768; ++i) table[i] = static_cast<uint8_t>(i % 64);
  a.load_dac_block(0, 256, table.data());
}

void Present(benchmark::State& state, int w, int h, bool surface, bool sharp, bool crt,
             bool display_rate) {
  if (!display_available()) {
    state.SkipWithError("no display (run under xvfb-run -s '-screen 0 3840x2160x24')");
    return;
  }
  auto settings = kit::headless_settings(kit::bundled_disk(), 1.0);
  settings.display = core::Display::window;
  settings.clock = core::ClockMode::real;
  settings.vsync = false;
  settings.scale = sharp ? core::Scale::sharp : core::Scale::nearest;
  settings.look = crt ? core::Look::crt : core::Look::flat;
  settings.rate = display_rate ? core::Rate::display : core::Rate::exact;
  screen::window::set_surface_only(surface);
  const int code = run_with(settings, "bench", [&] {
    busy_screen();
    SDL_Window* window = nullptr;
    for (uint32_t id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
    SDL_SetWindowSize(window, w, h);
    core::clock().wait(kPeriod * 10);  // the new size taken, the textures made
    for (auto _ : state) core::clock().wait(kPeriod);
  });
  screen::window::set_surface_only(false);
  if (code != 0) state.SkipWithError(("exit code " + std::to_string(code)).c_str());
}

void register_all() {
  struct Run {
    const char* name;
    bool surface, sharp, crt, display_rate;
  };
  // "PresentSharp..." is a figure of its own: sharp has no surface path to compare with.
  // "PresentCrt..." is held to sharp's, the other picture that fills the screen, measured
  // again beside it.
  // "PresentRate..." is the display's rate (a refresh shown for whole display refreshes)
  // beside the exact one, per emulated refresh.
  const Run runs[] = {{"Present%s/ours", false, false, false, false},
                      {"Present%s/surface", true, false, false, false},
                      {"PresentSharp%s/ours", false, true, false, false},
                      {"PresentCrt%s/ours", false, false, true, false},
                      {"PresentCrt%s/sharp", false, true, false, false},
                      {"PresentRate%s/ours", false, false, false, true},
                      {"PresentRate%s/exact", false, false, false, false}};
  for (const auto& [w, h] : {std::pair{1920, 1080}, {3840, 2160}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    for (const Run& r : runs) {
      char name[64];
      std::snprintf(name, sizeof name, r.name, size.c_str());
      benchmark::RegisterBenchmark(
          name,
          [w = w, h = h, r](benchmark::State& st) {
            Present(st, w, h, r.surface, r.sharp, r.crt, r.display_rate);
          })
          ->Iterations(140)
          ->MeasureProcessCPUTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
}
const bool registered = (register_all(), true);

}  // namespace
