// The bulk build against the element-by-element build (same IDs, same links,
// same reports), and the tolerant build's repairs against hand-counted results.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SolidFixture.h"
#include "engine/shape/ParserData.h"
#include "engine/shape/PrimitiveMesh.h"
#include "engine/solid/DataBase.h"
#include "engine/solid/IFSetHandle.h"
#include "engine/solid/Solid.h"
#include "support/ErrorCapture.h"

namespace {

using Faces = std::vector<std::vector<int>>;

struct Case {
  std::string what;
  std::vector<vemo_Vector> vertices;
  Faces faces;
};

// Half-edges, edges and loops link the same IDs, vertices sit at the same
// place with the same oneH, and both passed or failed with the same reports.
void expectSameBuild(const Case& c, int flag) {
  vemo_DataBase bulk, byElement;
  ErrorCapture errors;
  const bool bulkBuilt = vemo_IFSetHandle(&bulk).buildTopology(c.vertices, c.faces, flag);
  const std::vector<vemo_ErrorRecord> bulkReports = errors.take();
  const bool elementBuilt = vemo_IFSetHandle(&byElement).buildTopologyByElement(c.vertices, c.faces, flag);
  const std::vector<vemo_ErrorRecord> elementReports = errors.take();
  const std::string what = c.what + ", flag " + std::to_string(flag);
  EXPECT_EQ(bulkBuilt, elementBuilt) << what;
  EXPECT_TRUE(bulk == byElement) << what;
  EXPECT_EQ(bulk.countHalves(), byElement.countHalves()) << what;
  ASSERT_EQ(bulkReports.size(), elementReports.size()) << what;
  for (size_t k = 0; k < bulkReports.size(); ++k) {
    EXPECT_EQ(bulkReports[k].methodName, elementReports[k].methodName) << what;
    EXPECT_EQ(bulkReports[k].errorCode, elementReports[k].errorCode) << what;
    EXPECT_EQ(bulkReports[k].message, elementReports[k].message) << what;
  }
  if (bulkBuilt && flag == 1) {
    EXPECT_TRUE(bulk.Check()) << what;
  }
  for (int32_t v = 1; v <= bulk.getVertexIDs().getHighestID() && bulk.existVertex(v); ++v) {
    EXPECT_EQ(bulk.vertexData(v).materialMode, byElement.vertexData(v).materialMode) << what;
    if (bulk.vertexData(v).oneH != byElement.vertexData(v).oneH) {
      ADD_FAILURE() << what << ": vertex " << v << " oneH differs";
      break;
    }
  }
}

Case fromMesh(const std::string& what, const vemo_PrimitiveMesh& mesh) { return {what, mesh.vertices, mesh.faces}; }

std::vector<Case> generatedCases() {
  const std::vector<vemo_Vector> five = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}};
  std::vector<Case> cases = {
      fromMesh("block", makeBlockMesh(2, 4, 6)),
      fromMesh("disc", makeCircleMesh(5, 2.0)),
      fromMesh("sphere", makeSphereMesh(8, 1.0)),
      fromMesh("prism", makePrismMesh(6, 1, 2, 3)),
      fromMesh("cone", makeConeMesh(7, 1, 2)),
      fromMesh("icosahedron subdivided 3 times", subdividedIcosahedron(3)),
      {"two triangles sharing a side", five, {{1, 2, 3}, {1, 3, 4}}},
      {"second face against the shared side", five, {{1, 2, 3}, {1, 4, 3}}},
      {"a vertex that does not exist", five, {{1, 2, 3}, {1, 3, 9}}},
      {"vertex 0", five, {{1, 2, 3}, {0, 3, 4}}},
      {"triangles touching in one vertex", five, {{1, 2, 3}, {1, 4, 5}}},
      {"a third face on a shared side", five, {{1, 2, 3}, {1, 3, 4}, {3, 1, 5}}},
      {"one face using a side twice each way", five, {{1, 2, 1, 2}}},
      {"empty and one-corner faces", five, {{}, {2}, {1, 2, 3}}},
      {"a repeated corner", five, {{1, 2, 2, 3}}},
      {"no faces", five, {}},
  };
  // A fan of many triangles around one hub and a quad strip.
  Case fan{"wide fan", {{0, 0, 0}}, {}};
  for (int i = 0; i < 500; ++i) fan.vertices.emplace_back(std::cos(i * 0.01), std::sin(i * 0.01), 0);
  for (int i = 2; i <= 500; ++i) fan.faces.push_back({1, i, i + 1});
  cases.push_back(fan);
  return cases;
}

