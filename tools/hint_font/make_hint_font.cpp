// make_hint_font FONT.ttf OUT.inc: renders the live screen's hint font, 8 x 16 cells for
// codes 32..126, and writes it as C++ initialisers: 16 bytes a glyph, one a row, the most
// significant bit the leftmost column. The glyphs are the font's bold monospaced outlines,
// hinted and thresholded, so they stay sharp at whole factors; one FreeType and one font
// file give the same bytes each run.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr int kWidth = 8, kHeight = 16;
constexpr int kBaseLine = 12;  // first row below the base line
constexpr int kFirstCode = 32, kLastCode = 126;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_hint_font FONT.ttf OUT.inc\n";
    return 2;
  }
  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, 13) != 0) {
    std::cerr << "make_hint_font: cannot read the font " << argv[1] << '\n';
    return 1;
  }
  std::ofstream out(argv[2], std::ios::trunc);
  out << "// Made by tools/hint_font from DejaVu Sans Mono Bold: codes 32..126, 16 rows each.\n";
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    uint8_t rows[kHeight] = {};
    if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
      std::cerr << "make_hint_font: no glyph for code " << code << '\n';
      return 1;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    // The ink centred in columns 0..6: column 7 is the gap between letters.
    const int left = (kWidth - 1 - int(bm.width)) / 2;
    for (unsigned y = 0; y < bm.rows; ++y)
      for (unsigned x = 0; x < bm.width; ++x) {
        const int row = kBaseLine - slot->bitmap_top + int(y);
        const int column = left + int(x);
        if (row < 0 || row >= kHeight || column < 0 || column >= kWidth) continue;
        if (bm.buffer[y * unsigned(bm.pitch) + x / 8] & (0x80 >> (x % 8)))
          rows[row] |= uint8_t(0x80 >> column);
      }
    out << "{";
    for (int r = 0; r < kHeight; ++r) out << (r ? "," : "") << int(rows[r]);
    out << "},  // " << (code == ' '    ? std::string("space")
                           : code == '\\' ? std::string("backslash")
                                           : std::string(1, char(code)))
        << '\n';
  }
  FT_Done_FreeType(library);
  out.close();
  return out ? 0 : 1;
}
