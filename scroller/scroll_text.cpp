#include <string>

#include "platform/graph/graph.h"
#include "scroller/scroller.h"

namespace scroller {

using namespace platform::graph;
using namespace platform::dos;

FontTable Font;

const CheckedArray<uint8_t, 0, 7> BitMask = [] {
  CheckedArray<uint8_t, 0, 7> masks;
  for (int16_t k = 0; k <= 7; ++k) masks.at(k) = uint8_t(1 << k);
  return masks;
}();

CheckedArray<uint8_t, 1, 250> ScrollText;
uint16_t TextLength;
int16_t TextPos;
int16_t GlyphColumn;

namespace {

constexpr uint16_t MaxTextLength = 248;

// The command codes that mean something; every other code from 128 up does nothing.
constexpr uint8_t SpeedOne = 128, SpeedTwo = 129, SpeedFour = 130, SpeedEight = 131,
                  SpeedSixteen = 132, Pause = 133;
constexpr uint8_t YellowText = 140, GreenText = 141, BlackText = 142, GreyText = 143,
                  DarkRedText = 144;
constexpr uint8_t BlueBand = 150, YellowBars = 160, RedBars = 161;
constexpr uint8_t CopyToTop = 170, CopyToMiddle = 171, CopyToBottom = 172;

std::string Code(uint8_t c) {
  return std::string(1, char(c));
}

std::string Spaces(int n) {
  return std::string(n, ' ');
}

// Column `column` of `glyph`, drawn at x `x` of the moving strip.
void PutGlyphColumn(const Glyph& glyph, int16_t column, int16_t x) {
  for (int16_t r = 0; r <= 15; ++r) {
    const bool set = (glyph.at(r).at(column / 8) & BitMask.at(column % 8)) != 0;
    PutPixel(x, StripY + r, set ? TextColour : r + 1);
  }
}

// The copy strip goes to `y` with its content shifted left by ScrollSpeed, as the moving
// strip is in a frame. The drawing colour is left at 16.
void MoveCopyStrip(int16_t y) {
  GetImage(ScrollSpeed, CopyY, 319, CopyY + 15, StripImage.data());
  SetColor(0);
  for (int16_t r = 0; r <= 15; ++r) Line(0, CopyY + r, 319, CopyY + r);
  CopyY = y;
  for (int16_t r = 0; r <= 15; ++r) {
    SetColor(r + 1);
    Line(0, CopyY + r, 319, CopyY + r);
  }
  PutImage(0, CopyY, StripImage.data(), CopyPut);
}

void ObeyCommand(uint8_t c) {
  switch (c) {
    case SpeedOne:
      ScrollSpeed = 1;
      break;
    case SpeedTwo:
      ScrollSpeed = 2;
      break;
    case SpeedFour:
      ScrollSpeed = 4;
      break;
    case SpeedEight:
      ScrollSpeed = 8;
      break;
    case SpeedSixteen:
      ScrollSpeed = 16;
      break;
    case Pause:
      // The frame loop ends the pause; a second one meanwhile changes nothing.
      if (!Paused) {
        Paused = true;
        PauseFrames = 100;
        ScrollSpeed = 0;
      }
      break;
    case YellowText:
      DacPalette.at(TextColour) = RgbTriple{63, 63, 0};
      break;
    case GreenText:
      DacPalette.at(TextColour) = RgbTriple{0, 63, 0};
      break;
    case BlackText:
      DacPalette.at(TextColour) = RgbTriple{0, 0, 0};
      break;
    case GreyText:
      DacPalette.at(TextColour) = RgbTriple{32, 32, 32};
      break;
    case DarkRedText:
      DacPalette.at(TextColour) = RgbTriple{32, 0, 0};
      break;
    case BlueBand:
      for (int16_t i = 0; i <= 7; ++i) {
        BarPalette.at(i).Red = 0;
        BarPalette.at(i).Green = 0;
      }
      break;
    case YellowBars:
      for (int16_t i = 0; i <= 15; ++i) BackPalette.at(i).Green = BackPalette.at(i).Red;
      break;
    case RedBars:
      for (int16_t i = 0; i <= 15; ++i) BackPalette.at(i).Green = 0;
      break;
    case CopyToTop:
      MoveCopyStrip(0);
      break;
    case CopyToMiddle:
      MoveCopyStrip(48);
      break;
    case CopyToBottom:
      MoveCopyStrip(183);
      break;
    default:
      break;
  }
}

// On to the next character; after the last one the text starts again. The command path
// wraps too, so a text ending in a command never reads past its end.
void NextTextPos() {
  TextPos = TextPos + 1;
  if (TextPos == int32_t(TextLength) + 1) TextPos = 1;
}

}  // namespace

void LoadFont() {
  File fontFile;
  Assign(fontFile, "Chars.bin");
  Reset(fontFile, sizeof(FontTable));
  BlockRead(fontFile, Font.data(), 1);
  Close(fontFile);
}

void ClearText() {
  // A fresh program's text is all zeros; start every run from there.
  for (int16_t i = 1; i <= 250; ++i) ScrollText.at(i) = 0;
  TextLength = 0;
  TextPos = 1;
  GlyphColumn = 0;
}

void AppendText(std::string_view codes) {
  // The string type holds at most 255 characters.
  if (codes.size() > 255) codes = codes.substr(0, 255);
  const uint16_t length = uint16_t(codes.size());
  if (TextLength + length > MaxTextLength) return;
  for (uint16_t i = 0; i < length; ++i) ScrollText.at(TextLength + 1 + i) = uint8_t(codes[i]);
  TextLength = TextLength + length;
}

void AppendStartUpText() {
  AppendText(Code(SpeedOne) + Code(RedBars) + " Hi everybody!   " + Code(CopyToMiddle) +
             Code(Pause) + Spaces(1) + Code(SpeedFour) + Spaces(4) + Code(YellowText) +
             Code(SpeedOne) + Spaces(1));
  AppendText(" This is our Demo for Ox Varne party ! " + Code(SpeedTwo) + Spaces(5));
  AppendText("    This demo is written by  Kolm ZVT and Yot. " + Code(YellowBars) +
             Code(BlackText) + " (They're three fantastic coders. " + Code(CopyToBottom));
  AppendText(Code(RedBars) + Code(BlueBand) + Code(GreyText) +
             "  This whole demo is written in    " + Code(SpeedSixteen) +
             "        Zephyr Quill!  " + Code(Pause) + Spaces(1) + Code(SpeedTwo) + Spaces(4));
  // These two would take the text past 248 characters, so they are dropped.
  AppendText("     And now here's missing the Greetings ......         " + Code(SpeedEight));
  AppendText(Spaces(23) + Code(CopyToTop) + Spaces(1) + Code(GreyText) + Spaces(39));
}

void FeedColumns() {
  if (Paused) return;
  uint8_t c = ScrollText.at(TextPos);
  while (c >= 128) {
    const uint8_t old = ScrollSpeed;
    ObeyCommand(c);
    // This frame's shift left `old` columns empty at the right edge; a slower speed
    // would fill only the rightmost of them.
    if (ScrollSpeed != old && old >= 1)
      for (int16_t k = old; k >= 1; --k) PutGlyphColumn(Font.at(' '), GlyphColumn, 320 - k);
    NextTextPos();
    c = ScrollText.at(TextPos);
  }
  if (ScrollSpeed >= 1) {
    // Every speed divides 16 and commands come only at a character's start, so one
    // frame's columns never run past the end of c. A code below 32 has no glyph: 201.
    const Glyph& glyph = Font.at(c);
    for (int16_t k = ScrollSpeed; k >= 1; --k) {
      PutGlyphColumn(glyph, GlyphColumn, 320 - k);
      GlyphColumn = GlyphColumn + 1;
      if (GlyphColumn == 16) {
        GlyphColumn = 0;
        NextTextPos();
      }
    }
  }
}

}  // namespace scroller
