// make_font FONT.ttf OUT.bin [PREVIEW.png]: renders the scroller's 16 x 16 font from a
// TrueType font and writes it as the scroller reads it: 96 glyphs for codes 32..127, 32
// bytes each, row r in bytes 2r (columns 0..7) and 2r + 1 (columns 8..15), the least
// significant bit the leftmost column. The optional preview shows the 96 glyphs in a
// 16 x 6 sheet, 4 screen pixels a font pixel.
//
// The glyphs are the font's bold monospaced outlines, hinted, stretched wide and grown by
// a pixel, so the strokes fill the cell and stay readable over the scroller's bars:
// capitals in rows 1..12, the base line under row 12, descenders down to row 15, column
// 15 left blank as the gap between letters and each glyph's ink centred in the other 15.
// Code 32 is blank, and so is 127, which has no character. Every step is fixed, so one
// FreeType and one font file give the same bytes each run.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kCell = 16;
constexpr int kFirstCode = 32, kLastCode = 127;
constexpr int kGlyphs = kLastCode - kFirstCode + 1;
constexpr int kBaseLine = 13;        // first row below the base line
constexpr int kUsedColumns = 15;     // column 15 is the gap
constexpr int kEmX = 24, kEmY = 15;  // pixels per em across and down
constexpr FT_Pos kEmbolden = 64;     // outline growth, 26.6 pixels (1 px)

using Bitmap = std::array<std::array<bool, kCell>, kCell>;  // [row][column]

bool Fail(const std::string& what) {
  std::cerr << "make_font: " << what << '\n';
  return false;
}

// The glyph of `code`, rendered and placed in the cell; false if FreeType refuses.
bool RenderGlyph(FT_Face face, int code, Bitmap& cell) {
  cell = {};
  if (code == 32 || code == 127) return true;
  if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_NO_BITMAP) != 0)
    return Fail("no glyph for code " + std::to_string(code));
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return Fail("glyph is not an outline");
  FT_Outline_Embolden(&slot->outline, kEmbolden);
  // Centre the ink in the used columns, by whole pixels so stems stay sharp.
  FT_BBox box;
  FT_Outline_Get_CBox(&slot->outline, &box);
  const FT_Pos shift = kUsedColumns * 32 - (box.xMin + box.xMax) / 2;
  FT_Outline_Translate(&slot->outline, (shift + 32) & ~FT_Pos(63), 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return Fail("cannot render");
  const FT_Bitmap& bm = slot->bitmap;
  for (unsigned y = 0; y < bm.rows; ++y) {
    for (unsigned x = 0; x < bm.width; ++x) {
      const int row = kBaseLine - slot->bitmap_top + int(y);
      const int column = slot->bitmap_left + int(x);
      if (row < 0 || row >= kCell || column < 0 || column >= kUsedColumns) continue;
      if (bm.buffer[y * unsigned(bm.pitch) + x] >= 128) cell[row][column] = true;
    }
  }
  return true;
}

void PackGlyph(const Bitmap& cell, uint8_t* out) {
  for (int r = 0; r < kCell; ++r) {
    uint8_t low = 0, high = 0;
    for (int k = 0; k < 8; ++k) {
      if (cell[r][k]) low |= uint8_t(1 << k);
      if (cell[r][8 + k]) high |= uint8_t(1 << k);
    }
    out[2 * r] = low;
    out[2 * r + 1] = high;
  }
}

bool WritePreview(const char* path, const std::vector<Bitmap>& cells) {
  constexpr int kScale = 4, kPerRow = 16, kBorder = 1;
  constexpr int kPitch = (kCell + kBorder) * kScale;
  const int width = kPerRow * kPitch, height = (kGlyphs / kPerRow) * kPitch;
  std::vector<uint8_t> grey(size_t(width) * height, 0);
  for (int g = 0; g < kGlyphs; ++g) {
    const int ox = (g % kPerRow) * kPitch, oy = (g / kPerRow) * kPitch;
    for (int y = 0; y < kCell * kScale; ++y)
      for (int x = 0; x < kCell * kScale; ++x)
        grey[size_t(oy + y) * width + ox + x] = cells[g][y / kScale][x / kScale] ? 255 : 60;
  }
  FILE* f = std::fopen(path, "wb");
  if (!f) return Fail(std::string("cannot write ") + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return Fail(std::string("cannot write ") + path);
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, grey.data() + size_t(y) * width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 || Fail(std::string("cannot write ") + path);
}

// Renders all 96 glyphs of the font at `path` into `cells`.
bool RenderFont(const char* path, std::vector<Bitmap>& cells) {
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return Fail("cannot start FreeType");
  FT_Face face;
  bool ok = FT_New_Face(library, path, 0, &face) == 0 ||
            Fail(std::string("cannot read the font ") + path);
  if (ok) ok = FT_Set_Pixel_Sizes(face, kEmX, kEmY) == 0 || Fail("cannot size the font");
  for (int code = kFirstCode; ok && code <= kLastCode; ++code)
    ok = RenderGlyph(face, code, cells[code - kFirstCode]);
  FT_Done_FreeType(library);  // and the face with it
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: make_font FONT.ttf OUT.bin [PREVIEW.png]\n";
    return 2;
  }
  std::vector<Bitmap> cells(kGlyphs);
  if (!RenderFont(argv[1], cells)) return 1;
  std::string bytes(kGlyphs * 32, '\0');
  for (int g = 0; g < kGlyphs; ++g) PackGlyph(cells[g], reinterpret_cast<uint8_t*>(&bytes[32 * g]));

  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (!out) return Fail(std::string("cannot write ") + argv[2]), 1;
  if (argc == 4 && !WritePreview(argv[3], cells)) return 1;
  return 0;
}
