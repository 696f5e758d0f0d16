// The platform's hot paths: what the programs call in their loops (PutPixel, lines, the
// strip capture and put, polygon fills, DAC loads) and what every refresh costs a
// presenter (the frame view, the colour conversion, the window's scaling, a PNG).
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench/whole_run.h"
#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "platform/screen/screen.h"
#include "platform/screen/window.h"
#include "platform/vga/vga.h"
#include "video/video.h"

namespace {

using namespace platform;
using namespace platform::graph;

// 320 x 200 in 256 colours through tri256, as the scroller and the picture show run.
void tri256() {
  reset(bench::headless(1.0));
  VideoSupportStartUp();
  BgiPath = "c:\\zq\\bgi";
  OpenGraphics(1);
}

// The detected VGA's 640 x 480 in 16 colours, as the triangles and the dots run.
void vga16() {
  reset(bench::headless(1.0));
  int16_t driver = Detect, mode = 0;
  DetectGraph(driver, mode);
  InitGraph(driver, mode, "");
}

// Something on the screen and a DAC of many colours, for the presenters.
void busy_screen() {
  tri256();
  uint8_t* p = vga::adapter().pixels();
  for (int i = 0; i < 320 * 200; ++i) p[i] = static_cast<uint8_t>(i * 7 + i / 320);
  std::array<uint8_t, 768> table{};
  for (int i = 0; i < 768; ++i) table[i] = static_cast<uint8_t>(i % 64);
  vga::adapter().load_dac_block(0, 256, table.data());
}

void BM_PutPixel(benchmark::State& state) {
  tri256();
  int i = 0;
  for (auto _ : state) {
    PutPixel(static_cast<int16_t>(i % 320), static_cast<int16_t>(i / 320 % 200), 17);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PutPixel);

void BM_LineAcross(benchmark::State& state) {
  tri256();
  SetColor(3);
  int16_t y = 0;
  for (auto _ : state) {
    Line(0, y, 320, y);  // the scroller's erase line, one past the edge
    y = static_cast<int16_t>((y + 1) % 200);
  }
  state.SetItemsProcessed(state.iterations() * 320);
}
BENCHMARK(BM_LineAcross);

void BM_LineThickDiagonal(benchmark::State& state) {
  vga16();
  SetColor(5);
  SetLineStyle(SolidLn, 0, ThickWidth);
  for (auto _ : state) Line(3, 7, 601, 455);
}
BENCHMARK(BM_LineThickDiagonal);

// The scroller's move of its strip: capture 319 x 16, put it back one row lower.
void BM_StripMove(benchmark::State& state) {
  tri256();
  std::vector<uint8_t> strip(ImageSize(1, 100, 319, 115));
  for (auto _ : state) {
    GetImage(1, 100, 319, 115, strip.data());
    PutImage(0, 101, strip.data(), CopyPut);
  }
  state.SetBytesProcessed(state.iterations() * 2 * 319 * 16);
}
BENCHMARK(BM_StripMove);

// What the strip move is measured against: copying its bytes out and back.
void BM_StripMemcpy(benchmark::State& state) {
  tri256();
  std::vector<uint8_t> strip(319 * 16);
  uint8_t* screen = vga::adapter().pixels();
  for (auto _ : state) {
    for (int r = 0; r < 16; ++r) std::memcpy(&strip[r * 319], screen + (100 + r) * 320 + 1, 319);
    for (int r = 0; r < 16; ++r) std::memcpy(screen + (101 + r) * 320, &strip[r * 319], 319);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2 * 319 * 16);
}
BENCHMARK(BM_StripMemcpy);

void BM_FillPolyLargeThick(benchmark::State& state) {
  vga16();
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetFillStyle(SolidFill, 4);
  const PointType triangle[] = {{20, 10}, {630, 200}, {90, 470}, {20, 10}};
  for (auto _ : state) FillPoly(4, triangle);
}
BENCHMARK(BM_FillPolyLargeThick);

void BM_FillPolySmall(benchmark::State& state) {
  vga16();
  SetFillStyle(SolidFill, 4);
  const PointType triangle[] = {{100, 100}, {104, 101}, {101, 106}};
  for (auto _ : state) FillPoly(3, triangle);
}
BENCHMARK(BM_FillPolySmall);

void BM_DacLoadThroughTheBios(benchmark::State& state) {
  tri256();
  std::array<uint8_t, 768> table{};
  for (auto _ : state) {
    vga::Registers r{.ax = 0x1012, .bx = 0, .cx = 256, .dx = 0, .es_dx = table.data()};
    vga::Intr(0x10, r);
  }
}
BENCHMARK(BM_DacLoadThroughTheBios);

void BM_FrameView(benchmark::State& state) {
  busy_screen();
  for (auto _ : state) benchmark::DoNotOptimize(vga::adapter().frame());
}
BENCHMARK(BM_FrameView);

void BM_Rgb8Palette(benchmark::State& state) {
  busy_screen();
  const vga::FrameView f = vga::adapter().frame();
  for (auto _ : state) benchmark::DoNotOptimize(screen::rgb8_palette(f));
}
BENCHMARK(BM_Rgb8Palette);

// The window's work at each refresh, without the display: scale into the window's pixels.
void BM_WindowScale(benchmark::State& state) {
  busy_screen();
  const vga::FrameView f = vga::adapter().frame();
  const screen::window::Size size{static_cast<int>(state.range(0)),
                                  static_cast<int>(state.range(1))};
  const auto rect =
      screen::window::picture_rect(screen::window::base_size(f.width, f.height, f.aspect), size);
  std::array<uint32_t, 256> colours{};
  for (uint32_t i = 0; i < 256; ++i) colours[i] = i * 0x010101;
  std::vector<uint32_t> pixels(static_cast<size_t>(size.width) * size.height);
  for (auto _ : state) {
    screen::window::draw_picture(f, colours, 0, rect, pixels.data(), size, size.width);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(pixels.size()) * 4);
}
BENCHMARK(BM_WindowScale)->Args({960, 720})->Args({1920, 1080})->Args({3840, 2160});

void BM_WritePng(benchmark::State& state) {
  busy_screen();
  const auto path = std::filesystem::temp_directory_path() / "vgademo-bench.png";
  const vga::FrameView f = vga::adapter().frame();
  for (auto _ : state) screen::write_png(path, f);
  std::filesystem::remove(path);
}
BENCHMARK(BM_WritePng)->Unit(benchmark::kMicrosecond);

// A second of virtual time in small charges, no listener: the clock's own overhead.
void BM_ClockSecond(benchmark::State& state) {
  reset(bench::headless(1.0));
  for (auto _ : state)
    for (int i = 0; i < 250'000; ++i) core::clock().charge(4000);
}
BENCHMARK(BM_ClockSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
