/*
 * Exercises vemo_Solid and vemo_Line through their public calls: primitive builds and their
 * counts, failed and face-list builds, materials, clearing, copying, polygons and their
 * triangulation, normal errors, resizing, edge contraction, vertex dissolving, and line segments.
 * Each test checks element counts, exact positions through expectAt, the Euler value and the
 * solid's own Check(). Most builds replace what the solid held before, which several tests rely on
 * by building twice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/shape/Line.h"
#include "engine/solid/Solid.h"
#include "support/ErrorCapture.h"

namespace {

// Loops stand in for faces, so a closed surface gives 2 and a disc gives 1.
int euler(const vemo_Solid& s) { return s.countVertices() - s.countEdges() + s.countLoops(); }

// Element IDs 1 to n; the list tests expect IDs handed out densely from 1.
std::vector<int32_t> ascending(int n) {
  std::vector<int32_t> ids;
  for (int i = 1; i <= n; ++i) ids.push_back(i);
  return ids;
}

// Absolute tolerance 1e-12 on each axis, with the vertex ID in the failure message.
void expectAt(const vemo_Solid& s, int32_t id, double x, double y, double z) {
  const vemo_Vector p = s.getVertex(id).getPos();
  EXPECT_NEAR(p.x, x, 1e-12) << "vertex " << id;
  EXPECT_NEAR(p.y, y, 1e-12) << "vertex " << id;
  EXPECT_NEAR(p.z, z, 1e-12) << "vertex " << id;
}

TEST(Solid, TagsAndAnEmptyStart) {
  vemo_Solid solid;
  vemo_Line line;
  EXPECT_EQ(solid.getObjectType(), OBJ_HALF_EDGE_SOLID);
  EXPECT_EQ(line.getObjectType(), OBJ_LINE);
  EXPECT_NE(solid.getDataBase(), nullptr);
  EXPECT_EQ(solid.countVertices(), 0);
  EXPECT_TRUE(solid.getLoopList().empty());
}

TEST(Solid, SphereOfEightDivisions) {
  vemo_Solid s;
  s.buildSphere(8, 1.0);
  // 482 - 1440 + 960 = 2, matching the euler check below.
  EXPECT_EQ(s.countVertices(), 482);
  EXPECT_EQ(s.countLoops(), 960);
  EXPECT_EQ(s.getEdgeList(), ascending(1440));
  EXPECT_EQ(s.getVertexList(), ascending(482));
  expectAt(s, 1, 0, 1, 0);
  expectAt(s, 482, 0, -1, 0);
  expectAt(s, 2, std::sin(M_PI / 16), std::cos(M_PI / 16), 0);
  EXPECT_EQ(euler(s), 2);
  EXPECT_TRUE(s.Check());
}

TEST(Solid, EveryPrimitiveIsClosedOrADisc) {
  struct Case {
    const char* what;
    void (*build)(vemo_Solid&);
    int vertices, loops, euler;
  };
  // Edges follow from the Euler values: the block has 12, the octahedron 12, the prism 18, the
  // cone 12, and the disc 9 - 16 + 8 = 1.
  const Case cases[] = {
      {"block", [](vemo_Solid& s) { s.buildBlock(2, 4, 6); }, 8, 6, 2},
      {"octahedron", [](vemo_Solid& s) { s.buildSphere(1, 2.0); }, 6, 8, 2},
      {"prism", [](vemo_Solid& s) { s.buildPrism(3, 1, 2, 5); }, 8, 12, 2},
      {"cone", [](vemo_Solid& s) { s.buildCone(4, 1, 2); }, 6, 8, 2},
      {"disc", [](vemo_Solid& s) { s.buildCircle(2, 1.0); }, 9, 8, 1},
  };
  for (const Case& c : cases) {
    vemo_Solid s;
    // If a build appended instead of replacing, the counts below would include the sphere's
    // elements.
    s.buildSphere(2, 1.0);  // replaced by the build
    c.build(s);
    EXPECT_EQ(s.countVertices(), c.vertices) << c.what;
    EXPECT_EQ(s.countLoops(), c.loops) << c.what;
    EXPECT_EQ(euler(s), c.euler) << c.what;
    EXPECT_TRUE(s.Check()) << c.what;
    // Every loop of every primitive must yield a normal.
    for (int32_t l : s.getLoopList()) {
      const vemo_Vector* n = s.getLoop(l).getNormal();
      ASSERT_NE(n, nullptr) << c.what;
    }
  }
  vemo_Solid block;
  block.buildBlock(2, 4, 6);
  // A 2 x 4 x 6 block is centred on the origin, so its corners sit at half the sizes.
  expectAt(block, 1, 1, 2, 3);
  expectAt(block, 8, -1, -2, -3);
  EXPECT_NEAR(block.getLoop(1).getNormal()->z, 1.0, 1e-12) << "the first face looks along +z";
}

TEST(Solid, AFailedBuildLeavesAnEmptySolid) {
  vemo_Solid s;
  ErrorCapture errors;
  const std::vector<vemo_Vector> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Both faces list corner 3 before corner 1, so they walk their shared edge the same way; the
  // build must fail with exactly one error and leave nothing behind.
  EXPECT_FALSE(s.buildFromFaces(square, {{1, 2, 3}, {1, 4, 3}}, nullptr, 1));
  EXPECT_EQ(errors.take().size(), 1u);
  EXPECT_EQ(s.countVertices(), 0);
  EXPECT_TRUE(s.getVertexList().empty());
  EXPECT_TRUE(s.getLoopList().empty());
}

TEST(Solid, MaterialIDsGoToTheLoopsOnlyWithAPalette) {
  const std::vector<vemo_Vector> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const std::vector<int> ids = {3, 5};
  vemo_Solid bare;
  // The last argument is 1 for these 1-based corners; buildFromIndexFaces below takes 0.
  ASSERT_TRUE(bare.buildFromFaces(square, {{1, 2, 3}, {1, 3, 4}}, &ids, 1));
  // Without a palette the ids are dropped and loops report -1.
  EXPECT_EQ(bare.getLoop(2).getMaterialID(), -1);
  vemo_Solid painted;
  painted.appendMaterial(vemo_Material());
  ASSERT_TRUE(painted.buildFromFaces(square, {{1, 2, 3}, {1, 3, 4}}, &ids, 1));
  // With a one-entry palette the ids 3 and 5 are stored as given, even though they exceed the
  // palette size.
  EXPECT_EQ(painted.getLoop(1).getMaterialID(), 3);
  EXPECT_EQ(painted.getLoop(2).getMaterialID(), 5);
  EXPECT_EQ(painted.getLoopList(), ascending(2));

  vemo_Solid zeroBased;
  ASSERT_TRUE(zeroBased.buildFromIndexFaces(square, {{0, 1, 2}, {0, 2, 3}}, 0));
  // Four sides plus the shared diagonal.
  EXPECT_EQ(zeroBased.countEdges(), 5);
}

TEST(Solid, ClearingKeepsThePaletteUnlessAsked) {
  vemo_Solid s;
  s.buildBlock(1, 1, 1);
  s.appendMaterial(vemo_Material());
  s.setAttrII(1, 2);
  // false empties the elements and the II attributes but keeps the palette; true also drops it.
  s.clearSolid(false);
  EXPECT_EQ(s.countVertices(), 0);
  EXPECT_TRUE(s.getEdgeList().empty());
  EXPECT_EQ(s.getPaletteSize(), 1);
  EXPECT_FALSE(s.hasAttrII(1));
  s.clearSolid(true);
  EXPECT_EQ(s.getPaletteSize(), 0);
}

TEST(Solid, CopyHasTheSameElementsAndRebuildsItsLists) {
  vemo_Solid source, copy;
  source.buildPrism(4, 1, 1, 2);
  // The copy starts as a block so copySolid must replace its contents.
  copy.buildBlock(1, 1, 1);
  copy.copySolid(source);
  EXPECT_TRUE(*copy.getDataBase() == *source.getDataBase());
  // Draw lists are stale after a copy until rebuildDrawLists.
  EXPECT_FALSE(copy.isLoopListCurrent());
  copy.rebuildDrawLists();
  EXPECT_EQ(copy.getLoopList(), ascending(16));
}

TEST(Solid, PolygonsClosedAndOpen) {
  const std::vector<vemo_Vector> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  vemo_Solid closed;
  // With these flags the three points make three edges and one loop; with true, false below they
  // make two edges and none.
  vemo_Topology loop = closed.makePolygon(triangle, false, true);
  ASSERT_FALSE(loop.isNull());
  EXPECT_EQ(loop.getElementType(), ELEMENT_LOOP);
  EXPECT_EQ(closed.countVertices(), 3);
  EXPECT_EQ(closed.countEdges(), 3);
  EXPECT_EQ(closed.countLoops(), 1);
  EXPECT_TRUE(closed.Check());
  vemo_Loop l = closed.getLoop(loop.getID());
  ASSERT_NE(l.getNormal(), nullptr);
  EXPECT_NEAR(l.getNormal()->z, 1.0, 1e-12) << "the loop runs through the points in their order";

  vemo_Solid open;
  EXPECT_FALSE(open.makePolygon(triangle, true, false).isNull());
  EXPECT_EQ(open.countVertices(), 3);
  EXPECT_EQ(open.countEdges(), 2);
  EXPECT_EQ(open.countLoops(), 0);
  EXPECT_TRUE(open.Check());

  ErrorCapture errors;
  // Two points give a null result, leave the solid unchanged and record no error.
  EXPECT_TRUE(open.makePolygon({{0, 0, 0}, {1, 0, 0}}, false, true).isNull());
  EXPECT_EQ(open.countVertices(), 3) << "two points change nothing";
  EXPECT_TRUE(noErrors(errors));
}

TEST(Solid, LoopTriangulations) {
  struct Case {
    const char* what;
    std::vector<vemo_Vector> points;
    std::vector<int32_t> indices;
  };
  // Indices are 0-based into the points; the quadrilateral is split along the diagonal from corner
  // 3 to corner 1.
  const Case cases[] = {
      {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {2, 0, 1}},
      {"convex quadrilateral", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {3, 0, 1, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    vemo_Solid s;
    vemo_Loop l = s.getLoop(s.makePolygon(c.points, false, true).getID());
    ASSERT_TRUE(l.isTesselated()) << c.what;
    EXPECT_EQ(l.getTessIndices(), c.indices) << c.what;
    EXPECT_EQ(l.getTessVertices().size(), c.points.size()) << c.what;
  }
  // An L-shaped hexagon: four triangles, none of them over the notch at (1.5, 1.5).
  vemo_Solid s;
  const std::vector<vemo_Vector> l = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
  vemo_Loop loop = s.getLoop(s.makePolygon(l, false, true).getID());
  ASSERT_TRUE(loop.isTesselated());
  const std::vector<int32_t>& t = loop.getTessIndices();
  // Six corners give four triangles.
  ASSERT_EQ(t.size(), 12u);
  double area = 0;
  for (size_t i = 0; i < t.size(); i += 3) {
    const vemo_Vector a = l[t[i]], b = l[t[i + 1]], c = l[t[i + 2]];
    // The z part of the product, halved, is summed as each triangle's signed area; a flipped
    // triangle would subtract, so a total of 3 (the 2 x 2 square less the unit notch) also checks
    // the winding.
    area += ((b - a) % (c - a)).z / 2;
    const vemo_Vector centre = (a + b + c) / 3.0;
    // A centroid with x and y both above 1 lies in the cut-out square.
    EXPECT_FALSE(centre.x > 1 && centre.y > 1) << "triangle " << i / 3 << " covers the notch";
  }
  EXPECT_NEAR(area, 3.0, 1e-12);
}

TEST(Solid, CollinearLoopReportsItsMissingNormalOnce) {
  vemo_Solid s;
  vemo_Loop l = s.getLoop(s.makePolygon({{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, false, true).getID());
  ErrorCapture errors;
  // The first request records two errors; the second records none and still returns null.
  EXPECT_EQ(l.getNormal(), nullptr);
  std::vector<vemo_ErrorRecord> records = errors.take();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].message, "Normal Undefined Error");
  EXPECT_EQ(records[1].message, "Normal Vector Error.");
  EXPECT_EQ(l.getNormal(), nullptr);
  EXPECT_FALSE(l.isTesselated());
  EXPECT_TRUE(noErrors(errors));
}

TEST(Solid, RedividingAndResizing) {
  vemo_Solid circle;
  circle.buildCircle(4, 2.0);
  circle.moveVertexByIndex(1, 5.0, 5.0, 0.0, 0);
  // Redividing into the same count keeps the moved position, read back at vertex 2.
  circle.redivideCircle(4);
  expectAt(circle, 2, 5, 5, 0);
  circle.buildCircle(4, 2.0);
  // Redividing a fresh circle into 2 gives the 9 vertices of buildCircle(2).
  circle.redivideCircle(2);
  EXPECT_EQ(circle.countVertices(), 9);
  expectAt(circle, 2, 2, 0, 0);

  vemo_Solid sphere;
  sphere.buildSphere(8, 2.0);
  sphere.redivideSphere(4);
  EXPECT_EQ(sphere.countVertices(), 114);
  expectAt(sphere, 1, 0, 2, 0);
  sphere.resizeSphere(3.0);
  expectAt(sphere, 114, 0, -3, 0);

  vemo_Solid block;
  block.buildBlock(2, 4, 6);
  // Sizes are full extents: 4 on each axis puts corner 1 at (2, 2, 2).
  block.resizeBlock(4, 4, 4);
  expectAt(block, 1, 2, 2, 2);
  expectAt(block, 8, -2, -2, -2);
  // Axis 1 is y: 2 * 3 gives y = 6, x and z unchanged.
  block.scaleBlock(3.0, 1);
  expectAt(block, 1, 2, 6, 2);
  // Axis 2 is z: size 1 puts vertex 4 at z = 0.5.
  block.resizeBlock(1.0, 2);
  expectAt(block, 4, -2, -6, 0.5);
  vemo_Solid notABlock;
  notABlock.buildPrism(4, 1, 1, 1);
  // resizeBlock leaves a prism untouched.
  notABlock.resizeBlock(1, 1, 1);
  expectAt(notABlock, 2, 1, 0, 0);

  vemo_Solid prism;
  prism.buildPrism(4, 1, 2, 5);
  prism.resizePrismTop(3.0);
  expectAt(prism, 7, 3, 0, -5);
  prism.resizePrismHeight(7.0);
  expectAt(prism, 6, 0, 0, -7);
  prism.redividePrism(6);
  // Prisms give two vertices per division plus two, as the 3-division prism's 8 also shows: 6 * 2
  // + 2 = 14.
  EXPECT_EQ(prism.countVertices(), 14);
  expectAt(prism, 9, 3, 0, -7);

  vemo_Solid cone;
  cone.buildCone(4, 1, 2);
  cone.resizeConeHeight(5);
  expectAt(cone, 2, 0, 0, -5);
  cone.redivideCone(8);
  // Cones give one vertex per division plus two: 4 gave 6, 8 gives 10.
  EXPECT_EQ(cone.countVertices(), 10);
}

TEST(Solid, ContractingAnEdgeFansTheKeptVertexOverTheHole) {
  vemo_Solid s;
  s.buildSphere(2, 1.0);
  const int vertices = s.countVertices(), edges = s.countEdges(), loops = s.countLoops();
  // An edge of the first ring: vertices 2 and 3.
  vemo_Edge e;
  // Starts from the null edge and stops when nextEdge returns a null one; the matching edge is
  // kept whichever way its halves run.
  for (vemo_Edge c = s.nextEdge(vemo_Edge()); c; c = s.nextEdge(c)) {
    const int a = c.getLH().getV().getID(), b = c.getRH().getV().getID();
    if ((a == 2 && b == 3) || (a == 3 && b == 2)) e = c;
  }
  ASSERT_TRUE(e);
  ASSERT_TRUE(s.isContractable(e));
  const vemo_Vertex kept = e.getRH().getV(), removed = e.getLH().getV();
  ASSERT_TRUE(s.ContractEdge(e, vemo_Vector(0.5, 0.5, 0.5), true));
  EXPECT_FALSE(s.existVertex(removed));
  EXPECT_EQ(s.getVertex(kept.getID()).getPos(), vemo_Vector(0.5, 0.5, 0.5));
  // The two triangles beside the edge vanish: V - 1, E - 3, L - 2, which leaves the Euler value
  // unchanged.
  EXPECT_EQ(s.countVertices(), vertices - 1);
  EXPECT_EQ(s.countEdges(), edges - 3);
  EXPECT_EQ(s.countLoops(), loops - 2);
  EXPECT_TRUE(s.Check());
}

TEST(Solid, AnEdgeWithATwoEdgeEndIsNotContracted) {
  vemo_Solid s;
  const std::vector<vemo_Vector> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Two faces over the same three corners: every vertex has only two edges.
  ASSERT_TRUE(s.buildFromFaces(triangle, {{1, 2, 3}, {1, 3, 2}}, nullptr, 1));
  vemo_Edge e = s.getEdge(1);
  EXPECT_FALSE(s.isContractable(e));
  EXPECT_FALSE(s.ContractEdge(e, vemo_Vector(), true));
  EXPECT_EQ(s.countVertices(), 3);
  EXPECT_EQ(s.countLoops(), 2);
}

TEST(Solid, DissolvingThePoleLeavesOneLoopOverTheHole) {
  vemo_Solid s;
  s.buildSphere(2, 1.0);
  const int loops = s.countLoops();
  vemo_Loop hole = s.dissolveVertex(s.getVertex(1));
  ASSERT_TRUE(hole);
  EXPECT_EQ(hole.countHalves(), 8);
  // The eight loops around the pole become one: V - 1, E - 8, L - 7 keeps Euler at 2.
  EXPECT_EQ(s.countLoops(), loops - 8 + 1);
  EXPECT_EQ(euler(s), 2);
  EXPECT_TRUE(s.Check());
}

TEST(Line, SegmentsOwnTwoVerticesEach) {
  vemo_Line line;
  vemo_Edge first = line.addLine({0, 0, 0}, {1, 0, 0});
  vemo_Edge second = line.addLine({0, 1, 0}, {1, 1, 0});
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  // Segment indices are 0-based: segment 1 owns vertices 3 and 4.
  EXPECT_TRUE(line.changeLine(1, {5, 5, 5}, {6, 6, 6}));
  expectAt(line, 3, 5, 5, 5);
  expectAt(line, 4, 6, 6, 6);
  // End 1 of segment 0 is vertex 2; its other end stays put.
  EXPECT_TRUE(line.setLineVertex(0, 1, {7, 7, 7}));
  expectAt(line, 2, 7, 7, 7);
  expectAt(line, 1, 0, 0, 0);
  // Out-of-range segment or end indices return false.
  EXPECT_FALSE(line.changeLine(2, {0, 0, 0}, {0, 0, 0}));
  EXPECT_FALSE(line.setLineVertex(0, 2, {0, 0, 0}));
  EXPECT_TRUE(line.Check());
}

TEST(Line, SingleVertexOnAnEmptyLineMakesOneSegmentFromTheOrigin) {
  vemo_Line line;
  // On an empty line only index 1 is accepted, and it makes a segment from the origin.
  EXPECT_FALSE(line.setSingleLineVertex(2, {1, 1, 1}));
  EXPECT_EQ(line.countEdges(), 0);
  EXPECT_TRUE(line.setSingleLineVertex(1, {3, 4, 5}));
  EXPECT_EQ(line.countEdges(), 1);
  expectAt(line, 1, 0, 0, 0);
  expectAt(line, 2, 3, 4, 5);
}

TEST(Line, SegmentsAreListedInCallOrderUntilTheListsAreRebuilt) {
  const std::vector<vemo_Vector> ends = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}};
  // Consecutive entries pair into segments.
  vemo_Line line(&ends);
  EXPECT_EQ(line.countEdges(), 2) << "an odd last entry is ignored";
  line.addLine({9, 9, 9}, {8, 8, 8});
  EXPECT_EQ(line.getEdgeList(), ascending(3));
  line.clearDrawLists();
  EXPECT_FALSE(line.isEdgeListCurrent());
  line.rebuildEdgeList();
  EXPECT_EQ(line.getEdgeList(), ascending(3));
  const vemo_Vector one[2] = {{1, 2, 3}, {4, 5, 6}};
  // setLine replaces every segment with the single given one.
  line.setLine(one);
  EXPECT_EQ(line.countEdges(), 1);
  expectAt(line, 2, 4, 5, 6);
}

}  // namespace
