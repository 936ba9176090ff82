/*
 * Tests for sphere bounds that move from a start center to an end center, and for pick results.
 * The swept tests check a hit time given as a fraction of the move, where 0 is the start and 1 the
 * end. That time is found from the relative motion of the two spheres. The pick tests check the
 * parallel per-hit arrays and the choice of the nearest hit.
 */
#include "engine/scene/SphereBoundary.h"

#include <gtest/gtest.h>

#include "engine/scene/Model.h"
#include "engine/scene/PickData.h"

namespace {
// Builds a sphere that moves from 'from' to 'to'. resting passes the same point for both, giving a
// sphere that does not move.
vemo_SphereBoundary sphere(double r, vemo_Vector from, vemo_Vector to) {
  vemo_SphereBoundary s;
  s.setRadius(r);
  s.setCenter(from);
  s.setEndCenter(to);
  return s;
}

vemo_SphereBoundary resting(double r, vemo_Vector at) { return sphere(r, at, at); }
}  // namespace

// setRadius turns -0.5 into 0 but stores -1e-9 as given, so the clamp to zero does not catch every
// negative input.
TEST(SphereBoundary, RadiusClamp) {
  vemo_SphereBoundary s;
  EXPECT_EQ(s.getRadius(), 0.0);
  s.setRadius(-0.5);
  EXPECT_EQ(s.getRadius(), 0.0);
  s.setRadius(-1e-9);
  EXPECT_EQ(s.getRadius(), -1e-9);
  s.setRadius(3.0);
  EXPECT_EQ(s.getRadius(), 3.0);
}

// Touching counts as overlap: centers 2 apart with radius 1 each meet the sum of radii exactly,
// while 2.0001 misses. The point (0, 1.2, -1.2) is about 1.70 away.
TEST(SphereBoundary, OverlapCountsTouching) {
  vemo_SphereBoundary a = resting(1.0, vemo_Vector(0, 0, 0));
  EXPECT_TRUE(a.overlaps(resting(1.0, vemo_Vector(2, 0, 0))));
  EXPECT_FALSE(a.overlaps(resting(1.0, vemo_Vector(2.0001, 0, 0))));
  EXPECT_TRUE(a.overlaps(resting(1.0, vemo_Vector(0, 1.2, -1.2))));
}

TEST(SphereBoundary, PassingThroughIsHitAtTheRightTime) {
  const vemo_SphereBoundary mover = sphere(1.0, vemo_Vector(-10, 0, 0), vemo_Vector(10, 0, 0));
  const vemo_SphereBoundary still = resting(1.0, vemo_Vector(0, 0, 0));
  EXPECT_TRUE(mover.sweptHit(still));
  EXPECT_TRUE(still.sweptHit(mover));
  // The relative offset is -10 + 20t along x. It first reaches the contact distance 2 at t = 0.4
  // (the other root is 0.6), and swapping the spheres gives the same time.
  EXPECT_NEAR(mover.sweptHitTime(still), 0.4, 1e-12);
  EXPECT_NEAR(still.sweptHitTime(mover), 0.4, 1e-12);
  // Neither endpoint overlaps: only the swept test sees the contact.
  EXPECT_FALSE(mover.overlaps(still));
  EXPECT_FALSE(resting(1.0, vemo_Vector(10, 0, 0)).overlaps(still));
}

TEST(SphereBoundary, PassingBesideIsNoHit) {
  const vemo_SphereBoundary still = resting(1.0, vemo_Vector(0, 0, 0));
  // Passing 2.5 off-axis stays farther than the radius sum 2, while 1.9 comes within it.
  EXPECT_FALSE(sphere(1.0, vemo_Vector(-10, 2.5, 0), vemo_Vector(10, 2.5, 0)).sweptHit(still));
  EXPECT_TRUE(sphere(1.0, vemo_Vector(-10, 1.9, 0), vemo_Vector(10, 1.9, 0)).sweptHit(still));
  // Both move: the relative motion decides.
  EXPECT_TRUE(sphere(0.5, vemo_Vector(-5, 0, 0), vemo_Vector(5, 0, 0))
                  .sweptHit(sphere(0.5, vemo_Vector(5, 0, 0), vemo_Vector(-5, 0, 0))));
  // The relative offset is 10 - 20t with a radius sum of 1, which it first reaches at t = 0.45.
  EXPECT_NEAR(sphere(0.5, vemo_Vector(-5, 0, 0), vemo_Vector(5, 0, 0))
                  .sweptHitTime(sphere(0.5, vemo_Vector(5, 0, 0), vemo_Vector(-5, 0, 0))),
              0.45, 1e-12);
}

