// Shared by the picture tests: a small-but-whole picture file whose every colour channel
// and every corner differ, what the screen must show for it, and a drive C: to run on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/testkit/testkit.h"

namespace picture_test {

struct Colour8 {
  uint8_t red, green, blue, reserved;
};

inline constexpr int kHeaderBytes = 1078;
inline constexpr int kPixelBytes = 64000;

// Colour-table entries with a point to them; the rest follow a formula.
inline Colour8 table_entry(int i) {
  switch (i) {
    case 0:
      return {200, 100, 8, 0x11};  // colour 0 is not black: it must fade in too
    case 1:
      return {255, 4, 3, 0xFF};  // 63, 1, 0; the reserved byte is ignored
    case 2:
      return {4, 3, 255, 0x00};  // 1, 0, 63
    case 3:
      return {9, 67, 130, 0x7F};  // 2, 16, 32
    default:
      return {uint8_t(i * 5 + 3), uint8_t(255 - i), uint8_t(i * 3), uint8_t(i ^ 0x5A)};
  }
}

// The colour number the screen shows at (x, y), y 0 at the top. Byte 0 of the pixels is
// the bottom-left pixel, byte 319 the bottom-right, the last byte the top-right.
inline uint8_t screen_pixel(int x, int y) {
  if (x == 0 && y == 199) return 11;
  if (x == 319 && y == 199) return 22;
  if (x == 319 && y == 0) return 33;
  return uint8_t(x * 3 + y * 7);  // 0 now and then, top-left among them
}

// The file: 14 + 40 header bytes (a plain 320 x 200 x 8 header unless told otherwise),
// the colour table, the pixel bytes bottom row first.
inline std::string picture_file(const std::string& headers = "") {
  std::string f;
  auto put16 = [&f](uint32_t v) {
    f += char(v & 0xFF);
    f += char((v >> 8) & 0xFF);
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  if (headers.empty()) {
    f += "BM";
    put32(kHeaderBytes + kPixelBytes);
    put32(0);
    put32(kHeaderBytes);
    put32(40);
    put32(320);
    put32(200);
    put16(1);
    put16(8);
    put32(0);
    put32(kPixelBytes);
    put32(2835);
    put32(2835);
    put32(256);
    put32(256);
  } else {
    f = headers;
    f.resize(54, '\0');
  }
  for (int i = 0; i < 256; ++i) {
    const Colour8 c = table_entry(i);
    f += char(c.blue);
    f += char(c.green);
    f += char(c.red);
    f += char(c.reserved);
  }
  for (int y = 199; y >= 0; --y)
    for (int x = 0; x < 320; ++x) f += char(screen_pixel(x, y));
  return f;
}

// What the screen holds, rows top to bottom.
inline std::vector<uint8_t> screen_pixels() {
  std::vector<uint8_t> p;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) p.push_back(screen_pixel(x, y));
  return p;
}

// The DAC's 6-bit colours for the picture: 8-bit intensities with their low bits dropped.
struct Rgb6 {
  uint8_t red, green, blue;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};
inline Rgb6 picture_colour(int i) {
  const Colour8 c = table_entry(i);
  return {uint8_t(c.red / 4), uint8_t(c.green / 4), uint8_t(c.blue / 4)};
}

// A drive C: with the tri256 driver where the program looks for it.
struct Drive {
  Drive() { dir.copy_from_disk("zq/bgi/TRI256.BGI"); }
  void write_picture(const std::string& bytes) const { dir.write("#mydemo/yot.bmp", bytes); }
  testkit::TempDir dir;
};

}  // namespace picture_test
