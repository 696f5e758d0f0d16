// The bouncing dots: 250 single-pixel dots moving in straight lines inside a box with a
// striped border, 300 steps, then the still picture for 3000 ms.
//
// Plain procedures over the globals below, which live for the whole run. DotsMain is the
// program's main line; StartGraphics, SetUpScene and StepDots are its steps, callable on
// their own by tests once the platform is reset (SetUpScene starts graphics itself).
// Every value is a signed 16-bit integer, positions and velocities in screen pixels.
#pragma once

#include <cstdint>

#include "platform/dos/dos.h"

namespace dots {

inline constexpr int16_t DotCount = 250;

// Filled by DetectGraph, handed to InitGraph unchanged.
extern int16_t GraphDriver, GraphMode;
// The screen's limits, read once after graphics start.
extern int16_t MaxX, MaxY, MaxColour;
// The box the dots stay strictly inside; its edges carry the innermost border line.
extern int16_t BoxLeft, BoxRight, BoxTop, BoxBottom;

// The dot table, numbered 1 to DotCount.
using DotArray = platform::dos::CheckedArray<int16_t, 1, DotCount>;
extern DotArray DotX, DotY, DotDx, DotDy, DotColour;

// Seeds the random source and starts graphics on the detected hardware, drivers taken
// from the current directory.
void StartGraphics();
// Starts graphics, sets the box, scatters the dots, draws the border and the dots.
void SetUpScene();
// Moves every dot one step, bouncing off the box's edges: erase, move, draw, dot by dot.
void StepDots();
// The whole run: scene, 300 steps, 3000 ms still, back to text mode.
void DotsMain();

}  // namespace dots
