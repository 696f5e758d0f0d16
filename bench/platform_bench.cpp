// The platform's hot paths, each beside its reference on the same bytes in the same run.
//
// Naming, read by scripts/bench.sh: "<figure>/ours" is our call, every other
// "<figure>/<what>" is a reference for it (a bare loop, memcpy, cairo). A counter
// "items" is the number of operations one iteration does, so the table can show the
// time of one (one triangle, one refresh) rather than of the batch.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "bench/whole_run.h"
#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "platform/screen/screen.h"
#include "platform/screen/live/live.h"
#include "platform/vga/vga.h"
#include "video/video.h"

namespace {

using namespace platform;
using namespace platform::graph;

// 320 x 200 in 256 colours through tri256, as the scroller and the picture show run.
void tri256() {
  reset(kit::headless_settings(kit::bundled_disk(), 1.0));
  VideoSupportStartUp();
  BgiPath = "c:\\zq\\bgi";
  OpenGraphics(1);
}

// The detected VGA's 640 x 480 in 16 colours, as the triangles and the dots run.
void vga16() {
  reset(kit::headless_settings(kit::bundled_disk(), 1.0));
  int16_t driver = Detect, mode = 0;
  DetectGraph(driver, mode);
  InitGraph(driver, mode, "");
}

uint8_t* screen_bytes() {
  return vga::adapter().pixels();
}

// Something on the screen and a DAC of many colours, for the presenters.
void busy_screen(bool sixteen) {
  if (sixteen)
    vga16();
  else
    tri256();
  const int n = vga::adapter().width() * vga::adapter().height();
  const uint8_t mask = sixteen ? 15 : 255;
  uint8_t* p = screen_bytes();
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>((i * 7 + i / 320) & mask);
  std::array<uint8_t, 768> table{};
  for (int i = 0; i < 768; ++i) table[i] = static_cast<uint8_t>(i % 64);
  vga::adapter().load_dac_block(0, 256, table.data());
}

void items(benchmark::State& state, int64_t n) {
  state.counters["items"] = static_cast<double>(n);
  state.SetItemsProcessed(state.iterations() * n);
}

// ---- the scroller's strip: 320 x 16 captured and put back one row lower ---------------

void Strip_ours(benchmark::State& state) {
  tri256();
  std::vector<uint8_t> strip(ImageSize(0, 100, 319, 115));
  for (auto _ : state) {
    GetImage(0, 100, 319, 115, strip.data());
    PutImage(0, 101, strip.data(), CopyPut);
  }
  benchmark::DoNotOptimize(strip.data());
}
BENCHMARK(Strip_ours)->Name("Strip320x16/ours");

void Strip_memcpy(benchmark::State& state) {
  tri256();
  std::vector<uint8_t> strip(320 * 16);
  uint8_t* screen = screen_bytes();
  for (auto _ : state) {
    std::memcpy(strip.data(), screen + 100 * 320, 320 * 16);
    benchmark::ClobberMemory();
    std::memcpy(screen + 101 * 320, strip.data(), 320 * 16);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Strip_memcpy)->Name("Strip320x16/two_memcpy");

// ---- 150,000 pixels at random places ---------------------------------------------------

constexpr int kPixels = 150'000;

struct Place {
  int16_t x, y;
};

const std::vector<Place>& random_places() {
  static const std::vector<Place> places = [] {
    std::mt19937 gen(1991);
    std::uniform_int_distribution<int> x(0, 319), y(0, 199);
    std::vector<Place> p(kPixels);
    for (Place& q : p) q = {static_cast<int16_t>(x(gen)), static_cast<int16_t>(y(gen))};
    return p;
  }();
  return places;
}

void PutPixel_ours(benchmark::State& state) {
  tri256();
  const auto& places = random_places();
  for (auto _ : state)
    for (int i = 0; i < kPixels; ++i) PutPixel(places[i].x, places[i].y, static_cast<uint16_t>(i));
  items(state, kPixels);
}
BENCHMARK(PutPixel_ours)->Name("PutPixel150k/ours")->Unit(benchmark::kMicrosecond);

void PutPixel_stores(benchmark::State& state) {
  tri256();
  const auto& places = random_places();
  uint8_t* screen = screen_bytes();
  for (auto _ : state) {
    for (int i = 0; i < kPixels; ++i)
      screen[places[i].y * 320 + places[i].x] = static_cast<uint8_t>(i);
    benchmark::ClobberMemory();
  }
  items(state, kPixels);
}
BENCHMARK(PutPixel_stores)->Name("PutPixel150k/bare_stores")->Unit(benchmark::kMicrosecond);

// ---- lines and rectangles --------------------------------------------------------------

// The reference for a line or rectangle: stores at exactly the bytes ours sets, found by
// drawing it once on a cleared screen.
std::vector<uint32_t> bytes_set_by(void (*draw)()) {
  const int n = vga::adapter().width() * vga::adapter().height();
  std::memset(screen_bytes(), 0, static_cast<size_t>(n));
  draw();
  std::vector<uint32_t> at;
  for (int i = 0; i < n; ++i)
    if (screen_bytes()[i]) at.push_back(static_cast<uint32_t>(i));
  return at;
}

void stores_at(benchmark::State& state, const std::vector<uint32_t>& at) {
  uint8_t* screen = screen_bytes();
  uint8_t c = 1;
  for (auto _ : state) {
    for (uint32_t i : at) screen[i] = c;
    c = static_cast<uint8_t>((c & 7) + 1);
    benchmark::ClobberMemory();
  }
}

// The scroller's erase line, one past the right edge.
void Line_across_ours(benchmark::State& state) {
  tri256();
  SetColor(3);
  for (auto _ : state) Line(0, 100, 320, 100);
}
BENCHMARK(Line_across_ours)->Name("LineAcross320/ours");

void Line_across_memset(benchmark::State& state) {
  tri256();
  for (auto _ : state) {
    std::memset(screen_bytes() + 100 * 320, 3, 320);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Line_across_memset)->Name("LineAcross320/memset");

void diagonal() {
  Line(3, 7, 601, 455);
}

void Line_diagonal_ours(benchmark::State& state) {
  vga16();
  SetColor(5);
  if (state.range(0) == 3) SetLineStyle(SolidLn, 0, ThickWidth);
  for (auto _ : state) diagonal();
}
BENCHMARK(Line_diagonal_ours)->Name("LineDiagonal640/ours")->Arg(1);
BENCHMARK(Line_diagonal_ours)->Name("LineDiagonalThick640/ours")->Arg(3);

void Line_diagonal_stores(benchmark::State& state) {
  vga16();
  SetColor(5);
  if (state.range(0) == 3) SetLineStyle(SolidLn, 0, ThickWidth);
  stores_at(state, bytes_set_by(diagonal));
}
BENCHMARK(Line_diagonal_stores)->Name("LineDiagonal640/bare_stores")->Arg(1);
BENCHMARK(Line_diagonal_stores)->Name("LineDiagonalThick640/bare_stores")->Arg(3);

// The dots' border: one of its rectangles.
void box() {
  Rectangle(10, 10, 629, 469);
}

void Rectangle_ours(benchmark::State& state) {
  vga16();
  SetColor(5);
  for (auto _ : state) box();
}
BENCHMARK(Rectangle_ours)->Name("Rectangle620x460/ours");

void Rectangle_stores(benchmark::State& state) {
  vga16();
  SetColor(5);
  stores_at(state, bytes_set_by(box));
}
BENCHMARK(Rectangle_stores)->Name("Rectangle620x460/bare_stores");

// ---- ClearDevice, the DAC --------------------------------------------------------------

void Clear_ours(benchmark::State& state) {
  if (state.range(0) == 16)
    vga16();
  else
    tri256();
  for (auto _ : state) ClearDevice();
}
BENCHMARK(Clear_ours)->Name("ClearDevice320x200/ours")->Arg(256);
BENCHMARK(Clear_ours)->Name("ClearDevice640x480/ours")->Arg(16);

void Clear_memset(benchmark::State& state) {
  if (state.range(0) == 16)
    vga16();
  else
    tri256();
  const auto n = static_cast<size_t>(vga::adapter().width() * vga::adapter().height());
  for (auto _ : state) {
    std::memset(screen_bytes(), 0, n);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Clear_memset)->Name("ClearDevice320x200/memset")->Arg(256);
BENCHMARK(Clear_memset)->Name("ClearDevice640x480/memset")->Arg(16);

// All 256 registers through the video BIOS, as the scroller does every frame.
void Dac_ours(benchmark::State& state) {
  tri256();
  std::array<uint8_t, 768> table{};
  for (int i = 0; i < 768; ++i) table[i] = static_cast<uint8_t>(i * 5);
  for (auto _ : state) {
    vga::Registers r{.ax = 0x1012, .bx = 0, .cx = 256, .dx = 0, .es_dx = table.data()};
    vga::Intr(0x10, r);
  }
}
BENCHMARK(Dac_ours)->Name("DacLoad256/ours");

// The same 768 bytes taken to 6 bits into a DAC's worth of memory.
void Dac_copy(benchmark::State& state) {
  static std::array<uint8_t, 768> table{}, dac{};
  for (int i = 0; i < 768; ++i) table[i] = static_cast<uint8_t>(i * 5);
  // Seen from outside, so the clobbers below keep every store.
  benchmark::DoNotOptimize(table.data());
  benchmark::DoNotOptimize(dac.data());
  for (auto _ : state) {
    benchmark::ClobberMemory();
    for (int i = 0; i < 768; ++i) dac[i] = table[i] & 63;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Dac_copy)->Name("DacLoad256/masked_copy");

// ---- the presenters: indexed pixels to 32-bit colour, a PNG, a GIF frame --------------

// What the window does at a refresh, at one window pixel per screen pixel: the frame,
// its colours, every pixel looked up.
void Rgb_ours(benchmark::State& state) {
  busy_screen(state.range(0) == 16);
  const int w = vga::adapter().width(), h = vga::adapter().height();
  const screen::window::Size size{w, h};
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  for (auto _ : state) {
    const vga::FrameView f = vga::adapter().frame();
    const auto rgb = screen::rgb8_palette(f);
    std::array<uint32_t, 256> colours{};
    for (size_t i = 0; i < colours.size(); ++i)
      colours[i] = uint32_t{rgb[i].red} << 16 | uint32_t{rgb[i].green} << 8 | rgb[i].blue;
    screen::window::draw_picture(f, colours, 0, {0, 0, w, h}, pixels.data(), size, w);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Rgb_ours)->Name("ToRgb320x200/ours")->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(Rgb_ours)->Name("ToRgb640x480/ours")->Arg(16)->Unit(benchmark::kMicrosecond);

void Rgb_lookup(benchmark::State& state) {
  busy_screen(state.range(0) == 16);
  const int n = vga::adapter().width() * vga::adapter().height();
  std::array<uint32_t, 256> colours{};
  for (uint32_t i = 0; i < 256; ++i) colours[i] = i * 0x010101;
  std::vector<uint32_t> pixels(static_cast<size_t>(n));
  const uint8_t* src = screen_bytes();
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) pixels[i] = colours[src[i]];
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Rgb_lookup)->Name("ToRgb320x200/bare_lookup")->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(Rgb_lookup)->Name("ToRgb640x480/bare_lookup")->Arg(16)->Unit(benchmark::kMicrosecond);

// The window's work at each refresh, without the display: scale into the window's pixels.
void WindowScale(benchmark::State& state) {
  busy_screen(false);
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
BENCHMARK(WindowScale)
    ->Args({960, 720})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

void WritePng(benchmark::State& state) {
  busy_screen(false);
  const auto path = std::filesystem::temp_directory_path() / "vgademo-bench.png";
  const vga::FrameView f = vga::adapter().frame();
  for (auto _ : state) screen::write_png(path, f);
  std::filesystem::remove(path);
}
BENCHMARK(WritePng)->Unit(benchmark::kMicrosecond);

// A second of virtual time in small charges, no listener: the clock's own overhead.
void ClockSecond(benchmark::State& state) {
  reset(kit::headless_settings(kit::bundled_disk(), 1.0));
  for (auto _ : state)
    for (int i = 0; i < 250'000; ++i) core::clock().charge(4000);
}
BENCHMARK(ClockSecond)->Unit(benchmark::kMicrosecond);

// Opening the tri256 driver file as InitGraph does, its DOS name in another case than the
// host's (so each folder on the way is listed), then closing it: through the kernel's
// confined walk, and by hand. The reference is a plain open of the host path (no case
// matched, nothing confined).
void open_driver_file(benchmark::State& state, dos::DriveWalk walk) {
  reset(kit::headless_settings(kit::bundled_disk(), 1.0));
  dos::set_drive_walk(walk);
  for (auto _ : state) {
    dos::Opened o = dos::open_on_drive("C:\\ZQ\\Bgi\\tri256.bgi");
    if (o.error != 0) state.SkipWithError("the driver file did not open");
    benchmark::DoNotOptimize(o.value.get());
  }
  dos::set_drive_walk(dos::DriveWalk::kernel);
}
void Open_kernel(benchmark::State& state) {
  open_driver_file(state, dos::DriveWalk::kernel);
}
void Open_by_hand(benchmark::State& state) {
  open_driver_file(state, dos::DriveWalk::by_hand);
}
BENCHMARK(Open_kernel)->Name("OpenDriverFile/ours");
BENCHMARK(Open_by_hand)->Name("OpenDriverFileByHand/ours");

void Open_plain(benchmark::State& state) {
  const std::string host = (kit::bundled_disk() / "zq/bgi/TRI256.BGI").string();
  for (auto _ : state) {
    dos::HostFd fd(::open(host.c_str(), O_RDONLY | O_CLOEXEC));
    benchmark::DoNotOptimize(fd.get());
  }
}
BENCHMARK(Open_plain)->Name("OpenDriverFile/plain_open");
BENCHMARK(Open_plain)->Name("OpenDriverFileByHand/plain_open");

}  // namespace
