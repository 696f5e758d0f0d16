#include <bit>
#include <cmath>
#include <numbers>

#include "platform/graph/graph.h"
#include "scroller/scroller.h"
#include "vgademo/program.h"

namespace scroller {

using namespace platform::graph;
using namespace platform::dos;

CheckedArray<uint8_t, 0, 99> WaveTable;

const CheckedArray<uint8_t, 0, 15> BarOffsets = [] {
  CheckedArray<uint8_t, 0, 15> offsets;
  const uint8_t values[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1};
  for (int16_t i = 0; i <= 15; ++i) offsets.at(i) = values[i];
  return offsets;
}();

int16_t WaveIndex;
int16_t BarPhase;
int16_t FrameNo;
uint8_t FrameDelay;
uint8_t ScrollSpeed;
bool Paused;
int16_t PauseFrames;
int16_t StripY;
int16_t CopyY;

PaletteTable DacPalette;
PaletteTable BackPalette;
PaletteTable BarPalette;

StripBuffer StripImage;

namespace {

// The video support unit loads a Palette: the table's 768 bytes, as they are.
void LoadDac() {
  SetDacBlock(0, std::bit_cast<Palette>(DacPalette));
}

}  // namespace

void BuildWaveTable() {
  for (int16_t i = 0; i <= 99; ++i) {
    // The language's Round: halves away from zero, as std::round does.
    WaveTable.at(i) =
        static_cast<uint8_t>(std::round(std::sin(i * 2 * std::numbers::pi / 100) * 33 + 100));
  }
}

void RotateBarPalette() {
  const RgbTriple kept = BarPalette.at(0);
  for (int16_t i = 1; i <= 7; ++i) BarPalette.at(i - 1) = BarPalette.at(i);
  BarPalette.at(7) = kept;
}

void ScrollerStartUp() {
  BgiPath = "c:\\zq\\bgi";
  OpenGraphics(1);
  LoadFont();
  BuildWaveTable();
  ClearText();
  StripY = 0;
  AppendStartUpText();

  // A fresh program's palettes are all zeros; start every run from there.
  for (int16_t i = 0; i <= 255; ++i) {
    DacPalette.at(i) = RgbTriple{0, 0, 0};
    BackPalette.at(i) = RgbTriple{0, 0, 0};
    BarPalette.at(i) = RgbTriple{0, 0, 0};
  }
  // Colour 0 and 18..255 stay black; the text starts yellow.
  DacPalette.at(TextColour) = RgbTriple{63, 63, 0};

  // Red from bright at the edges to dark in rows 7 and 8.
  MakeGradient(BackPalette.at(0), RgbTriple{63, 0, 0}, RgbTriple{8, 0, 0}, 8);
  for (int16_t i = 0; i <= 7; ++i) BackPalette.at(15 - i) = BackPalette.at(i);
  // Grey 10, 20, 30, 50, 50, 30, 20, 10.
  MakeGradient(BarPalette.at(0), RgbTriple{10, 10, 10}, RgbTriple{50, 50, 50}, 4);
  for (int16_t i = 0; i <= 3; ++i) BarPalette.at(7 - i) = BarPalette.at(i);

  LoadDac();
  // The strip's first content, which the first frame picks up.
  for (int16_t i = 0; i <= 15; ++i) {
    SetColor(i + 1);
    Line(0, StripY + i, 319, StripY + i);
  }

  FrameDelay = 0;
  ScrollSpeed = 1;
  CopyY = 0;
  Paused = false;
  PauseFrames = -2;
  BarPhase = 0;
  WaveIndex = 0;
  FrameNo = 1;
}

void DrawFrame() {
  for (int16_t j = 0; j <= 15; ++j) DacPalette.at(j + 1) = BackPalette.at(j);
  const uint8_t t = BarOffsets.at(BarPhase);
  for (int16_t j = 0; j <= 7; ++j) DacPalette.at(t + 1 + j) = BarPalette.at(j);
  LoadDac();
  RotateBarPalette();

  SetColor(0);
  GetImage(ScrollSpeed, StripY, 319, StripY + 15, StripImage.data());
  StripY = WaveTable.at(WaveIndex);
  // A move of at most 2 rows leaves at most 2 rows behind, above or below. x 320 is one
  // past the screen; the library's clipping drops it.
  Line(0, StripY - 2, 320, StripY - 2);
  Line(0, StripY - 1, 320, StripY - 1);
  Line(0, StripY + 17, 320, StripY + 17);
  Line(0, StripY + 16, 320, StripY + 16);
  PutImage(0, StripY, StripImage.data(), CopyPut);
  PutImage(0, CopyY, StripImage.data(), CopyPut);

  FeedColumns();
  Delay(FrameDelay);

  if (Paused && PauseFrames == -1) {
    ScrollSpeed = 1;
    Paused = false;
  }
  if (Paused) PauseFrames = PauseFrames - 1;

  BarPhase = (BarPhase + 1) % 16;
  WaveIndex = (WaveIndex + 1) % 100;
  FrameNo = FrameNo + 1;
}

void ScrollerEnd() {
  Delay(3000);
  CloseGraphics();
}

void ScrollerMain() {
  ScrollerStartUp();
  do {
    DrawFrame();
  } while (FrameNo <= FrameCount);
  ScrollerEnd();
}

// The program's entry.
const vgademo::Program program{ScrollerMain};

}  // namespace scroller