// Equal displacements give zero relative motion, so only the start distance decides. A distance of
// 3 misses the sum 2 and sweptHitTime falls back to 0.0, while 1.5 is a hit.
TEST(SphereBoundary, SameMovementKeepsDistance) {
  const vemo_SphereBoundary a = sphere(1.0, vemo_Vector(0, 0, 0), vemo_Vector(5, 5, 0));
  const vemo_SphereBoundary b = sphere(1.0, vemo_Vector(3, 0, 0), vemo_Vector(8, 5, 0));
  EXPECT_FALSE(a.sweptHit(b));
  EXPECT_EQ(a.sweptHitTime(b), 0.0);
  const vemo_SphereBoundary touching = sphere(1.0, vemo_Vector(1.5, 0, 0), vemo_Vector(6.5, 5, 0));
  EXPECT_TRUE(a.sweptHit(touching));
}

// Contact is sought on the whole line of relative motion, not just for t in [0, 1]. The offset 5 +
// 5t has magnitude 2 at t = -0.6 and t = -1.4, and the earlier root is returned, so a sphere
// moving away still counts as a hit.
TEST(SphereBoundary, MovingApartUsesTheUnboundedLine) {
  const vemo_SphereBoundary a = resting(1.0, vemo_Vector(0, 0, 0));
  const vemo_SphereBoundary b = sphere(1.0, vemo_Vector(5, 0, 0), vemo_Vector(10, 0, 0));
  EXPECT_TRUE(a.sweptHit(b));
  EXPECT_NEAR(a.sweptHitTime(b), -1.4, 1e-12);
}

// Each push appends one entry to every per-hit array, a null model included. Any index outside
// 0..size-1 yields nullptr, -1, 0 or 0.0 instead of failing.
TEST(PickData, ArraysStayParallel) {
  vemo_PickData pick;
  EXPECT_EQ(pick.getObjectType(), OBJ_PICK_DATA);
  vemo_Model model;
  vemo_Model* m = &model;
  pick.push(m, 7, OBJ_PICK_FACE, 0.25, 0.5);
  pick.push(nullptr, 2, OBJ_PICK_EDGE, 0.1, 0.2);
  pick.push(m, 0, OBJ_PICK_VERTEX, 0.0, 1.0);
  EXPECT_EQ(pick.getSize(), 3);
  EXPECT_EQ(pick.getModel(0), m);
  EXPECT_EQ(pick.getID(0), 7);
  EXPECT_EQ(pick.getKind(1), OBJ_PICK_EDGE);
  EXPECT_EQ(pick.getNearDepth(0), 0.25);
  EXPECT_EQ(pick.getFarDepth(2), 1.0);
  for (int i : {-1, 3, 5}) {
    EXPECT_EQ(pick.getModel(i), nullptr);
    EXPECT_EQ(pick.getID(i), -1);
    EXPECT_EQ(pick.getKind(i), 0);
    EXPECT_EQ(pick.getNearDepth(i), 0.0);
    EXPECT_EQ(pick.getFarDepth(i), 0.0);
  }
  // Copies and assignments keep their own entries after the source is cleared.
  vemo_PickData copy(pick);
  vemo_PickData assigned;
  assigned = pick;
  pick.clear();
  EXPECT_EQ(pick.getSize(), 0);
  EXPECT_EQ(copy.getSize(), 3);
  EXPECT_EQ(assigned.getKind(2), OBJ_PICK_VERTEX);
  EXPECT_EQ(copy.getObjectType(), OBJ_PICK_DATA);
}

// getNearest returns the index with the smallest near depth. On the tie at 0.3 it keeps the
// earlier entry 1, ignoring far depth, and it returns -1 when empty.
TEST(PickData, NearestIsTheSmallestNearDepthAndTheFirstOfEquals) {
  vemo_PickData pick;
  EXPECT_EQ(pick.getNearest(), -1);
  vemo_Model a, b, c;
  pick.push(&a, 0, OBJ_PICK_FACE, 0.6, 0.7);
  EXPECT_EQ(pick.getNearest(), 0);
  pick.push(&b, 1, OBJ_PICK_FACE, 0.3, 0.9);
  pick.push(&c, 2, OBJ_PICK_EDGE, 0.3, 0.4);
  pick.push(&a, 3, OBJ_PICK_VERTEX, 0.8, 0.8);
  EXPECT_EQ(pick.getNearest(), 1);
  EXPECT_EQ(pick.getModel(pick.getNearest()), &b);
  pick.clear();
  EXPECT_EQ(pick.getNearest(), -1);
}
