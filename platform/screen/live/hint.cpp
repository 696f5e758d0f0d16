/*
 * Turns lines of text into a small translucent picture and lays it over a finished frame. render()
 * picks a whole font scale from the picture's height, wraps the lines to the columns that fit,
 * fills a box and sets the glyphs' pixels in it. The Overlay it returns carries its own position,
 * so blend() needs only the destination and can lay one overlay over many frames. Nothing is kept
 * between calls.
 */
#include "platform/screen/live/hint.h"

#include <algorithm>
#include <array>

namespace platform::screen::hint {

namespace {

constexpr uint8_t kFont[][kGlyphHeight] = {
#include "platform/screen/live/hint_font.inc"
};
constexpr char kFirst = ' ', kLast = '~';

constexpr uint32_t kBox = 0xD0101010, kText = 0xFFF0F0F0;
constexpr int kPad = 4;  // around the text and from the picture's edge, at scale 1
constexpr int kRowsAScale = 360;  // rows of picture for each whole factor of the font

// Breaks lines longer than `columns` between words (a word longer than that is cut).
std::vector<std::string> wrapped(const std::vector<std::string>& lines, size_t columns) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    // A continuation starts under the line's second column ("  KEY   WHAT"), where it
    // has one that leaves room.
    const size_t key = line.find_first_not_of(' ');
    const size_t gap = key == std::string::npos ? key : line.find("  ", key);
    const size_t second = gap == std::string::npos ? gap : line.find_first_not_of(' ', gap);
    // The indent must stay well below columns, or putting it back would undo the cut and the loop
    // would not end. In "  KEY   WHAT" second is 8, which is used from 18 columns up; below that
    // the indent is 4.
    const std::string indent(second != std::string::npos && second < columns / 2 ? second : 4, ' ');
    std::string rest = line;
    while (rest.size() > columns) {
      size_t cut = rest.rfind(' ', columns);
      // A space inside the indent is no place to break: it would emit only blanks and leave the
      // same text to wrap again.
      if (cut == std::string::npos || cut <= indent.size()) cut = columns;
      out.push_back(rest.substr(0, cut));
      rest = rest.substr(cut);
      rest.erase(0, rest.find_first_not_of(' '));
      if (!rest.empty()) rest = indent + rest;
    }
    out.push_back(rest);
  }
  return out;
}

}  // namespace

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

Overlay render(const std::vector<std::string>& lines, window::Rect picture) {
  Overlay o;
  if (lines.empty() || picture.width <= 0 || picture.height <= 0) return o;
  size_t widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, l.size());
  const auto across = [&](int scale, size_t columns) {
    return static_cast<int>(columns) * kGlyphWidth * scale + 4 * kPad * scale;
  };
  // A picture of 1440 x 1080 starts at scale 3; a line of 60 characters then needs 60 * 24 + 48 =
  // 1488 pixels, so the loop steps down to 2, where it needs 992.
  int scale = std::max(1, picture.height / kRowsAScale);
  while (scale > 1 && across(scale, widest) > picture.width) --scale;
  const int room = picture.width - 4 * kPad * scale;
  // room can be tiny or negative in a narrow picture; the floor of 8 keeps wrapped()'s fallback
  // indent of 4 shorter than a line.
  const size_t columns = static_cast<size_t>(std::max(8, room / (kGlyphWidth * scale)));
  const std::vector<std::string> text = wrapped(lines, columns);
  widest = 0;
  for (const std::string& l : text) widest = std::max(widest, l.size());
  const int pad = kPad * scale;
  o.at.x = picture.x + pad;
  o.at.y = picture.y + pad;
  o.at.width = std::min(across(scale, widest) - 2 * pad, picture.width - 2 * pad);
  o.at.height = std::min(static_cast<int>(text.size()) * kGlyphHeight * scale + 2 * pad,
                         picture.height - 2 * pad);
  if (o.at.width <= 0 || o.at.height <= 0) return Overlay{};
  o.pixels.assign(static_cast<size_t>(o.at.width) * o.at.height, kBox);
  for (size_t row = 0; row < text.size(); ++row)
    for (size_t col = 0; col < text[row].size(); ++col) {
      const char ch = text[row][col];
      // A space has no ink to draw. Bytes outside ASCII are negative or above kLast, depending on
      // char's sign, so either way they never index the font.
      if (ch <= kFirst || ch > kLast) continue;
      const uint8_t* glyph = kFont[ch - kFirst];
      for (int gy = 0; gy < kGlyphHeight; ++gy)
        for (int gx = 0; gx < kGlyphWidth; ++gx) {
          if (!(glyph[gy] & (0x80 >> gx))) continue;
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx) {
              const int x = pad + (static_cast<int>(col) * kGlyphWidth + gx) * scale + sx;
              const int y = pad + (static_cast<int>(row) * kGlyphHeight + gy) * scale + sy;
              // The box may have been cut to the picture's size, so glyphs past its edge are
              // clipped here.
              if (x < o.at.width && y < o.at.height)
                o.pixels[static_cast<size_t>(y) * o.at.width + x] = kText;
            }
        }
    }
  return o;
}

void blend(const Overlay& o, uint32_t* dest, window::Size size, int pitch) {
  for (int y = 0; y < o.at.height; ++y) {
    const int dy = o.at.y + y;
    if (dy < 0 || dy >= size.height) continue;
    for (int x = 0; x < o.at.width; ++x) {
      const int dx = o.at.x + x;
      if (dx < 0 || dx >= size.width) continue;
      const uint32_t s = o.pixels[static_cast<size_t>(y) * o.at.width + x];
      uint32_t& d = dest[static_cast<ptrdiff_t>(dy) * pitch + dx];
      const uint32_t a = s >> 24;
      uint32_t out = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        // Adding 127 rounds to the nearest level: box grey 16 at alpha 208 over white gives (3328
        // + 11985 + 127) / 255 = 60.
        out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
      }
      d = out;
    }
  }
}

}  // namespace platform::screen::hint
