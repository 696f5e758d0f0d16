// The picture show's whole run, its drawing of the picture and one step of its fade.
#include <algorithm>

#include "bench/whole_run.h"
#include "picture/picture.h"
#include "video/video.h"

using namespace picture;

// Initialising this constant registers the run before main starts; FadeSteps is the item count, so
// the table can show one step's time.
static const bool registered = bench::register_whole_run("picture", FadeSteps, [] {
  VideoSupportStartUp();
  PictureMain();
});

namespace {

void picture_on_screen() {
  platform::reset(kit::headless_settings(kit::bundled_disk(), std::nullopt));
  VideoSupportStartUp();
  BgiPath = "c:\\zq\\bgi";
  OpenGraphics(1);
  // Static because PixelBuffer still points here after the function returns.
  static PixelBytes pixels;
  // Worked left to right: i = 320 gives 13, and i = 6302 reaches 256 and wraps to 0.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 13 / 320 % 256);
  PixelBuffer = &pixels;
  // Components stay within 0 to 63: entry 100 becomes 36, 25, 27.
  for (int i = 0; i < 256; ++i)
    PicturePalette[i] = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>(i / 4),
                         static_cast<uint8_t>(63 - i % 64)};
}

void PictureDraw(benchmark::State& state) {
  picture_on_screen();
  for (auto _ : state) DrawPicture();
  PixelBuffer = nullptr;
}

void PictureFadeStep(benchmark::State& state) {
  picture_on_screen();
  int16_t n = 0;
  for (auto _ : state) FadeStep(static_cast<int16_t>(n++ % FadeSteps + 1));
  // The pixels are static storage, so the pointer is dropped without freeing.
  PixelBuffer = nullptr;
}

}  // namespace

BENCHMARK(PictureDraw)->Name("PictureDraw/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(PictureFadeStep)->Name("PictureFadeStep/ours");
