/*
 * Checks vemo_Plane, a frame of base point, U and V axes and normal, on hand-worked and random
 * cases. Each setter returns false on degenerate input and keeps the previous frame. Line
 * intersections come as a parameter, a point, or plane coordinates that pointAt turns back into
 * the point.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Plane.h"
#include "support/ErrorCapture.h"
#include "EigenOracle.h"

namespace {

void expectAxes(const vemo_Plane& plane, const vemo_Vector& u, const vemo_Vector& v, const vemo_Vector& n) {
  EXPECT_TRUE(nearVector(u, plane.getUAxis(), 1e-15));
  EXPECT_TRUE(nearVector(v, plane.getVAxis(), 1e-15));
  EXPECT_TRUE(nearVector(n, plane.getNormalVector(), 1e-15));
}

TEST(Plane, DefaultIsTheXYPlane) {
  vemo_Plane plane;
  EXPECT_EQ(plane.getObjectType(), OBJ_PLANE);
  expectAxes(plane, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  EXPECT_TRUE(nearVector({0, 0, 0}, plane.getBasePosition(), 0));
}

// (0, 0, -2) normalizes to -Z; U stays X and V flips to -Y so that U × V is the normal.
TEST(Plane, SetByNormalNearTheZAxis) {
  vemo_Plane plane;
  ASSERT_TRUE(plane.setByNormal({0, 0, 0}, {0, 0, -2}));
  expectAxes(plane, {1, 0, 0}, {0, -1, 0}, {0, 0, -1});
  // The 1e-9 tilt is dropped: even the normal comes back as Z within 1e-15.
  ASSERT_TRUE(plane.setByNormal({0, 0, 0}, {1e-9, 0, 3}));
  expectAxes(plane, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
}

TEST(Plane, SetByNormalBuildsARightHandedFrame) {
  RandomSource random(61);
  for (int i = 0; i < 30; ++i) {
    vemo_Vector n = random.vector(2), base = random.vector(5);
    vemo_Plane plane;
    ASSERT_TRUE(plane.setByNormal(base, n));
    vemo_Vector u = plane.getUAxis(), v = plane.getVAxis(), normal = plane.getNormalVector();
    n.normalize();
    EXPECT_TRUE(nearVector(n, normal, 1e-15));
    EXPECT_NEAR(u.length(), 1, 1e-15);
    EXPECT_NEAR(v.length(), 1, 1e-15);
    // * is the dot product and % the cross product; distanceToPoint is signed, 3 on the side the
    // normal points to.
    EXPECT_NEAR(u * v, 0, 1e-15);
    EXPECT_TRUE(nearVector(normal, u % v, 1e-15));
    EXPECT_NEAR(plane.distanceToPoint(plane.pointAt(2.5, -1)), 0, 1e-13);
    EXPECT_NEAR(plane.distanceToPoint(base + 3 * n), 3, 1e-13);
  }
}

TEST(Plane, DegenerateInputKeepsThePreviousPlane) {
  vemo_Plane plane;
  ASSERT_TRUE(plane.setByPoints({0, 0, 1}, {1, 0, 1}, {0, 1, 1}));
  // Collinear points, a zero normal and antiparallel vectors are each refused; the frame at z = 1
  // survives.
  EXPECT_FALSE(plane.setByPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2}));
  EXPECT_FALSE(plane.setByNormal({5, 5, 5}, {0, 0, 0}));
  EXPECT_FALSE(plane.setByVectors({5, 5, 5}, {1, 0, 0}, {-3, 0, 0}));
  EXPECT_TRUE(nearVector({0, 0, 1}, plane.getBasePosition(), 0));
  expectAxes(plane, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  EXPECT_DOUBLE_EQ(plane.distanceToOrigin(), 1.0);
}

TEST(Plane, SetByPointsKeepsTheUnscaledNormal) {
  vemo_Plane plane;
  ASSERT_TRUE(plane.setByPoints({0, 0, 0}, {2, 0, 0}, {1, 1, 0}));
  // U is (2, 0, 0) normalized and V the unit vector towards (1, 1, 0), not made orthogonal to U;
  // their cross (0, 0, √0.5) stays unnormalized, and pointAt(2, √2) = 2U + √2V = (3, 1, 0).
  expectAxes(plane, {1, 0, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0}, {0, 0, std::sqrt(0.5)});
  EXPECT_TRUE(nearVector({3, 1, 0}, plane.pointAt(2, std::sqrt(2.0)), 1e-15));
}

TEST(Plane, SetByVectorsOrthogonalisesV) {
  vemo_Plane plane;
  // U = (0, 0, 1); (0, 5, 5) loses its U part to become V = (0, 1, 0); U × V = (-1, 0, 0), so the
  // plane is x = 1, at distance 1 from the origin.
  ASSERT_TRUE(plane.setByVectors({1, 2, 3}, {0, 0, 2}, {0, 5, 5}));
  expectAxes(plane, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
  EXPECT_TRUE(plane.isParallelVector({0, 3, -2}));
  EXPECT_FALSE(plane.isParallelVector({1, 0, 0}));
  EXPECT_TRUE(plane.isPerpendicularVector({-4, 0, 0}));
  vemo_Plane other;
  // The default normal Z is perpendicular to -X; opposite normals count as parallel.
  EXPECT_TRUE(plane.isPerpendicularPlane(other));
  EXPECT_FALSE(plane.isParallelPlane(other));
  ASSERT_TRUE(other.setByNormal({0, 0, 0}, {2, 0, 0}));
  EXPECT_TRUE(plane.isParallelPlane(other));
  EXPECT_DOUBLE_EQ(plane.distanceToOrigin(), 1.0);
}

TEST(Plane, LineIntersection) {
  vemo_Plane plane;
  double t = -1;
  vemo_Vector hit;
  // z falls from 3 to -1, reaching 0 after 3/4 of the way.
  ASSERT_TRUE(plane.intersectParam({1, 2, 3}, {1, 2, -1}, t));
  EXPECT_DOUBLE_EQ(t, 0.75);
  ASSERT_TRUE(plane.intersectPoint({1, 2, 3}, {1, 2, -1}, hit));
  EXPECT_TRUE(nearVector({1, 2, 0}, hit, 1e-15));
  // A line at constant z = 1 never meets the plane, and hit keeps its old value.
  EXPECT_FALSE(plane.intersectPoint({0, 0, 1}, {5, 3, 1}, hit));
  EXPECT_TRUE(nearVector({1, 2, 0}, hit, 0));

  // The cached distance follows a change of the plane.
  ASSERT_TRUE(plane.setByNormal({0, 0, 2}, {0, 0, 1}));
  // The plane z = 2 is met at t = 1/4.
  ASSERT_TRUE(plane.intersectPoint({1, 2, 3}, {1, 2, -1}, hit));
  EXPECT_TRUE(nearVector({1, 2, 2}, hit, 1e-15));
}

TEST(Plane, FullIntersectionGivesPlaneCoordinates) {
  RandomSource random(67);
  for (int i = 0; i < 30; ++i) {
    vemo_Plane plane;
    ASSERT_TRUE(plane.setByVectors(random.vector(3), random.vector(1), random.vector(1)));
    vemo_Vector p = random.vector(5), q = random.vector(5);
    vemo_Vector hit, simple;
    double t, s, u, tSimple;
    // Lines nearly parallel to the plane are skipped; the other three calls must agree with
    // intersectFull, the coordinates bit for bit.
    if (!plane.intersectFull(p, q, hit, t, s, u)) continue;
    ASSERT_TRUE(plane.intersectPoint(p, q, simple));
    ASSERT_TRUE(plane.intersectParam(p, q, tSimple));
    EXPECT_NEAR(t, tSimple, 1e-9);
    EXPECT_TRUE(nearVector(simple, hit, 1e-9));
    EXPECT_TRUE(nearVector(hit, plane.pointAt(s, u), 1e-9));
    double s2, u2;
    ASSERT_TRUE(plane.intersectPlaneCoords(p, q, s2, u2));
    EXPECT_EQ(s, s2);
    EXPECT_EQ(u, u2);
  }
  vemo_Plane plane;
  vemo_Vector hit;
  double t, s, u;
  EXPECT_FALSE(plane.intersectFull({0, 0, 1}, {1, 1, 1}, hit, t, s, u));
}

TEST(Plane, NothingIsReported) {
  ErrorCapture capture;
  vemo_Plane plane;
  plane.setByNormal({}, {});
  plane.setByPoints({}, {}, {});
  double t;
  plane.intersectParam({}, {1, 0, 0}, t);
  EXPECT_TRUE(noErrors(capture));
}

}  // namespace
