/*
 * Tests the draw lists that the fixture's operator keeps of vertex, edge and loop IDs, and the
 * normals and triangulations of loops. The lists follow creation order: a deleted element leaves
 * its list, and a reused ID joins the end again. clearDrawLists marks the lists as not current
 * until rebuildDrawLists fills them again in ID order from the database. Loops are triangulated as
 * index triples into their own vertex order, and the tesselation mode switch is passed on to every
 * loop.
 */
#include <gtest/gtest.h>

#include "SolidFixture.h"
#include "support/ErrorCapture.h"

namespace {

TEST(DrawCacheTest, ListsFollowCreationOrderAndDropDeletedElements) {
  SolidFixture s;
  vemo_Vertex a = s.vertex(0, 0), b = s.vertex(1, 0), c = s.vertex(2, 0), d = s.vertex(3, 0);
  // The edge c-d is made first and so gets ID 1.
  s.op.MakeEdge1(c, d);
  s.op.MakeEdge1(a, b);
  EXPECT_EQ(s.op.getVertexList(), std::vector<int32_t>({1, 2, 3, 4}));
  EXPECT_EQ(s.op.getEdgeList(), std::vector<int32_t>({1, 2}));
  EXPECT_TRUE(s.op.deleteEdge(s.db.getEdge(1)));
  EXPECT_TRUE(s.op.DeleteVertex(c));
  EXPECT_EQ(s.op.getEdgeList(), std::vector<int32_t>({2}));
  EXPECT_EQ(s.op.getVertexList(), std::vector<int32_t>({1, 2, 4}));
  // The reused ID is listed again, at the end.
  vemo_Vertex again = s.vertex(5, 0);
  EXPECT_EQ(again.getID(), 3);
  EXPECT_EQ(s.op.getVertexList(), std::vector<int32_t>({1, 2, 4, 3}));
  // Dropping an ID that is not in use fails and leaves the list as it was.
  EXPECT_FALSE(s.op.dropVertex(99));
  EXPECT_TRUE(s.op.dropVertex(4));
  EXPECT_EQ(s.op.getVertexList(), std::vector<int32_t>({1, 2, 3}));
}

TEST(DrawCacheTest, EmptiedListsAreNotCurrentUntilRebuiltInIDOrder) {
  SolidFixture s;
  s.vertex(0, 0);
  s.vertex(1, 0);
  s.op.MakeEdge1(s.db.getVertex(2), s.db.getVertex(1));
  s.op.clearDrawLists();
  EXPECT_FALSE(s.op.isVertexListCurrent());
  EXPECT_FALSE(s.op.isEdgeListCurrent());
  // There are no loops, so the empty loop list is already current.
  EXPECT_TRUE(s.op.isLoopListCurrent());  // no loops: nothing to list
  // The rebuild reads IDs from the database, so a vertex made without the operator is listed too.
  s.db.newVertex();                        // made behind the lists' back
  s.op.rebuildDrawLists();
  EXPECT_TRUE(s.op.isVertexListCurrent());
  EXPECT_EQ(s.op.getVertexList(), std::vector<int32_t>({1, 2, 3}));
  EXPECT_EQ(s.op.getEdgeList(), std::vector<int32_t>({1}));
  // clearAllData empties the database and the lists, and the empty lists then count as current.
  s.op.clearAllData();
  EXPECT_EQ(s.db.countVertices(), 0);
  EXPECT_TRUE(s.op.getVertexList().empty());
  EXPECT_TRUE(s.op.isVertexListCurrent());
}

TEST(DrawCacheTest, ManyRemovalsKeepTheRemainingOrder) {
  SolidFixture s;
  for (int i = 0; i < 3000; ++i) s.vertex(i, 0);
  // Deleting IDs 1, 4, …, 2998 removes 1000 vertices and leaves 2000, which stay in ascending
  // order and begin with 2.
  for (int id = 1; id <= 3000; id += 3) s.op.DeleteVertex(s.db.getVertex(id));
  const std::vector<int32_t>& list = s.op.getVertexList();
  ASSERT_EQ(list.size(), 2000u);
  for (size_t k = 1; k < list.size(); ++k) EXPECT_LT(list[k - 1], list[k]);
  EXPECT_EQ(list.front(), 2);
}

TEST(LoopGeometryTest, TriangulatesTrianglesSquaresAndAnLShape) {
  SolidFixture s;
  vemo_Loop tri = s.polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_TRUE(tri.isTesselated());
  // The indices point into the loop's own vertex order, and getTessVertices maps them to vertex
  // IDs 1, 2 and 3.
  EXPECT_EQ(tri.getTessIndices(), std::vector<int32_t>({2, 0, 1}));
  EXPECT_EQ(tri.getTessVertices(), std::vector<int32_t>({1, 2, 3}));

  SolidFixture l;
  // An L: the notch is the square (1, 1) - (2, 2).
  const std::vector<vemo_Vector> shape = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
  vemo_Loop ell = l.polygon(shape);
  ASSERT_TRUE(ell.isTesselated());
  const std::vector<int32_t>& idx = ell.getTessIndices();
  // The 6 corners give 4 triangles, so 12 indices.
  ASSERT_EQ(idx.size(), 12u);
  double area = 0;
  for (size_t t = 0; t < idx.size(); t += 3) {
    const vemo_Vector& p = shape[idx[t]];
    const vemo_Vector& q = shape[idx[t + 1]];
    const vemo_Vector& r = shape[idx[t + 2]];
    const vemo_Vector centre = (p + q + r) / 3.0;
    EXPECT_FALSE(centre.x > 1 && centre.y > 1) << "a triangle covers the notch";
    // The z part of the cross product over 2 is a signed area, which is positive only for a
    // counter-clockwise triangle. So a total of 3 (the 2×2 square minus the 1×1 notch) also shows
    // that no triangle is flipped.
    area += ((q - p) % (r - p)).z / 2;
  }
  EXPECT_NEAR(area, 3.0, 1e-12);
}

TEST(LoopGeometryTest, ACollinearLoopReportsItsNormalOnce) {
  SolidFixture s;
  vemo_Loop line = s.polygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  ErrorCapture capture;
  // The first call sends two reports, one from SetNormal and one from getNormal.
  EXPECT_EQ(line.getNormal(), nullptr);
  std::vector<vemo_ErrorRecord> records = capture.take();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].methodName, "SetNormal");
  EXPECT_EQ(records[0].message, "Normal Undefined Error");
  EXPECT_EQ(records[1].methodName, "getNormal");
  EXPECT_EQ(records[1].message, "Normal Vector Error.");
  // The failure is kept, so a second call sends no reports and the loop is not triangulated.
  EXPECT_EQ(line.getNormal(), nullptr);
  EXPECT_FALSE(line.isTesselated());
  EXPECT_TRUE(noErrors(capture));
  EXPECT_TRUE(line.getTessIndices().empty());
}

TEST(LoopGeometryTest, TesselateModeSwitchReachesEveryLoop) {
  SolidFixture s;
  vemo_Loop loop = s.polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  // Switching the mode off sets every loop's mode to 0 and drops its triangulation. Switching it
  // back on rebuilds the square as 2 triangles, which is 6 indices.
  s.op.setTesselateMode(false);
  EXPECT_EQ(loop.getLoopTesselateMode(), 0);
  EXPECT_FALSE(loop.isTesselated());
  s.op.setTesselateMode(true);
  EXPECT_TRUE(loop.isTesselationValid());
  EXPECT_EQ(loop.getTessIndices().size(), 6u);
}

}  // namespace
