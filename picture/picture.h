// The picture show: a 320 x 200 picture in 256 colours read from "c:\#mydemo\yot.bmp",
// drawn while every colour is black, faded in over 50 palette steps, held for 3000 ms.
//
// Plain procedures over the globals below, which live for the whole run. PictureMain is
// the program's main line (the video support unit's start-up has run before it);
// ReadPicture, DrawPicture and FadeStep are its steps, callable on their own by tests
// once the platform is reset: ReadPicture needs the buffers taken and the file open,
// DrawPicture and FadeStep need graphics on.
//
// The file is read by fixed offsets whatever its headers say: 1078 bytes of headers and
// colour table (entry i at byte 54 + 4i, blue, green, red, reserved; 8-bit intensities),
// then 64000 pixel bytes, bottom row first, each row left to right. Bytes after those
// are not read. A short file ends the program with run-time error 100.
#pragma once

#include <array>
#include <cstdint>

#include "platform/dos/dos.h"
#include "video/video.h"

namespace picture {

inline constexpr int16_t PictureWidth = 320;
inline constexpr int16_t PictureHeight = 200;
inline constexpr int16_t FadeSteps = 50;

using HeaderBytes = std::array<uint8_t, 1078>;
using PixelBytes = std::array<uint8_t, 64000>;
static_assert(sizeof(HeaderBytes) == 14 + 40 + 256 * 4);
static_assert(sizeof(PixelBytes) == PictureWidth * PictureHeight);

// The picture's own colours, 6-bit; all zeros until ReadPicture fills them.
extern Palette PicturePalette;
// The colours of the fade step last loaded.
extern Palette FadePalette;
// Both taken from the heap by PictureMain and given back once the picture is drawn.
extern HeaderBytes* HeaderBuffer;
extern PixelBytes* PixelBuffer;
// Open, record size 1, from before graphics start until after they end.
extern platform::dos::File PictureFile;

// Reads the headers and colour table into HeaderBuffer, makes PicturePalette of the
// colour table (each intensity divided by 4), reads the pixel bytes into PixelBuffer.
void ReadPicture();
// Sets every pixel whose byte is not 0; the rest keep colour 0 of the cleared screen.
void DrawPicture();
// Loads fade step `n` (1..50) into the DAC: n fiftieths of every picture colour.
void FadeStep(int16_t n);
// The whole run, from clearing the palettes to closing the file.
void PictureMain();

}  // namespace picture
