#include "picture/picture.h"

#include "platform/graph/graph.h"
#include "vgademo/program.h"

namespace picture {

using namespace platform::graph;
using namespace platform::dos;

Palette PicturePalette;
Palette FadePalette;
HeaderBytes* HeaderBuffer = nullptr;
PixelBytes* PixelBuffer = nullptr;
File PictureFile;

void ReadPicture() {
  BlockRead(PictureFile, HeaderBuffer->data(), sizeof(HeaderBytes));
  const HeaderBytes& header = *HeaderBuffer;
  // The colour table is blue, green, red, reserved; the DAC takes 6 bits of each.
  for (int16_t i = 0; i <= 255; ++i) {
    // Entry 1 starts at byte 58, so its red is byte 60; an intensity of 255 becomes 63.
    PicturePalette[i].Red = header[56 + 4 * i] / 4;
    PicturePalette[i].Green = header[55 + 4 * i] / 4;
    PicturePalette[i].Blue = header[54 + 4 * i] / 4;
  }
  BlockRead(PictureFile, PixelBuffer->data(), sizeof(PixelBytes));
}

void DrawPicture() {
  const PixelBytes& pixels = *PixelBuffer;
  // The counter must be unsigned: 64000 is beyond int16_t but fits uint16_t.
  for (uint16_t k = 0; k < sizeof(PixelBytes); ++k) {
    const uint8_t c = pixels[k];
    // Rows are stored bottom up: k = 0 lands at (0, 199), k = 320 at (0, 198), k = 63999 at (319,
    // 0).
    if (c != 0) PutPixel(k % PictureWidth, PictureHeight - 1 - k / PictureWidth, c);
  }
}

void FadeStep(int16_t n) {
  // Integer arithmetic, remainder dropped: n * p is at most 50 * 63.
  for (int16_t i = 0; i <= 255; ++i) {
    // Multiplying first matters: 25 * 63 / 50 gives 31, whereas 25 / 50 would already be 0.
    FadePalette[i].Red = n * PicturePalette[i].Red / FadeSteps;
    FadePalette[i].Green = n * PicturePalette[i].Green / FadeSteps;
    FadePalette[i].Blue = n * PicturePalette[i].Blue / FadeSteps;
  }
  SetDacBlock(0, FadePalette);
}

void PictureMain() {
  FadePalette.fill(RgbTriple{0, 0, 0});
  PicturePalette.fill(RgbTriple{0, 0, 0});
  PixelBuffer = static_cast<PixelBytes*>(GetMem(sizeof(PixelBytes)));
  HeaderBuffer = static_cast<HeaderBytes*>(GetMem(sizeof(HeaderBytes)));
  BgiPath = "c:\\zq\\bgi";
  Assign(PictureFile, "c:\\#mydemo\\yot.bmp");
  // Record size 1 makes BlockRead's counts bytes.
  Reset(PictureFile, 1);
  OpenGraphics(1);
  // PicturePalette is still all zeros: nothing drawn from here on can be seen.
  SetDacBlock(0, PicturePalette);
  ReadPicture();
  DrawPicture();
  FreeMem(PixelBuffer, sizeof(PixelBytes));
  PixelBuffer = nullptr;
  FreeMem(HeaderBuffer, sizeof(HeaderBytes));
  HeaderBuffer = nullptr;
  for (int16_t n = 1; n <= FadeSteps; ++n) FadeStep(n);
  SetDacBlock(0, PicturePalette);
  Delay(3000);
  CloseGraphics();
  Close(PictureFile);
}

// The program's entry.
const vgademo::Program program{PictureMain};

}  // namespace picture
