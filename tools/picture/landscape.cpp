#include "tools/picture/landscape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tools::picture {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kHorizon = 132;  // first row of water
constexpr double kSunX = 228, kSunY = 104, kSunRadius = 17;

// Palette layout: one ramp per part of the scene.
constexpr int kShadow = 0;  // the darkest colour: the bank and the near hill's reflection
constexpr int kSky = 1, kSkyCount = 100;
constexpr int kSun = 101, kSunCount = 24;
constexpr int kFarHill = 125, kFarHillCount = 32;
constexpr int kNearHill = 157, kNearHillCount = 32;
constexpr int kWater = 189, kWaterCount = 64;
constexpr int kStar = 253;
constexpr int kGlint = 254;
constexpr int kFarHillReflection = 255;

struct Rgb {
  double r, g, b;
};

constexpr double kPi = 3.14159265358979323846;

// A sine of our own so the bytes do not depend on the host's maths library.
double sine(double x) {
  x -= 2 * kPi * std::floor((x + kPi) / (2 * kPi));
  const double x2 = x * x;
  double term = x, sum = x;
  for (int n = 1; n <= 10; ++n) {
    term *= -x2 / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The sky from the zenith (t 0) to the horizon (t 1).
Rgb sky_colour(double t) {
  struct Stop {
    double t;
    Rgb c;
  };
  static constexpr std::array<Stop, 5> stops{{{0.0, {12, 14, 46}},
                                              {0.35, {58, 40, 104}},
                                              {0.65, {170, 80, 112}},
                                              {0.85, {240, 132, 72}},
                                              {1.0, {255, 200, 116}}}};
  for (size_t i = 1; i < stops.size(); ++i)
    if (t <= stops[i].t)
      return mix(stops[i - 1].c, stops[i].c, (t - stops[i - 1].t) / (stops[i].t - stops[i - 1].t));
  return stops.back().c;
}

// 4 x 4 ordered dither threshold in [0, 1): smooths the steps between ramp entries.
double dither(int x, int y) {
  static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (bayer[y & 3][x & 3] + 0.5) / 16.0;
}

// Entry `first` + round-ish(u * (count - 1)), u in [0, 1], dithered.
int ramp(int first, int count, double u, int x, int y) {
  const int step = static_cast<int>(std::floor(u * (count - 1) + dither(x, y)));
  return first + std::clamp(step, 0, count - 1);
}

double far_ridge(int x) {
  return 113 + 6 * sine(x * 0.021 + 1.0) + 4 * sine(x * 0.057 + 2.3) + 1.5 * sine(x * 0.13);
}

double near_ridge(int x) {
  return 92 + 0.27 * x + 5 * sine(x * 0.035 + 0.5) + 2 * sine(x * 0.11 + 1.7);
}

double sun_distance(double x, double y) {
  return std::sqrt((x - kSunX) * (x - kSunX) + (y - kSunY) * (y - kSunY));
}

// The scene above the water line: sky, sun, far hills, near hill.
int land_pixel(int x, int y) {
  if (y >= near_ridge(x))
    return ramp(kNearHill, kNearHillCount, std::min(1.0, (y - near_ridge(x)) / 30.0), x, y);
  if (y >= far_ridge(x))
    return ramp(kFarHill, kFarHillCount, std::min(1.0, (y - far_ridge(x)) / 19.0), x, y);
  const double d = sun_distance(x, y);
  if (d < kSunRadius) return ramp(kSun, kSunCount, 1.0 - d / kSunRadius, x, y);
  const double t = static_cast<double>(y) / kHorizon;
  const double glow = 0.24 / (1.0 + (d / 38.0) * (d / 38.0));
  return ramp(kSky, kSkyCount, std::min(1.0, t * 0.92 + glow), x, y);
}

// A sprinkle of stars in the dark top of the sky, from a fixed sequence.
void add_stars(std::array<uint8_t, kWidth * kHeight>& image) {
  uint32_t seed = 20240601;
  for (int i = 0; i < 60; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % kWidth);
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>((seed >> 8) % 56);
    uint8_t& p = image[y * kWidth + x];
    if (p < kSky + 28) p = kStar;
  }
}

// The water mirrors the land row for row, its rows pushed sideways by ripples that grow
// toward the viewer, with darker streaks between them.
int water_pixel(const std::array<uint8_t, kWidth * kHeight>& image, int x, int y) {
  const int d = y - kHorizon;
  const double amplitude = 0.6 + d / 16.0;
  const double phase = 0.55 * d * (1.0 + d / 45.0) + x * 0.045;
  const int sx =
      std::clamp(x + static_cast<int>(std::floor(amplitude * sine(phase) + 0.5)), 0, kWidth - 1);
  const int sy = std::max(0, kHorizon - 1 - d);
  const int source = image[sy * kWidth + sx];
  const bool streak = sine(0.9 * d * (1.0 + d / 30.0) + x * 0.012 + 0.6 * sine(x * 0.05)) > 0.55;
  if (source >= kNearHill && source < kNearHill + kNearHillCount) return kShadow;
  if (source >= kFarHill && source < kFarHill + kFarHillCount) return kFarHillReflection;
  if (source >= kSun && source < kSun + kSunCount) return streak ? kWater + 40 : kGlint;
  const int sky = source == kStar ? kSky : source - kSky;
  const int w = kWater + sky * (kWaterCount - 1) / (kSkyCount - 1);
  return streak ? std::max(kWater, w - 8) : w;
}

bool on_bank(int x, int y) {
  if (x >= 86) return false;
  const double u = x / 86.0;
  return y >= 184 + u * u * 16 + sine(x * 0.4) * 0.8;
}

std::array<Rgb, 256> colour_table() {
  std::array<Rgb, 256> c{};
  c[kShadow] = {16, 10, 26};
  for (int i = 0; i < kSkyCount; ++i) c[kSky + i] = sky_colour(i / double(kSkyCount - 1));
  for (int i = 0; i < kSunCount; ++i)
    c[kSun + i] = mix({255, 156, 60}, {255, 250, 220}, i / double(kSunCount - 1));
  for (int i = 0; i < kFarHillCount; ++i)
    c[kFarHill + i] = mix({150, 82, 122}, {88, 50, 94}, i / double(kFarHillCount - 1));
  for (int i = 0; i < kNearHillCount; ++i)
    c[kNearHill + i] = mix({72, 36, 74}, {24, 14, 34}, i / double(kNearHillCount - 1));
  for (int i = 0; i < kWaterCount; ++i) {
    const Rgb s = sky_colour(i / double(kWaterCount - 1));
    c[kWater + i] = {s.r * 0.55, s.g * 0.58 + 4, s.b * 0.62 + 18};
  }
  c[kStar] = {255, 255, 236};
  c[kGlint] = {255, 214, 140};
  c[kFarHillReflection] = {52, 32, 64};
  return c;
}

void put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void put32(std::string& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v & 0xFFFF));
  put16(out, static_cast<uint16_t>(v >> 16));
}