TEST(BulkBuild, EqualsTheElementBuildOnGeneratedLists) {
  for (const Case& c : generatedCases())
    for (int flag : {0, 1, 2}) expectSameBuild(c, flag);
}

// A database that already holds elements is built element by element, on
// top of what it holds.
TEST(BulkBuild, ADatabaseThatHoldsElementsGetsTheElementBuild) {
  const vemo_PrimitiveMesh block = makeBlockMesh(1, 1, 1);
  vemo_DataBase db, expected;
  ASSERT_TRUE(vemo_IFSetHandle(&db).buildTopology(block.vertices, block.faces, 1));
  ASSERT_TRUE(vemo_IFSetHandle(&expected).buildTopologyByElement(block.vertices, block.faces, 1));
  Faces shifted = block.faces;
  for (auto& face : shifted)
    for (int& k : face) k += 8;
  EXPECT_TRUE(vemo_IFSetHandle(&db).buildTopology(block.vertices, shifted, 1));
  EXPECT_TRUE(vemo_IFSetHandle(&expected).buildTopologyByElement(block.vertices, shifted, 1));
  EXPECT_TRUE(db == expected);
  EXPECT_EQ(db.countLoops(), 12);
}

TEST(BulkBuild, FlatListsBuildAsNestedOnes) {
  const vemo_PrimitiveMesh sphere = makeSphereMesh(6, 1.0);
  vemo_FaceList list;
  for (const vemo_Vector& p : sphere.vertices) list.positions.insert(list.positions.end(), {p.x, p.y, p.z});
  for (const auto& face : sphere.faces) {
    list.corners.insert(list.corners.end(), face.begin(), face.end());
    list.faceStart.push_back(static_cast<int32_t>(list.corners.size()));
  }
  vemo_DataBase flat, nested;
  ASSERT_TRUE(vemo_IFSetHandle(&flat).buildTopology(list, 1));
  ASSERT_TRUE(vemo_IFSetHandle(&nested).buildTopologyByElement(sphere.vertices, sphere.faces, 1));
  EXPECT_TRUE(flat == nested);
}

struct TolerantCase {
  const char* what;
  Faces faces;
  int vertices, edges, loops;
  int degenerate, split, nonManifold;
};

