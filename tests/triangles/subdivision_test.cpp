/*
 * Checks three ways of cutting a triangle into smaller ones, by recording the polygon fills they
 * make and comparing corners and order exactly. The fixture turns graphics on before a test body
 * runs, and fills_of then draws one pattern under a recorder and returns what was filled. Fixed
 * worked examples pin down the shallow depths, and the deeper ones are checked by building the
 * expected list from shallower runs of the same pattern. The last two tests check the rounding of
 * the point helpers alone, without starting graphics.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/triangles/triangles_fixture.h"

using namespace triangles;

namespace {

using namespace triangles_test;
using platform::graph::PointType;

// The sides do not divide evenly, so rounding shows in the results: the midpoint of kP1 and kP2 is
// (300.5, 220.5), expected as (301, 221).
const PointType kP1 = P(101, 40), kP2 = P(500, 401), kP3 = P(20, 300);

class Subdivision : public ::testing::Test {
 protected:
  // The machine member is constructed before SetUp runs, so the platform is already reset, with
  // the driver on C:, when graphics start.
  void SetUp() override { StartGraphics(); }
  Machine machine;
};

struct Worked {
  std::string name;
  Pattern pattern;
  int depth;
  // Compared as nested vectors, so both the order of the triangles and the order of corners within
  // a triangle matter.
  std::vector<Points> fills;
};

TEST_F(Subdivision, WorkedExampleFillsEveryTriangleInOrder) {
  const std::vector<Worked> cases = {
      {"halves, depth 2",
       SubdivideHalves,
       2,
       {{{301, 221}, {260, 351}, {61, 170}},
        {{161, 261}, {140, 326}, {41, 235}},
        {{201, 131}, {181, 196}, {81, 105}},
        {{401, 311}, {380, 376}, {281, 286}}}},
      {"thirds, depth 1",
       SubdivideThirds,
       1,
       {{{234, 160}, {207, 247}, {74, 127}},
        {{367, 281}, {340, 367}, {207, 247}},
        {{207, 247}, {180, 334}, {47, 213}}}},
      {"skewed, depth 2",
       SubdivideSkewed,
       2,
       {{{367, 281}, {180, 334}, {74, 127}},
        {{145, 265}, {73, 311}, {56, 185}},
        {{278, 201}, {172, 178}, {92, 69}},
        {{456, 361}, {287, 356}, {305, 299}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fills_of(c.pattern, kP1, kP2, kP3, c.depth), c.fills) << c.name;
    // The buffer keeps the last triangle filled.
    const auto& last = c.fills.back();
    // TriangleBuffer outlives the call, so this must follow the fills_of above directly; another
    // drawing would overwrite it. After the halves case it holds (401, 311), (380, 376), (281,
    // 286).
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Point(TriangleBuffer[i].X, TriangleBuffer[i].Y), last[i]) << c.name;
  }
}

// One level deeper is this level's fills, then each sub-triangle drawn whole, in the
// pattern's order of sub-triangles.
struct Nesting {
  std::string name;
  Pattern pattern;
  // How many fills one level makes itself, before any sub-triangle's.
  int level_fills;
  std::vector<std::vector<PointType>> children;
};

TEST_F(Subdivision, DeeperLevelsRecurseDepthFirstInTheWrittenOrder) {
  // The new points of the worked example's triangle.
  const PointType M12 = P(301, 221), M23 = P(260, 351), M31 = P(61, 170);
  // Two points on each side, a third of the way from either end: A and B on kP1-kP2, C and D on
  // kP2-kP3, E and F on kP3-kP1. G is the midpoint of C and F: (340 + 74) / 2 = 207, (367 + 127) /
  // 2 = 247.
  const PointType A = P(234, 160), B = P(367, 281), C = P(340, 367), D = P(180, 334),
                  E = P(47, 213), F = P(74, 127), G = P(207, 247);
  // One point a side, at the same places as B, D and F above, so the inner triangle is turned
  // rather than upside down.
  const PointType S1 = P(367, 281), S2 = P(180, 334), S3 = P(74, 127);
  const std::vector<Nesting> cases = {
      {"halves", SubdivideHalves, 1, {{M31, M23, kP3}, {kP1, M12, M31}, {M12, kP2, M23}}},
      {"thirds",
       SubdivideThirds,
       3,
       {{kP1, A, F}, {A, B, G}, {B, kP2, C}, {F, G, E}, {G, C, D}, {E, D, kP3}}},
      {"skewed", SubdivideSkewed, 1, {{S3, S2, kP3}, {kP1, S1, S3}, {S1, kP2, S2}}},
  };
  for (const auto& c : cases) {
    for (int depth = 2; depth <= 3; ++depth) {
      // Depth 1 gives just this level's own fills, which must come before those of the
      // sub-triangles.
      std::vector<Points> want = fills_of(c.pattern, kP1, kP2, kP3, 1);
      ASSERT_EQ(static_cast<int>(want.size()), c.level_fills) << c.name;
      for (const auto& t : c.children) {
        // The corner order passed here matters, since it decides which sides the sub-triangle's
        // own points fall on and the order in which its fills come.
        const auto sub = fills_of(c.pattern, t[0], t[1], t[2], depth - 1);
        want.insert(want.end(), sub.begin(), sub.end());
      }
      EXPECT_EQ(fills_of(c.pattern, kP1, kP2, kP3, depth), want) << c.name << " depth " << depth;
    }
  }
}

TEST_F(Subdivision, FillCountsForDepthsOneToFour) {
  struct Row {
    std::string name;
    Pattern pattern;
    std::vector<int> counts;  // depths 1..4
  };
  // Halves and skewed make 1 fill and recurse into 3 sub-triangles: 1 + 3 * 1 = 4, 1 + 3 * 4 = 13,
  // 1 + 3 * 13 = 40. Thirds makes 3 and recurses into 6: 3 + 6 * 3 = 21, 3 + 6 * 21 = 129, 3 + 6 *
  // 129 = 777.
  const std::vector<Row> rows = {
      {"halves", SubdivideHalves, {1, 4, 13, 40}},
      {"thirds", SubdivideThirds, {3, 21, 129, 777}},
      {"skewed", SubdivideSkewed, {1, 4, 13, 40}},
  };
  for (const auto& row : rows)
    for (int depth = 1; depth <= 4; ++depth)
      EXPECT_EQ(static_cast<int>(fills_of(row.pattern, kP1, kP2, kP3, depth).size()),
                row.counts[depth - 1])
          << row.name << " depth " << depth;
}

// Depth alone ends the recursion, so a triangle shrunk to a point gives the same counts as a large
// one.
TEST_F(Subdivision, ThreeEqualVerticesStillFillEveryTriangleAtThatPoint) {
  struct Row {
    std::string name;
    Pattern pattern;
    int fills_at_depth_3;
  };
  const std::vector<Row> rows = {{"halves", SubdivideHalves, 13},
                                 {"thirds", SubdivideThirds, 129},
                                 {"skewed", SubdivideSkewed, 13}};
  const Points at{{37, 211}, {37, 211}, {37, 211}};
  for (const auto& row : rows) {
    const auto fills = fills_of(row.pattern, P(37, 211), P(37, 211), P(37, 211), 3);
    EXPECT_EQ(static_cast<int>(fills.size()), row.fills_at_depth_3) << row.name;
    for (const auto& f : fills) ASSERT_EQ(f, at) << row.name;
  }
}

TEST_F(Subdivision, ThirdsCentreIsTheMidpointOfTheRoundedTrisectionPoints) {
  // C = (1, 0) and F = (0, 0): G = (1, 0), where the rounded centroid would be (0, 0).
  const auto fills = fills_of(SubdivideThirds, P(0, 0), P(1, 0), P(0, 0), 1);
  const std::vector<Points> want = {{{0, 0}, {1, 0}, {0, 0}},   // A G F
                                    {{1, 0}, {1, 0}, {1, 0}},   // B C G
                                    {{1, 0}, {0, 0}, {0, 0}}};  // G D E
  EXPECT_EQ(fills, want);
}

TEST_F(Subdivision, PatternsLeaveColourAndFillStyleAlone) {
  for (Pattern pattern : {SubdivideHalves, SubdivideThirds, SubdivideSkewed}) {
    // Recorded directly, as fills_of would drop the colour and style calls this test looks for.
    Recording r;
    pattern(kP1, kP2, kP3, 2);
    for (const auto& call : r.recorder.calls) {
      ASSERT_EQ(call.kind, 'f');
      ASSERT_EQ(call.count, 3);
    }
  }
}

TEST_F(Subdivision, ADepthOfZeroOrLessDrawsOneLevelAndStops) {
  // -32768 is the lowest depth an int16_t holds, so there is no room to count down from it; the
  // results must match those of depth 1.
  for (int depth : {0, -1, -32768}) {
    EXPECT_EQ(fills_of(SubdivideHalves, kP1, kP2, kP3, depth).size(), 1u) << depth;
    EXPECT_EQ(fills_of(SubdivideThirds, kP1, kP2, kP3, depth).size(), 3u) << depth;
    EXPECT_EQ(fills_of(SubdivideSkewed, kP1, kP2, kP3, depth).size(), 1u) << depth;
  }
}

TEST(SubdivisionPoints, MidpointsRoundHalvesAwayFromZero) {
  struct Row {
    Point p, q, mid;
  };
  // The two ordinates of the first row add up to 601, half of which is 300.5, giving 301. Below
  // zero, -1 / 2 = -0.5 gives -1 and -3 / 2 = -1.5 gives -2.
  const std::vector<Row> rows = {
      {{0, 101}, {1, 500}, {1, 301}},  // odd sums round up
      {{1, 500}, {0, 101}, {1, 301}},  // whichever comes first
      {{4, 10}, {8, 30}, {6, 20}},     // even sums are exact
      {{-1, -3}, {0, 0}, {-1, -2}},    // below zero, away from it
      {{639, 0}, {638, 479}, {639, 240}},
  };
  for (const auto& r : rows) {
    const auto m = MidPoint(P(r.p.first, r.p.second), P(r.q.first, r.q.second));
    EXPECT_EQ(Point(m.X, m.Y), r.mid) << "mid of (" << r.p.first << ", " << r.p.second << ") and ("
                                      << r.q.first << ", " << r.q.second << ")";
  }
}

TEST(SubdivisionPoints, ThirdsRoundToTheNearest) {
  struct Row {
    // The third lies nearer p, so unlike a midpoint it changes when the ends are swapped: between
    // (101, 40) and (500, 401) it is (234, 160) one way and (367, 281) the other.
    Point p, q, third;
  };
  const std::vector<Row> rows = {
      {{0, 1}, {1, 0}, {0, 1}},  // 1/3 down, 2/3 up
      {{1, 0}, {0, 1}, {1, 0}},
      {{3, 0}, {0, 3}, {2, 1}},  // 6/3 and 3/3 exact
      {{101, 40}, {500, 401}, {234, 160}},
      {{500, 401}, {101, 40}, {367, 281}},
      {{-1, 0}, {0, -1}, {-1, 0}},  // -2/3 and -1/3 to the nearest
  };
  for (const auto& r : rows) {
    const auto t = ThirdPoint(P(r.p.first, r.p.second), P(r.q.first, r.q.second));
    EXPECT_EQ(Point(t.X, t.Y), r.third) << "third of (" << r.p.first << ", " << r.p.second
                                        << ") to (" << r.q.first << ", " << r.q.second << ")";
  }
}

}  // namespace
