/*
 * Checks the free geometry functions on hand-worked cases, plus one randomized comparison of
 * segmentDistance with brute-force sampling. Table cases tag failures with SCOPED_TRACE, and the
 * last test confirms that degenerate all-zero input leaves no record in an ErrorCapture.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Geometry.h"
#include "support/ErrorCapture.h"
#include "EigenOracle.h"

namespace {

TEST(Geometry, CollinearUsesSquaredCrossLength) {
  // The cross of (1,0,0) and (2,1e-5,0) is (0,0,1e-5), squared 1e-10; with 1e-3 the squared length
  // is 1e-6, so the threshold lies between these.
  EXPECT_TRUE(isCollinear({0, 0, 0}, {1, 0, 0}, {2, 1e-5, 0}));
  EXPECT_FALSE(isCollinear({0, 0, 0}, {1, 0, 0}, {2, 1e-3, 0}));
  // Two equal points give a zero cross product, so any third point counts.
  EXPECT_TRUE(isCollinear({1, 1, 1}, {1, 1, 1}, {5, -3, 2}));
}

TEST(Geometry, PointOnSegment) {
  vemo_Vector a(0, 0, 0), b(2, 2, 0);
  // The last flag decides whether endpoints count: a itself fails without it and passes with it.
  EXPECT_FALSE(isOnSegment(a, b, a, false));
  EXPECT_TRUE(isOnSegment(a, b, a, true));
  // A point 1e-7 past b still counts, so the end test has a tolerance.
  EXPECT_TRUE(isOnSegment(a, b, b + vemo_Vector(1e-7, 0, 0), true));
  EXPECT_TRUE(isOnSegment(a, b, {1, 1, 0}, false));
  EXPECT_TRUE(isOnSegment(a, b, {1, 1, 0}, true));
  EXPECT_FALSE(isOnSegment(a, b, {3, 3, 0}, true));
  EXPECT_FALSE(isOnSegment(a, b, {1, 1.01, 0}, true));
}

struct CrossingCase {
  const char* what;
  vemo_Vector a, b, c, d;
  bool withEnds, withoutEnds;
};

TEST(Geometry, SegmentsIntersectTable) {
  // A cover with both c and d outside ab is expected to be no hit, so collinear overlap is judged
  // by whether c or d lies on ab.
  const CrossingCase cases[] = {
      {"cross at middles", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, true, true},
      {"cross in 3-D", {0, 0, 1}, {2, 2, 1}, {0, 2, 1}, {2, 0, 1}, true, true},
      {"skew lines", {0, 0, 0}, {2, 2, 0}, {0, 2, 1}, {2, 0, 1}, false, false},
      {"shared end only", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, true, false},
      {"T on the interior", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, true, false},
      {"apart", {0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {3, 2, 0}, false, false},
      {"lines meet beyond the ends", {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, false, false},
      {"parallel overlap, c inside", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, true, true},
      {"parallel overlap, d inside", {0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 0, 0}, true, true},
      {"parallel cover, neither inside", {0, 0, 0}, {2, 0, 0}, {-1, 0, 0}, {3, 0, 0}, false, false},
      {"parallel lines apart", {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, false, false},
      {"collinear disjoint", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, false, false},
  };
  for (const CrossingCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(segmentsIntersect(c.a, c.b, c.c, c.d, true), c.withEnds);
    EXPECT_EQ(segmentsIntersect(c.a, c.b, c.c, c.d, false), c.withoutEnds);
  }
}

TEST(Geometry, CosineAndClamp) {
  EXPECT_NEAR(cosineBetween({2, 0, 0}, {1, 1, 0}), std::sqrt(0.5), 1e-15);
  // A zero-length vector gives 0 rather than a division by zero, and so does one only 1e-7 long.
  EXPECT_EQ(cosineBetween({0, 0, 0}, {1, 1, 0}), 0.0);
  EXPECT_EQ(cosineBetween({1, 0, 0}, {1e-7, 0, 0}), 0.0);
  EXPECT_EQ(clampValue(-1, 0, 1), 0.0);
  EXPECT_EQ(clampValue(2, 0, 1), 1.0);
  EXPECT_EQ(clampValue(0.25, 0, 1), 0.25);
}

TEST(Geometry, SegmentDistanceOfPointsAndCrossingSegments) {
  double s = -1, t = -1;
  vemo_Vector c1, c2;
  // Two degenerate segments: both parameters are 0 and the distance is just 4 - 1 = 3.
  EXPECT_DOUBLE_EQ(segmentDistance({1, 0, 0}, {1, 0, 0}, {4, 0, 0}, {4, 0, 0}, s, t, c1, c2), 3.0);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(t, 0.0);
  // The segments pass x = 1 at heights 0 and 1, halfway along each, so s = t = 0.5 and c2 = (1, 0,
  // 1).
  EXPECT_DOUBLE_EQ(segmentDistance({0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, s, t, c1, c2), 1.0);
  EXPECT_DOUBLE_EQ(s, 0.5);
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_TRUE(nearVector({1, 0, 1}, c2, 1e-15));
  // A point against a segment, both ways round.
  EXPECT_DOUBLE_EQ(segmentDistance({5, 2, 0}, {5, 2, 0}, {0, 0, 0}, {10, 0, 0}, s, t, c1, c2), 2.0);
  // (5, 2, 0) projects to x = 5 on a segment of length 10, so t = 5/10.
  EXPECT_DOUBLE_EQ(t, 0.5);
  EXPECT_DOUBLE_EQ(segmentDistance({0, 0, 0}, {10, 0, 0}, {12, 0, 0}, {12, 0, 0}, s, t, c1, c2), 2.0);
  // 12 lies beyond the end at 10, so s is clamped to 1.
  EXPECT_DOUBLE_EQ(s, 1.0);
  // Parallel segments: denom is 0, s starts at 0.
  EXPECT_DOUBLE_EQ(segmentDistance({0, 0, 0}, {1, 0, 0}, {0, 3, 0}, {1, 3, 0}, s, t, c1, c2), 3.0);
}

TEST(Geometry, SegmentDistanceAgreesWithBruteForce) {
  RandomSource random(59);
  for (int i = 0; i < 40; ++i) {
    vemo_Vector p1 = random.vector(3), q1 = random.vector(3), p2 = random.vector(3), q2 = random.vector(3);
    double s, t;
    vemo_Vector c1, c2;
    double d = segmentDistance(p1, q1, p2, q2, s, t, c1, c2);
    double best = 1e300;
    // 201 samples per segment at steps of 1/200; the exact result may not exceed the sampled
    // minimum and must stay within 0.05 of it.
    for (int a = 0; a <= 200; ++a)
      for (int b = 0; b <= 200; ++b) {
        vemo_Vector x = p1 + (a / 200.0) * (q1 - p1), y = p2 + (b / 200.0) * (q2 - p2);
        best = std::fmin(best, (x - y).length());
      }
    EXPECT_LE(d, best + 1e-12);
    EXPECT_GT(d, best - 0.05);
    // c1 and c2 are the closest points, so their distance is d.
    EXPECT_NEAR((c1 - c2).length(), d, 1e-12);
  }
}

TEST(Geometry, ClosestPointOnSegment) {
  double t;
  vemo_Vector out;
  // (1, 5, 0) projects to x = 1 on a length-4 segment: t = 1/4.
  closestPointOnSegment({1, 5, 0}, {0, 0, 0}, {4, 0, 0}, t, out);
  EXPECT_DOUBLE_EQ(t, 0.25);
  EXPECT_TRUE(nearVector({1, 0, 0}, out, 0));
  // The projection -3/4 is clamped to 0.
  closestPointOnSegment({-3, 1, 0}, {0, 0, 0}, {4, 0, 0}, t, out);
  EXPECT_EQ(t, 0.0);
  closestPointOnSegment({1, 1, 1}, {2, 2, 2}, {2, 2, 2}, t, out);
  EXPECT_EQ(t, 0.0);
  EXPECT_TRUE(nearVector({2, 2, 2}, out, 0));
}

TEST(Geometry, SegmentHitsTriangle) {
  vemo_Vector t0(0, 0, 0), t1(1, 0, 0), t2(0, 1, 0);
  vemo_Vector out;
  // The third value of out is the parameter where the plane is met, 0.5 halfway from z = 1 to z =
  // -1; the first two match the hit's 0.2, 0.2.
  EXPECT_TRUE(segmentHitsTriangle({0.2, 0.2, 1}, {0.2, 0.2, -1}, t0, t1, t2, &out));
  EXPECT_TRUE(nearVector({0.2, 0.2, 0.5}, out, 1e-15));
  EXPECT_TRUE(segmentHitsTriangle({0.2, 0.2, 1}, {0.2, 0.2, -1}, t0, t1, t2));
  EXPECT_FALSE(segmentHitsTriangle({0.6, 0.6, 1}, {0.6, 0.6, -1}, t0, t1, t2, &out));
  // From z = 3 to z = 1 the plane sits at parameter 1.5, so there is no hit, yet out is still
  // written.
  EXPECT_FALSE(segmentHitsTriangle({0.2, 0.2, 3}, {0.2, 0.2, 1}, t0, t1, t2, &out));
  EXPECT_TRUE(nearVector({0.2, 0.2, 1.5}, out, 1e-15));  // the plane lies beyond b
  vemo_Vector untouched(9, 9, 9);
  // A segment parallel to the triangle's plane leaves out untouched.
  EXPECT_FALSE(segmentHitsTriangle({0, 0, 1}, {1, 0, 1}, t0, t1, t2, &untouched));
  EXPECT_TRUE(nearVector({9, 9, 9}, untouched, 0));
  // Three collinear corners form no triangle, so nothing is hit.
  EXPECT_FALSE(segmentHitsTriangle({0.2, 0.2, 1}, {0.2, 0.2, -1}, t0, t1, {2, 0, 0}, &out));
  // Touching an edge of the triangle counts.
  EXPECT_TRUE(segmentHitsTriangle({0.5, 0.5, 1}, {0.5, 0.5, -1}, t0, t1, t2, &out));
}

TEST(Geometry, NothingIsReported) {
  ErrorCapture capture;
  double s, t;
  vemo_Vector c1, c2;
  segmentDistance({}, {}, {}, {}, s, t, c1, c2);
  segmentsIntersect({}, {}, {}, {}, false);
  isOnSegment({}, {}, {1, 0, 0}, false);
  segmentHitsTriangle({}, {}, {}, {}, {});
  EXPECT_TRUE(noErrors(capture));
}

}  // namespace