TEST(BulkBuild, TheTolerantBuildRepairsWhatTheStrictOneRefuses) {
  // 0..3 a unit square, 4, 5 above it, 6 on the line from 0 to 1, 7 off to the side.
  const std::vector<vemo_Vector> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                           {2, 2, 1}, {3, 2, 1}, {0.5, 0, 0}, {2, 0, 0}};
  const TolerantCase cases[] = {
      {"clean pair", {{1, 2, 3}, {1, 3, 4}}, 8, 5, 2, 0, 0, 0},
      {"a repeated vertex", {{1, 2, 3}, {1, 3, 3}}, 8, 3, 1, 1, 0, 0},
      {"two corners only", {{1, 2, 3}, {3, 4}}, 8, 3, 1, 1, 0, 0},
      {"collinear corners", {{1, 2, 3}, {1, 7, 2}}, 8, 3, 1, 1, 0, 0},
      {"triangles touching in one vertex", {{1, 2, 3}, {1, 5, 6}}, 9, 6, 2, 0, 1, 0},
      {"a third face on a side", {{1, 2, 3}, {1, 3, 4}, {3, 1, 5}}, 8, 5, 2, 0, 0, 1},
      {"a second face along a side's direction", {{1, 2, 3}, {1, 2, 5}}, 8, 3, 1, 0, 0, 1},
      // Two fans at vertex 1 and a bow tie at vertex 3 at once.
      {"two bow ties", {{1, 2, 3}, {1, 5, 6}, {3, 8, 4}}, 10, 9, 3, 0, 2, 0},
  };
  for (const TolerantCase& c : cases) {
    vemo_DataBase db;
    vemo_BuildRepairs repairs;
    ErrorCapture errors;
    ASSERT_TRUE(vemo_IFSetHandle(&db).buildTolerant(points, c.faces, repairs)) << c.what;
    EXPECT_TRUE(noErrors(errors)) << c.what;
    EXPECT_EQ(db.countVertices(), c.vertices) << c.what;
    EXPECT_EQ(db.countEdges(), c.edges) << c.what;
    EXPECT_EQ(db.countLoops(), c.loops) << c.what;
    EXPECT_EQ(repairs.degenerateFaces, c.degenerate) << c.what;
    EXPECT_EQ(repairs.splitVertices, c.split) << c.what;
    EXPECT_EQ(repairs.nonManifoldFaces, c.nonManifold) << c.what;
    EXPECT_EQ(db.countLoops() + c.degenerate + c.nonManifold, static_cast<int>(c.faces.size())) << c.what;
    EXPECT_TRUE(db.Check()) << c.what;
    EXPECT_EQ(auditSolid(db), "") << c.what;
    // A split vertex is a copy of the original, appended after the given ones.
    for (int v = 9; v <= db.countVertices(); ++v) {
      const vemo_Vector p = db.getVertex(v).getPos();
      EXPECT_TRUE(p == points[0] || p == points[2]) << c.what;
    }
  }
}

// Two triangles on a square whose corner is also the tip of a second pair
// of triangles: the tolerant build keeps every face, splits the corner and
// gives the surface that the lists split by hand give the strict build.
TEST(BulkBuild, ASplitVertexGivesTheSurfaceOfListsSplitByHand) {
  const std::vector<vemo_Vector> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                           {-1, -1, 1}, {0, -1, 1}, {-1, 0, 1}};
  const Faces faces = {{1, 2, 3}, {1, 3, 4}, {1, 5, 6}, {1, 7, 5}};
  vemo_DataBase tolerant, byHand;
  vemo_BuildRepairs repairs;
  ASSERT_TRUE(vemo_IFSetHandle(&tolerant).buildTolerant(points, faces, repairs));
  std::vector<vemo_Vector> split = points;
  split.push_back(points[0]);
  ASSERT_TRUE(vemo_IFSetHandle(&byHand).buildTopology(split, {{1, 2, 3}, {1, 3, 4}, {8, 5, 6}, {8, 7, 5}}, 1));
  EXPECT_EQ(repairs.splitVertices, 1);
  EXPECT_EQ(tolerant.countVertices(), byHand.countVertices());
  EXPECT_EQ(tolerant.countEdges(), byHand.countEdges());
  EXPECT_EQ(twiceGenus(tolerant), twiceGenus(byHand));
  for (int32_t h = 1; h <= tolerant.countHalves(); ++h)
    EXPECT_EQ(tolerant.halfData(h).pL == 0, byHand.halfData(h).pL == 0) << "half " << h;
}

// The strict build still refuses what the tolerant one repairs, with its report.
TEST(BulkBuild, TheStrictBuildStillRefusesBowTies) {
  vemo_Solid solid;
  const std::vector<vemo_Vector> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 1}, {-1, -1, 1}};
  ErrorCapture errors;
  EXPECT_FALSE(solid.buildFromFaces(points, {{1, 2, 3}, {1, 4, 5}}, nullptr, 1));
  EXPECT_TRUE(onlyError(errors, "vemo_IFSetHandle", "SearchUndefLoop", 1, "Half Edge Count Error."));
  EXPECT_EQ(solid.countVertices(), 0);
}

}  // namespace
