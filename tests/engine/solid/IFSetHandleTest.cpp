/*
 * Tests vemo_IFSetHandle::buildTopology, which turns a position list and faces of 1-based vertex
 * indices into linked vertices, half-edges, edges and loops. With flag 1, faces that share a side
 * share one edge; with flag 0, each face gets its own edges. In both cases the half-edges with no
 * face are chained into cycles that have no loop. A rejected list returns false, leaves the
 * database empty and sends exactly one report. Euler counts and the number of boundary half-edges
 * check the result for closed meshes, a disc and wide fans.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/shape/PrimitiveMesh.h"
#include "engine/solid/DataBase.h"
#include "engine/solid/IFSetHandle.h"
#include "support/ErrorCapture.h"
#include "SolidFixture.h"

namespace {

using Faces = std::vector<std::vector<int>>;

const std::vector<vemo_Vector> SQUARE = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

bool isEmpty(const vemo_DataBase& db) {
  return db.countVertices() == 0 && db.countHalves() == 0 && db.countEdges() == 0 && db.countLoops() == 0;
}

// Half-edges without a loop.
int boundaryHalves(const vemo_DataBase& db) {
  int n = 0;
  // nextHalf starts at the lowest ID from a null handle and returns a null handle after the last
  // one.
  for (vemo_Half h = db.nextHalf(vemo_Half()); h; h = db.nextHalf(h)) n += h.getPL().isNull();
  return n;
}

TEST(IFSetHandle, TwoTrianglesShareTheirDiagonalAndChainTheirBoundary) {
  vemo_DataBase db;
  vemo_IFSetHandle builder(&db);
  ErrorCapture errors;
  ASSERT_TRUE(builder.buildTopology(SQUARE, {{1, 2, 3}, {1, 3, 4}}, 1));
  EXPECT_TRUE(noErrors(errors));
  EXPECT_EQ(db.countVertices(), 4);
  // The two triangles have 5 edges, 4 sides of the square plus the diagonal, and the 4 outer sides
  // leave 4 half-edges with no loop.
  EXPECT_EQ(db.countEdges(), 5);
  EXPECT_EQ(db.countLoops(), 2);
  EXPECT_EQ(boundaryHalves(db), 4);
  // The diagonal's right half belongs to the first triangle, its left half to the second.
  vemo_Edge diagonal = db.getEdge(3);
  // Edge 3 is the third side of face {1, 2, 3}, running from 3 to 1. Its right half-edge starts at
  // vertex 3 in loop 1, and the second face reuses it from the other side.
  EXPECT_EQ(diagonal.getRH().getV().getID(), 3);
  EXPECT_EQ(diagonal.getLH().getV().getID(), 1);
  EXPECT_EQ(diagonal.getRH().getPL().getID(), 1);
  EXPECT_EQ(diagonal.getLH().getPL().getID(), 2);
  // The boundary is one cycle of four half-edges around the square, clockwise.
  vemo_Half start;
  for (vemo_Half h = db.nextHalf(vemo_Half()); h; h = db.nextHalf(h))
    if (h.getPL().isNull()) start = h;
  int steps = 0;
  vemo_Half c = start;
  do {
    ++steps;
    EXPECT_TRUE(c.getPL().isNull());
    c = c.getNH();
  } while (c != start && steps < 10);
  EXPECT_EQ(steps, 4);
  EXPECT_TRUE(db.Check());
}

TEST(IFSetHandle, FlagZeroGivesEveryFaceItsOwnEdgesAndAnOuterCycle) {
  vemo_DataBase db;
  vemo_IFSetHandle builder(&db);
  ASSERT_TRUE(builder.buildTopology(SQUARE, {{1, 2, 3}, {1, 3, 4}}, 0));
  // Without sharing, each triangle has 3 edges of its own, and the half-edge of each edge that
  // lies outside its face has no loop, giving 6.
  EXPECT_EQ(db.countEdges(), 6);
  EXPECT_EQ(db.countLoops(), 2);
  EXPECT_EQ(boundaryHalves(db), 6);
  EXPECT_TRUE(db.Check());
}

TEST(IFSetHandle, RejectedFaceListsEmptyTheDatabaseWithTheirReport) {
  struct Case {
    const char* what;
    Faces faces;
    const char* method;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"second face against the shared side's direction", {{1, 2, 3}, {1, 4, 3}}, "SearchUndefLoop", 1,
       "Half Edge Count Error."},
      {"a vertex that does not exist", {{1, 2, 3}, {1, 3, 9}}, "DefineNewEH", 1, "No Exist Vertex Error."},
      {"two triangles touching in one vertex", {{1, 2, 3}, {1, 4, 5}}, "SearchUndefLoop", 1,
       "Half Edge Count Error."},
      {"a third face on a shared edge", {{1, 2, 3}, {1, 3, 4}, {3, 1, 5}}, "DefineNewEH", 2,
       "Edge ID ... 3\nVID ... 3, 1\nRPosition ... (1, 1, 0), LPosition ... (0, 0, 0), "},
  };
  std::vector<vemo_Vector> five = SQUARE;
  five.push_back({2, 2, 2});
  for (const Case& c : cases) {
    vemo_DataBase db;
    vemo_IFSetHandle builder(&db);
    ErrorCapture errors;
    EXPECT_FALSE(builder.buildTopology(five, c.faces, 1)) << c.what;
    EXPECT_TRUE(onlyError(errors, "vemo_IFSetHandle", c.method, c.code, c.message)) << c.what;
    // A failure must also remove whatever it built before the bad face.
    EXPECT_TRUE(isEmpty(db)) << c.what;
  }
}

TEST(IFSetHandle, WithoutADatabaseNothingIsBuilt) {
  vemo_IFSetHandle builder(nullptr);
  EXPECT_FALSE(builder.buildTopology(SQUARE, {{1, 2, 3}}, 1));
  // SearchUndefLoop also returns false without a database.
  EXPECT_FALSE(builder.SearchUndefLoop());
}

TEST(IFSetHandle, ClosedMeshesAreSpheresByEulerAndPassTheChecks) {
  struct Case {
    const char* what;
    vemo_PrimitiveMesh mesh;
  };
  const Case cases[] = {
      {"block", makeBlockMesh(2, 4, 6)},
      {"sphere 1", makeSphereMesh(1, 1.0)},
      {"sphere 8", makeSphereMesh(8, 1.0)},
      {"prism", makePrismMesh(5, 1, 2, 3)},
      {"cone", makeConeMesh(7, 1, 2)},
      {"icosahedron subdivided 4 times", subdividedIcosahedron(4)},
  };
  for (const Case& c : cases) {
    vemo_DataBase db;
    vemo_IFSetHandle builder(&db);
    ErrorCapture errors;
    ASSERT_TRUE(builder.buildTopology(c.mesh.vertices, c.mesh.faces, 1)) << c.what;
    EXPECT_TRUE(noErrors(errors)) << c.what;
    // Each closed mesh must be a sphere topologically: V - E + F = 2, one loop per face and no
    // boundary half-edges.
    EXPECT_EQ(db.countVertices() - db.countEdges() + db.countLoops(), 2) << c.what;
    EXPECT_EQ(db.countLoops(), static_cast<int>(c.mesh.faces.size())) << c.what;
    EXPECT_EQ(boundaryHalves(db), 0) << c.what << " is closed";
    EXPECT_TRUE(db.Check()) << c.what;
  }
}

TEST(IFSetHandle, TheDiscHasOneBoundaryCycleAroundItsRim) {
  vemo_PrimitiveMesh disc = makeCircleMesh(3, 2.0);
  vemo_DataBase db;
  vemo_IFSetHandle builder(&db);
  ASSERT_TRUE(builder.buildTopology(disc.vertices, disc.faces, 1));
  // A disc has Euler characteristic 1, and its rim is one boundary cycle of 12 half-edges.
  EXPECT_EQ(db.countVertices() - db.countEdges() + db.countLoops(), 1) << "a disc";
  EXPECT_EQ(boundaryHalves(db), 12);
  EXPECT_TRUE(db.Check());
}

}  // namespace

// Two hubs joined to every vertex of a wide ring: each side is looked up
// among thousands of edges at a hub and must still find its partner.
TEST(IFSetHandle, HubsOfWideFansShareTheirSides) {
  const int ring = 3000;
  std::vector<vemo_Vector> positions = {{0, 0, 1}, {0, 0, -1}};
  for (int i = 0; i < ring; ++i) positions.emplace_back(std::cos(i * 0.002), std::sin(i * 0.002), 0);
  Faces faces;
  for (int i = 0; i < ring; ++i) {
    const int a = 3 + i, b = 3 + (i + 1) % ring;
    // The two hubs' faces run around the shared ring side in opposite directions, so every side
    // pairs one face from each hub. There are 3000 ring sides and 6000 spokes, so 9000 edges, and
    // 3002 - 9000 + 6000 = 2.
    faces.push_back({1, a, b});
    faces.push_back({2, b, a});
  }
  vemo_DataBase db;
  vemo_IFSetHandle builder(&db);
  ErrorCapture errors;
  ASSERT_TRUE(builder.buildTopology(positions, faces, 1));
  EXPECT_TRUE(noErrors(errors));
  EXPECT_EQ(db.countVertices(), ring + 2);
  EXPECT_EQ(db.countEdges(), 3 * ring);
  EXPECT_EQ(db.countLoops(), 2 * ring);
  EXPECT_EQ(boundaryHalves(db), 0);
  EXPECT_TRUE(db.Check());
}
