// One frame of a GIF recording: the picture show's picture with a new DAC, so every
// pixel changes colour and the whole screen is encoded with a colour table of its own,
// as each step of its fade is. Ours is the recorder as a run drives it (the changed
// rectangle, the canvas kept, the file written); the reference is giflib alone encoding
// the same 64,000 pixel values to nowhere.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/whole_run.h"
#include "platform/platform.h"
#include "platform/screen/capture/recording.h"
#include "platform/vga/vga.h"
#include "video/video.h"

namespace {

using namespace platform;

// The pixel values of the bundled picture, top row first or not: the encoder only
// sees their runs.
std::vector<uint8_t> picture_pixels() {
  std::ifstream in(kit::bundled_disk() / "#mydemo" / "yot.bmp", std::ios::binary);
  std::vector<uint8_t> bytes(1078 + 64000);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return {bytes.begin() + 1078, bytes.end()};
}

std::array<uint8_t, 768> dac_table(int shade) {
  std::array<uint8_t, 768> t{};
  for (int i = 0; i < 768; ++i) t[i] = static_cast<uint8_t>((i * 3 + shade) % 64);
  return t;
}

void GifFrame_ours(benchmark::State& state) {
  reset(kit::headless_settings(kit::bundled_disk(), 1.0));
  VideoSupportStartUp();
  BgiPath = "c:\\zq\\bgi";
  OpenGraphics(1);
  const auto pixels = picture_pixels();
  std::copy(pixels.begin(), pixels.end(), vga::adapter().pixels());
  const std::array<std::array<uint8_t, 768>, 2> tables{dac_table(0), dac_table(1)};
  const auto path = std::filesystem::temp_directory_path() / "vgademo-bench.gif";
  auto recorder = screen::make_gif_writer(path);
  constexpr core::Nanos kPeriod = core::kSecond / 50;
  int64_t n = 0;
  for (auto _ : state) {
    vga::adapter().load_dac_block(0, 256, tables[n & 1].data());
    ++n;
    // The refresh that holds sample n, as the clock would hand it over.
    const core::Nanos at = n * kPeriod;
    const auto index = static_cast<uint64_t>(static_cast<__int128>(at) * core::kRefreshMilliHertz /
                                             1'000'000'000'000);
    recorder->on_refresh(index, core::refresh_time(index));
  }
  recorder->finish();
  std::filesystem::remove(path);
}
BENCHMARK(GifFrame_ours)->Name("GifFrame320x200/ours")->Unit(benchmark::kMicrosecond);

int discard(GifFileType*, const GifByteType*, int length) {
  return length;
}

void GifFrame_giflib(benchmark::State& state) {
  const auto pixels = picture_pixels();
  std::array<GifColorType, 256> colours{};
  for (int i = 0; i < 256; ++i)
    colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i * 3),
                  static_cast<GifByteType>(i * 7)};
  int error = 0;
  GifFileType* gif = EGifOpen(nullptr, discard, &error);
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  EGifPutScreenDesc(gif, 320, 200, 8, 0, map);
  for (auto _ : state) {
    EGifPutImageDesc(gif, 0, 0, 320, 200, false, map);
    for (int y = 0; y < 200; ++y)
      EGifPutLine(gif, const_cast<GifByteType*>(pixels.data() + y * 320), 320);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
}
BENCHMARK(GifFrame_giflib)->Name("GifFrame320x200/giflib_alone")->Unit(benchmark::kMicrosecond);

}  // namespace
