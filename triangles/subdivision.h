// The three recursive subdivision patterns that decorate a triangle of the show.
//
// Each pattern takes three vertices P1, P2, P3 (screen pixels, 0 or more) and a depth of
// at least 1. It works out its new points, fills the triangles it marks at this level
// with FillPoly (count 3, through TriangleBuffer), then calls itself depth-first on its
// sub-triangles with the depth one less, until the depth is used up. The colour, line
// style and fill style are the caller's; the patterns change none of them.
//
// Fills per call of depth d: patterns 1 and 3 make (3^d - 1) / 2, pattern 2 makes
// 3 * (6^d - 1) / 5.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graph/graph.h"

namespace triangles {

using TrianglePoints = std::array<platform::graph::PointType, 3>;
static_assert(sizeof(TrianglePoints) == 12);

// The corners of the triangle last filled; written just before each fill, never read back.
extern TrianglePoints TriangleBuffer;

// The rounded midpoint of P and Q, an exact half rounded away from zero.
platform::graph::PointType MidPoint(platform::graph::PointType P, platform::graph::PointType Q);
// The rounded point one third of the way from P to Q.
platform::graph::PointType ThirdPoint(platform::graph::PointType P, platform::graph::PointType Q);

// Pattern 1: the middle triangle of the midpoints; recurses into the corners at P3, P1, P2.
void SubdivideHalves(platform::graph::PointType P1, platform::graph::PointType P2,
                     platform::graph::PointType P3, int16_t Depth);
// Pattern 2: the three inverted triangles of the trisection grid; recurses into the six
// upright ones.
void SubdivideThirds(platform::graph::PointType P1, platform::graph::PointType P2,
                     platform::graph::PointType P3, int16_t Depth);
// Pattern 3: the inner triangle of the points two thirds along each side; recurses into
// the corners at P3, P1, P2.
void SubdivideSkewed(platform::graph::PointType P1, platform::graph::PointType P2,
                     platform::graph::PointType P3, int16_t Depth);

}  // namespace triangles