uint8_t to_byte(double v) {
  return static_cast<uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
}

}  // namespace

std::string landscape_bmp() {
  std::array<uint8_t, kWidth * kHeight> image{};  // rows top to bottom
  for (int y = 0; y < kHorizon; ++y)
    for (int x = 0; x < kWidth; ++x) image[y * kWidth + x] = static_cast<uint8_t>(land_pixel(x, y));
  add_stars(image);
  for (int y = kHorizon; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      image[y * kWidth + x] =
          static_cast<uint8_t>(on_bank(x, y) ? kShadow : water_pixel(image, x, y));

  constexpr uint32_t kPixelOffset = 14 + 40 + 256 * 4;
  constexpr uint32_t kPixelBytes = kWidth * kHeight;
  std::string out;
  out.reserve(kPixelOffset + kPixelBytes);
  out += "BM";
  put32(out, kPixelOffset + kPixelBytes);
  put32(out, 0);
  put32(out, kPixelOffset);
  put32(out, 40);
  put32(out, kWidth);
  put32(out, kHeight);  // positive: bottom row first
  put16(out, 1);        // planes
  put16(out, 8);        // bits per pixel
  put32(out, 0);        // no compression
  put32(out, kPixelBytes);
  put32(out, 2835);  // 72 dots per inch, in dots per metre
  put32(out, 2835);
  put32(out, 256);
  put32(out, 256);
  for (const Rgb& c : colour_table()) {
    out += static_cast<char>(to_byte(c.b));
    out += static_cast<char>(to_byte(c.g));
    out += static_cast<char>(to_byte(c.r));
    out += '\0';
  }
  for (int y = kHeight - 1; y >= 0; --y)
    out.append(reinterpret_cast<const char*>(&image[y * kWidth]), kWidth);
  return out;
}

}  // namespace tools::picture
