#include "triangles/subdivision.h"

namespace triangles {

using namespace platform::graph;

TrianglePoints TriangleBuffer;

namespace {

// Round(s / d) for d 2 or 3: the nearest integer, an exact half away from zero.
int16_t RoundedQuotient(int16_t s, int16_t d) {
  const int16_t half = d / 2;
  return s >= 0 ? (s + half) / d : -((-s + half) / d);
}

// The sums are 16-bit integers and wrap as such; screen coordinates never come near.
int16_t Sum16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

void FillTriangle(PointType A, PointType B, PointType C) {
  TriangleBuffer = {A, B, C};
  FillPoly(3, TriangleBuffer.data());
}

}  // namespace

PointType MidPoint(PointType P, PointType Q) {
  return {RoundedQuotient(Sum16(P.X + Q.X), 2), RoundedQuotient(Sum16(P.Y + Q.Y), 2)};
}

PointType ThirdPoint(PointType P, PointType Q) {
  return {RoundedQuotient(Sum16(2 * P.X + Q.X), 3), RoundedQuotient(Sum16(2 * P.Y + Q.Y), 3)};
}

// Each pattern stops after this level when Depth is 1 or less. For every depth of 1 or
// more that is "one less, stop at 0"; a stray depth of 0 or less draws one level and
// stops, where counting a 16-bit depth down to 0 would run through 65536 levels.

void SubdivideHalves(PointType P1, PointType P2, PointType P3, int16_t Depth) {
  const PointType M12 = MidPoint(P1, P2);
  const PointType M23 = MidPoint(P2, P3);
  const PointType M31 = MidPoint(P1, P3);
  FillTriangle(M12, M23, M31);
  if (Depth <= 1) return;
  --Depth;
  SubdivideHalves(M31, M23, P3, Depth);
  SubdivideHalves(P1, M12, M31, Depth);
  SubdivideHalves(M12, P2, M23, Depth);
}

void SubdivideThirds(PointType P1, PointType P2, PointType P3, int16_t Depth) {
  const PointType A = ThirdPoint(P1, P2);
  const PointType B = ThirdPoint(P2, P1);
  const PointType C = ThirdPoint(P2, P3);
  const PointType D = ThirdPoint(P3, P2);
  const PointType E = ThirdPoint(P3, P1);
  const PointType F = ThirdPoint(P1, P3);
  // From the rounded C and F, so G can miss the rounded centroid by one.
  const PointType G = MidPoint(C, F);
  FillTriangle(A, G, F);
  FillTriangle(B, C, G);
  FillTriangle(G, D, E);
  if (Depth <= 1) return;
  --Depth;
  SubdivideThirds(P1, A, F, Depth);
  SubdivideThirds(A, B, G, Depth);
  SubdivideThirds(B, P2, C, Depth);
  SubdivideThirds(F, G, E, Depth);
  SubdivideThirds(G, C, D, Depth);
  SubdivideThirds(E, D, P3, Depth);
}

void SubdivideSkewed(PointType P1, PointType P2, PointType P3, int16_t Depth) {
  const PointType S1 = ThirdPoint(P2, P1);
  const PointType S2 = ThirdPoint(P3, P2);
  const PointType S3 = ThirdPoint(P1, P3);
  FillTriangle(S1, S2, S3);
  if (Depth <= 1) return;
  --Depth;
  SubdivideSkewed(S3, S2, P3, Depth);
  SubdivideSkewed(P1, S1, S3, Depth);
  SubdivideSkewed(S1, P2, S2, Depth);
}

}  // namespace triangles
