/*
 * Tests for vemo_Array's growth and ID reuse, and for vemo_Point, which hands out point IDs,
 * stores a position, colour ID and visibility for each point, and keeps counters behind
 * allPointsVisible and noPointColors. The tests check that reused and cleared IDs start fresh, and
 * that the counters stay consistent across repeated calls, clearing values and IDs that are not
 * live.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/shape/Array.h"
#include "engine/shape/Point.h"

namespace {

// Points take IDs 0, 1 and 2, in list order, at x = 0, 1 and 2.
vemo_Point threePoints() {
  std::vector<vemo_Vector> list = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  return vemo_Point(&list);
}

}  // namespace

// Capacity is 0 before the first push, then doubles whenever a new ID does not fit: pushes 0 to 4
// give 1, 2, 4, 4 and 8. Releasing an ID twice fails the second time. A released ID is handed out
// by the next push without growth, and only ID 8 forces 8 to 16; slot i holds ID i throughout, and
// the reused ID 2 still holds 9 after the move.
TEST(Array, CapacityStartsAtOneSlotAndDoublesOnlyForNewIDs) {
  vemo_Array<vemo_FVector> array;
  EXPECT_EQ(array.getCapacity(), 0);
  const int expected[] = {1, 2, 4, 4, 8};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(array.push(vemo_FVector(static_cast<float>(i), 0.0f, 0.0f)), i);
    EXPECT_EQ(array.getCapacity(), expected[i]) << "after push " << i;
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(array.data()[i].x, static_cast<float>(i)) << "slot i holds ID i";

  EXPECT_TRUE(array.release(2));
  EXPECT_FALSE(array.release(2));
  EXPECT_EQ(array.push(vemo_FVector(9.0f, 0.0f, 0.0f)), 2);
  EXPECT_EQ(array.getCapacity(), 8) << "a reused ID needs no growth";
  for (int i = 5; i < 8; ++i) array.push(vemo_FVector());
  EXPECT_EQ(array.getCapacity(), 8);
  EXPECT_EQ(array.push(vemo_FVector(7.0f, 7.0f, 7.0f)), 8);
  EXPECT_EQ(array.getCapacity(), 16);
  EXPECT_EQ(array.data()[2].x, 9.0f) << "growing moves the old slots";
  EXPECT_EQ(array.at(8)->y, 7.0f);
}

// IDs come back in reverse release order: 1 then 0 are freed, so the next two adds get 0 and then
// 1. A removed ID has no position, removing it twice fails, and getPointCount counts live points
// only.
TEST(Point, IDsAreReusedLastReleasedFirst) {
  vemo_Point points;
  EXPECT_EQ(points.getObjectType(), OBJ_POINT);
  EXPECT_EQ(points.addPoint({0, 0, 0}), 0);
  EXPECT_EQ(points.addPoint({1, 0, 0}), 1);
  EXPECT_EQ(points.addPoint({2, 0, 0}), 2);
  EXPECT_TRUE(points.removePoint(1));
  EXPECT_TRUE(points.removePoint(0));
  EXPECT_FALSE(points.removePoint(0));
  EXPECT_EQ(points.getPointCount(), 1);
  EXPECT_EQ(points.getPointPosition(1), nullptr);
  EXPECT_EQ(points.addPoint({5, 0, 0}), 0);
  EXPECT_EQ(points.addPoint({6, 0, 0}), 1);
  EXPECT_EQ(points.getPointPosition(1)[0], 6.0f);
  EXPECT_EQ(points.getPointCount(), 3);
}

// -2 means the ID is not live, and -1 means a live point without a colour. A negative colour
// clears it, and noPointColors turning true again shows a point is counted once however often it
// is recoloured.
TEST(Point, ColourIDsCountAndAnswerMinusTwoForDeadIDs) {
  vemo_Point points = threePoints();
  EXPECT_EQ(points.getPointColorID(7), -2);
  EXPECT_EQ(points.getPointColorID(1), -1);
  points.setPointColorID(1, 4);
  EXPECT_EQ(points.getPointColorID(1), 4);
  EXPECT_FALSE(points.noPointColors());
  points.setPointColorID(1, 5);
  points.setPointColorID(1, -3);
  EXPECT_EQ(points.getPointColorID(1), -1);
  EXPECT_TRUE(points.noPointColors()) << "recolouring and clearing count once each";
  points.setPointColorID(7, 2);
  EXPECT_TRUE(points.noPointColors()) << "a dead ID is not coloured";
}

// Hiding the same point twice must count once, because a single show restores allPointsVisible; an
// ID that is not live reads as hidden.
TEST(Point, VisibilityCounts) {
  vemo_Point points = threePoints();
  EXPECT_TRUE(points.allPointsVisible());
  points.setPointVisible(2, false);
  points.setPointVisible(2, false);
  EXPECT_FALSE(points.isPointVisible(2));
  EXPECT_FALSE(points.allPointsVisible());
  points.setPointVisible(2, true);
  EXPECT_TRUE(points.allPointsVisible());
  EXPECT_FALSE(points.isPointVisible(9));
}

// Removing a hidden, coloured point must take it out of both counters, and the reused ID starts
// visible and uncoloured.
TEST(Point, AReusedIDStartsVisibleAndUncolouredAndTheCountersFollow) {
  vemo_Point points = threePoints();
  points.setPointVisible(1, false);
  points.setPointColorID(1, 3);
  ASSERT_TRUE(points.removePoint(1));
  EXPECT_EQ(points.addPoint({9, 9, 9}), 1);
  EXPECT_TRUE(points.isPointVisible(1));
  EXPECT_EQ(points.getPointColorID(1), -1);
  EXPECT_TRUE(points.allPointsVisible());
  EXPECT_TRUE(points.noPointColors());
}

// IDs restart at 0 and uncoloured after clearPoints; its argument decides whether the palette is
// emptied too, so false keeps the one material and true removes it.
TEST(Point, ClearingStartsAtIDZeroUncoloured) {
  vemo_Point points = threePoints();
  points.setPointColorID(0, 2);
  points.appendMaterial(vemo_Material());
  points.clearPoints(false);
  EXPECT_EQ(points.getPointCount(), 0);
  EXPECT_EQ(points.addPoint({1, 1, 1}), 0);
  EXPECT_EQ(points.getPointColorID(0), -1);
  EXPECT_TRUE(points.noPointColors());
  EXPECT_EQ(points.getPaletteSize(), 1);
  points.clearPoints(true);
  EXPECT_EQ(points.getPaletteSize(), 0);
}

// A negative count is refused and the points stay, and a null array also keeps them. A valid array
// replaces every point with IDs 0 to n-1 in order. setPointPosition fails for an ID that is not
// live. Positions are packed as x, y, z per point, so index 3 is the x of ID 1. A null list clears
// everything, leaving the highest ID at -1.
TEST(Point, SetPointArrayAndList) {
  vemo_Point points = threePoints();
  const vemo_Vector two[2] = {{4, 0, 0}, {5, 0, 0}};
  EXPECT_FALSE(points.setPointArray(-1, two));
  EXPECT_EQ(points.getPointCount(), 3);
  EXPECT_TRUE(points.setPointArray(2, nullptr));
  EXPECT_EQ(points.getPointCount(), 3) << "a null array keeps the points";
  EXPECT_TRUE(points.setPointArray(2, two));
  EXPECT_EQ(points.getPointCount(), 2);
  EXPECT_EQ(points.getPointPosition(1)[0], 5.0f);
  EXPECT_TRUE(points.setPointPosition(1, {8, 8, 8}));
  EXPECT_FALSE(points.setPointPosition(2, {8, 8, 8}));
  EXPECT_EQ(points.getPositionArray()[3], 8.0f);
  EXPECT_TRUE(points.setPointList(nullptr));
  EXPECT_EQ(points.getPointCount(), 0);
  EXPECT_EQ(points.getMaxPointID(), -1);
}
