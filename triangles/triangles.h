// The triangle show: 74 random triangles, each outlined thick, filled and decorated with
// one of the subdivision patterns at a random depth, drawn one over the other; then the
// picture holds for 3000 ms and the program ends with 0.
//
// Plain procedures over the globals below, which live for the whole run and are set by
// the program's own start-up steps (TrianglesMain), so a second run in one process
// starts clean. TrianglesMain is the main line: it starts graphics once to learn the
// screen's limits, closes them, and runs the show through the action loop, whose
// selector is always 8 (unless its first pass is given another, see TrianglesMain).
// Tests may call the steps on their own once the platform is reset: RunShow after the
// limits are set, ShowNextTriangle and DrawRandomTriangle with graphics on.
//
// The hand-entry mode (DrawEnteredTriangle) and the colour dialogue (EnterColours) are
// reached only through selectors the main line never sets. Their dialogues are in
// Hungarian, code page 437 bytes, read through the console: a value out of its range
// makes the prompt repeat with no message, an entry that is not a number ends the
// program with run-time error 106, end of input with 100.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graph/graph.h"
#include "triangles/subdivision.h"

namespace triangles {

// Deepest recursion the hand-entry dialogue accepts; a deeper one is refused like any
// value out of range. Pattern 2 makes 3 * (6^d - 1) / 5 fills: 1,007,769 at depth 8,
// about 4 s of drawing on the reference machine; depth 9 would take six times as long.
inline constexpr int16_t MaxDepth = 8;
// The show ends when TriangleCount, starting at 1, reaches this: 74 triangles.
inline constexpr int16_t ShowEnd = 75;

extern int16_t GraphDriver, GraphMode;
extern int16_t MaxColour, MaxX, MaxY;
// Colours of the hand-entry mode: outline, fill of the whole triangle, fill of the
// subdivision.
extern int16_t LineColour, BaseColour, FillColour;
extern TrianglePoints Vertices;
extern int16_t Depth;
extern int16_t PatternNo;
extern int16_t TriangleCount;
extern int16_t Choice;
// P1, P2, P3, P1: the closed outline FillPoly takes.
extern std::array<platform::graph::PointType, 4> OutlineBuffer;

// Seeds the random source from the time of day, detects the hardware and starts
// graphics with drivers from the current directory. The result is not tested.
void StartGraphics();
// One triangle of the show: outline colour, thick line, base fill, depth, outline and
// fill, subdivision fill, pattern number (1 to 4; 4 adds nothing), subdivision. Every
// colour is drawn from 0 to MaxColour - 1.
void DrawRandomTriangle(platform::graph::PointType P1, platform::graph::PointType P2,
                        platform::graph::PointType P3);
// One pass of the show: six random coordinates into Vertices (X from 0 to MaxX - 1, Y
// from 0 to MaxY - 1), the triangle, TriangleCount one up.
void ShowNextTriangle();
// The show: graphics on, the gothic font asked for, triangles until TriangleCount is
// ShowEnd, 3000 ms still, graphics off.
void RunShow();
// The hand-entry mode: the vertex dialogue in text mode, then the triangle drawn in the
// hand-entry colours with pattern `pattern` (1 to 3, any other draws no subdivision,
// nor does a Depth of 0), held until a key, graphics off.
void DrawEnteredTriangle(int16_t pattern);
// Dialogue for Vertices (each X 0 to MaxX, each Y 0 to MaxY) and Depth (0 to MaxDepth).
void EnterTriangle();
// Dialogue for LineColour, BaseColour and FillColour, each 0 to MaxColour.
void EnterColours();
// Waits for one key, without echo; of a two-part key only the first part is read.
void WaitForKey();
// The main line. `FirstChoice` is the selector of the action loop's first pass: 8 as
// the program was written; the front end's `vgademo triangles --action N` gives 1 to 3
// (the hand entry with that pattern) or 9 (the colour dialogue), and the show follows.
void TrianglesMain(int16_t FirstChoice = 8);

}  // namespace triangles
