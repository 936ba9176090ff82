/*
 * Checks polygonNormal and cutEars on small planar loops. The normal's sign must follow the
 * winding, and collinear input must give no normal. Ear cutting must give n − 2 triangles that
 * each keep the loop's turn and together cover its area. Two local helpers score the output: a
 * signed XY area per index triple and an even-odd point test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/solid/LoopGeometry.h"

namespace {

using Points = std::vector<vemo_Vector>;

// Gives the signed XY area of the triangle at index triple i as half the z component of the %
// product of two edge vectors. It is positive for a counterclockwise turn about +z; for example
// (0,0), (1,0), (0,1) gives 0.5.
double triangleArea(const Points& p, const std::vector<int32_t>& t, size_t i) {
  return ((p[t[i + 1]] - p[t[i]]) % (p[t[i + 2]] - p[t[i]])).z / 2;
}

// Even-odd test in the XY plane.
bool insideXY(const Points& polygon, double x, double y) {
  bool inside = false;
  // j trails i by one and starts at the last index, so the first edge tested is the closing edge
  // from the last point back to the first.
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const vemo_Vector &a = polygon[i], &b = polygon[j];
    // The strict > on both ends counts a crossing only when the edge straddles y, so horizontal
    // edges never count and the division never sees b.y == a.y.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

TEST(LoopGeometry, NormalOfACounterClockwiseSquareIsPlusZ) {
  vemo_Vector n;
  ASSERT_TRUE(polygonNormal({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, n));
  EXPECT_NEAR(n.z, 1.0, 1e-12);
  ASSERT_TRUE(polygonNormal({{0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 0, 0}}, n));
  EXPECT_NEAR(n.z, -1.0, 1e-12);
}

TEST(LoopGeometry, AConcaveCornerDoesNotTurnTheNormal) {
  // An arrow head: the corner at (1, 1) turns the other way.
  vemo_Vector n;
  ASSERT_TRUE(polygonNormal({{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 2, 0}}, n));
  EXPECT_NEAR(n.z, 1.0, 1e-12);
}

TEST(LoopGeometry, CollinearPointsHaveNoNormal) {
  vemo_Vector n(7, 7, 7);
  EXPECT_FALSE(polygonNormal({{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, n));
  EXPECT_EQ(n, vemo_Vector(7, 7, 7));
}

TEST(LoopGeometry, TriangleAndConvexQuadrilateralIndices) {
  std::vector<int32_t> t;
  EXPECT_TRUE(cutEars({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}, t));
  // The expected indices read as an ear corner between its previous and next corners. The triangle
  // gives corner 0 between 2 and 1. The square gives corner 0 between 3 and 1, then the remaining
  // 3, 1, 2.
  EXPECT_EQ(t, (std::vector<int32_t>{2, 0, 1}));
  t.clear();
  EXPECT_TRUE(cutEars({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1}, t));
  EXPECT_EQ(t, (std::vector<int32_t>{3, 0, 1, 3, 1, 2}));
}

TEST(LoopGeometry, LShapedHexagonIsCutIntoFourTrianglesOutsideTheNotch) {
  const Points l = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
  std::vector<int32_t> t;
  ASSERT_TRUE(cutEars(l, {0, 0, 1}, t));
  // Six corners give 6 − 2 = 4 triangles, which is 12 indices; the 2 × 2 square minus the 1 × 1
  // notch leaves area 3.
  ASSERT_EQ(t.size(), 12u);
  double area = 0;
  for (size_t i = 0; i < t.size(); i += 3) {
    EXPECT_GT(triangleArea(l, t, i), 0) << "every triangle keeps the loop's turn";
    area += triangleArea(l, t, i);
    const vemo_Vector centre = (l[t[i]] + l[t[i + 1]] + l[t[i + 2]]) / 3.0;
    EXPECT_TRUE(insideXY(l, centre.x, centre.y)) << "triangle " << i / 3 << " covers the notch";
  }
  EXPECT_NEAR(area, 3.0, 1e-12);
}

// The corner rule alone turns this star's normal against its winding: its
// twelve reflex corners outweigh the twelve spikes.
TEST(LoopGeometry, AStarPolygonKeepsTheNormalOfItsWindingAndIsCoveredExactly) {
  Points star;
  const vemo_Vector u(1, 0, 0), v(0, std::cos(0.4), std::sin(0.4));
  double expectedArea = 0;
  for (int k = 0; k < 24; ++k) {
    double r = k % 2 ? 1.0 : 3.0 + 0.1 * (k % 5);
    double a = 2 * M_PI * k / 24;
    star.push_back(u * (r * std::cos(a)) + v * (r * std::sin(a)));
  }
  for (size_t k = 0; k < star.size(); ++k) expectedArea += ((star[k] % star[(k + 1) % star.size()]) * (u % v)) / 2;
  vemo_Vector n;
  ASSERT_TRUE(polygonNormal(star, n));
  EXPECT_NEAR(n * (u % v), 1.0, 1e-12);
  std::vector<int32_t> t;
  ASSERT_TRUE(cutEars(star, n, t));
  // The 24 corners give 22 triangles. Areas are taken along n rather than +z because the star lies
  // in the plane of u and v, tilted 0.4 radians about x.
  ASSERT_EQ(t.size(), 3u * 22);
  double area = 0;
  for (size_t i = 0; i < t.size(); i += 3) {
    double a = (((star[t[i + 1]] - star[t[i]]) % (star[t[i + 2]] - star[t[i]])) * n) / 2;
    EXPECT_GT(a, 0);
    area += a;
  }
  EXPECT_NEAR(area, expectedArea, 1e-9);
}

TEST(LoopGeometry, ALoopWoundAgainstTheNormalHasNoEar) {
  std::vector<int32_t> t;
  // The loop winds clockwise about +z, so no corner is convex against the given normal; the call
  // fails and t stays empty.
  EXPECT_FALSE(cutEars({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, 1}, t));
  EXPECT_TRUE(t.empty());
}

}  // namespace
