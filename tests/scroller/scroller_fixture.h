// Shared by the scroller tests: a font whose glyphs tell their columns and rows apart, a
// drive C: with the tri256 driver and a font, a start-up of the program in this process,
// and a recorder of the drawing calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/platform.h"
#include "platform/vga/vga.h"
#include "scroller/scroller.h"
#include "tests/testkit/testkit.h"
#include "video/video.h"

namespace scroller_test {

using namespace ::scroller;

// A font file: 96 glyphs of 16 rows of 2 bytes, least significant bit leftmost.
class FontFile {
 public:
  FontFile() : bytes_(3072, '\0') {}
  FontFile& set(int code, int row, int column) {
    bytes_[32 * (code - 32) + 2 * row + column / 8] |= char(1 << (column % 8));
    return *this;
  }
  FontFile& set_byte(int code, int row, int byte, uint8_t value) {
    bytes_[32 * (code - 32) + 2 * row + byte] = char(value);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// 'A' is a diagonal, column g set in row g only, so a flip of rows or columns, a wrong
// column or an off-by-one all show. The space has ink of its own (column 0 at rows 0, 1
// and 15, column 1 at row 7) so the gap fill's use of it shows too.
inline FontFile test_font() {
  FontFile f;
  for (int g = 0; g < 16; ++g) f.set('A', g, g);
  f.set(' ', 0, 0).set(' ', 1, 0).set(' ', 15, 0).set(' ', 7, 1);
  return f;
}

// Colour of row r of column `column` of glyph `code` in `font`, as the feed draws it.
inline int glyph_colour(const FontFile& font, int code, int row, int column) {
  const uint8_t byte = uint8_t(font.bytes()[32 * (code - 32) + 2 * row + column / 8]);
  return (byte >> (column % 8)) & 1 ? 17 : row + 1;
}

inline std::string chr(int c) {
  return std::string(1, char(c));
}

// Every drawing call, in order.
struct Recorder : platform::graph::Tracer {
  enum Kind { kPixel, kLine, kGetImage, kPutImage, kSetColor };
  struct Call {
    Kind kind;
    int a, b, c, d;
    friend bool operator==(const Call&, const Call&) = default;
  };
  std::vector<Call> calls;

  void put_pixel(int16_t x, int16_t y, uint16_t colour) override {
    calls.push_back({kPixel, x, y, colour, 0});
  }
  void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) override {
    calls.push_back({kLine, x1, y1, x2, y2});
  }
  void get_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2) override {
    calls.push_back({kGetImage, x1, y1, x2, y2});
  }
  void put_image(int16_t x, int16_t y, uint16_t op) override {
    calls.push_back({kPutImage, x, y, op, 0});
  }
  void set_color(uint16_t colour) override { calls.push_back({kSetColor, colour, 0, 0, 0}); }

  std::vector<Call> pixels() const {
    std::vector<Call> p;
    for (const Call& c : calls)
      if (c.kind == kPixel) p.push_back(c);
    return p;
  }
};

inline void PrintTo(const Recorder::Call& c, std::ostream* os) {
  static const char* const names[] = {"PutPixel", "Line", "GetImage", "PutImage", "SetColor"};
  *os << names[c.kind] << "(" << c.a << ", " << c.b << ", " << c.c << ", " << c.d << ")";
}

// The program's start-up run in this process on a drive C: of its own, the platform
// reset before. Tests then call the frame loop's and the feed's routines themselves.
class Scroller : public testing::Test {
 protected:
  void SetUp() override { drive.copy_from_disk("zq/bgi/TRI256.BGI"); }
  void TearDown() override { platform::graph::set_tracer(nullptr); }

  void start_up(const std::string& font) {
    drive.write("Chars.bin", font);
    platform::reset(testkit::headless_settings(drive.path()));
    VideoSupportStartUp();
    ScrollerStartUp();
  }
  void start_up_with_bundled_font() {
    drive.copy_from_disk("Chars.bin");
    platform::reset(testkit::headless_settings(drive.path()));
    VideoSupportStartUp();
    ScrollerStartUp();
  }
  // Replaces the text and puts the feed at its start.
  void use_text(const std::string& codes) {
    ClearText();
    AppendText(codes);
  }
  void record() { platform::graph::set_tracer(&recorder); }

  static int pixel(int x, int y) { return platform::vga::adapter().pixels()[y * 320 + x]; }

  testkit::TempDir drive;
  testkit::CapturedConsole console;
  Recorder recorder;
};

}  // namespace scroller_test
