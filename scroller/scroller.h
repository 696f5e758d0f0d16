// The scroller: a 320 x 16 band of text scrolling left along a sine wave over palette-
// animated colour bars, with a still copy of the band elsewhere on the screen, 2311
// frames, then the last picture for 3000 ms.
//
// Plain procedures over the globals below, which live for the whole run. ScrollerMain is
// the program's main line (the video support unit's start-up has run before it):
// ScrollerStartUp, then DrawFrame until FrameNo passes FrameCount, then ScrollerEnd.
// Tests call the steps themselves once the platform is reset, to watch the run frame by
// frame; every global is set by ScrollerStartUp, so a second run starts clean.
//
// frame_loop.cpp holds the start-up, the wave, the bars and the frame; scroll_text.cpp
// the font, the text and its commands, and the column feed.
//
// Every table is declared with its index range and every access is checked: outside it
// the program ends with run-time error 201 naming the routine.
//
// Colours: row r of the strip has colour r + 1 (1..16), every text pixel colour 17; all
// animation is done by reloading the DAC from DacPalette once a frame.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos.h"
#include "video/video.h"

namespace scroller {

inline constexpr int16_t FrameCount = 2311;
inline constexpr uint8_t TextColour = 17;

// ---- frame loop (frame_loop.cpp) ---------------------------------------------------------

// A Palette with its declared index range; the same 768 bytes in colour order.
using PaletteTable = platform::dos::CheckedArray<RgbTriple, 0, 255>;
static_assert(sizeof(PaletteTable) == sizeof(Palette));

// y of the moving strip's top row for each wave step: 67..133.
extern platform::dos::CheckedArray<uint8_t, 0, 99> WaveTable;
// Strip row at which the highlight band starts, by BarPhase: 0..8 and back.
extern const platform::dos::CheckedArray<uint8_t, 0, 15> BarOffsets;

extern int16_t WaveIndex;    // 0..99
extern int16_t BarPhase;     // 0..15
extern int16_t FrameNo;      // the frame being drawn, 1..FrameCount
extern uint8_t FrameDelay;   // ms after each frame; always 0
extern uint8_t ScrollSpeed;  // columns moved and fed per frame: 0, 1, 2, 4, 8, 16
extern bool Paused;          // a pause ordered by the text is running
extern int16_t PauseFrames;  // pause countdown, meaningful while Paused
extern int16_t StripY;       // top row of the moving strip
extern int16_t CopyY;        // top row of the copy strip: 0, 48, 183

extern PaletteTable DacPalette;   // loaded into the DAC every frame
extern PaletteTable BackPalette;  // entries 0..15: background colour of each strip row
extern PaletteTable BarPalette;   // entries 0..7: the highlight band's colours

// One whole strip as GetImage stores it: two 16-bit size words, then 320 x 16 pixels.
using StripBuffer = std::array<uint8_t, 4 + 320 * 16>;
extern StripBuffer StripImage;

// WaveTable[i] := sin(i * 2 pi / 100) * 33 + 100, rounded.
void BuildWaveTable();
// Moves BarPalette entries 0..7 one place towards 0; entry 0 goes to 7.
void RotateBarPalette();

// Start-up: graphics on, font, wave, text, palettes, the strip's first bars at y 0.
void ScrollerStartUp();
// One frame: bars into the DAC, the strip moved to its next wave height, the copy put,
// the text fed, the pause counted; FrameNo goes on by one.
void DrawFrame();
// 3000 ms of the last picture, then text mode.
void ScrollerEnd();
void ScrollerMain();

// ---- scroll text and column feed (scroll_text.cpp) ---------------------------------------

// "Chars.bin": 96 glyphs for codes 32..127, 16 rows of 2 bytes each; byte 0 of a row
// holds columns 0..7, byte 1 columns 8..15, the least significant bit the leftmost.
using GlyphRow = platform::dos::CheckedArray<uint8_t, 0, 1>;
using Glyph = platform::dos::CheckedArray<GlyphRow, 0, 15>;
using FontTable = platform::dos::CheckedArray<Glyph, 32, 127>;
static_assert(sizeof(FontTable) == 3072);
extern FontTable Font;
extern const platform::dos::CheckedArray<uint8_t, 0, 7> BitMask;

// Printable codes 32..127 and command codes 128..255, positions 1..250 (at most 248 used).
extern platform::dos::CheckedArray<uint8_t, 1, 250> ScrollText;
extern uint16_t TextLength;
extern int16_t TextPos;      // position of the character being fed, 1..TextLength
extern int16_t GlyphColumn;  // next column of its glyph, 0..15

// Reads the first 3072 bytes of "Chars.bin" in the current directory into Font. Missing:
// run-time error 2; shorter: 100. Bytes after those are ignored.
void LoadFont();
// Empties the text and puts the feed at position 1, column 0.
void ClearText();
// Adds `codes` (at most 255) to the end of the text, or drops them whole if the text
// would pass 248 characters.
void AppendText(std::string_view codes);
// The six strings of the start-up, appended in order.
void AppendStartUpText();
// Once a frame, after the strip is put at its new place: obeys the commands that came
// due and draws the ScrollSpeed columns entering at x 320 - ScrollSpeed..319. Nothing
// while Paused. After the last character the text starts again at position 1.
void FeedColumns();

}  // namespace scroller
