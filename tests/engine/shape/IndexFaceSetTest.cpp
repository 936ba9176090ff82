/*
 * Checks vemo_IndexFaceSet, a mesh of vertices and faces of three or four corners. Builds come
 * from per-face lists, flat index arrays, a vemo_FaceList or a float triangle array, and a refused
 * build leaves the earlier mesh intact. Each build derives an edge list in rows by smaller end
 * vertex; some builds fill normals at once, others leave them to the updates, which after
 * moveVertex recompute only faces around moved vertices, as getFaceNormalComputations counts.
 * Further tests cover the shape generators and their editors, cloning with a shared animation, and
 * bit-for-bit agreement between the build paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/shape/D3DXAnimation.h"
#include "engine/shape/IndexFaceSet.h"

namespace {

constexpr double PI = 3.141592653589793;

// Compares component by component, so a zero vector can be expected where normals are not yet
// computed.
void expectNear(const vemo_Vector& actual, double x, double y, double z, double tolerance = 1e-6) {
  EXPECT_NEAR(actual.x, x, tolerance);
  EXPECT_NEAR(actual.y, y, tolerance);
  EXPECT_NEAR(actual.z, z, tolerance);
}

// The numbers are passed on as given; every caller here builds with index order 1, so they count
// vertices from 1.
std::vector<int> face(int a, int b, int c) { return {a, b, c}; }

// Two triangles sharing the edge 0-2 of the unit square in the XY plane.
void buildSquare(vemo_IndexFaceSet& set) {
  std::vector<vemo_Vector> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Faces (1, 2, 3) and (1, 3, 4) become zero-based (0, 1, 2) and (0, 2, 3); both wind
  // counter-clockwise seen from +z, so every normal is (0, 0, 1).
  ASSERT_TRUE(set.buildFromFaces(vertices, {face(1, 2, 3), face(1, 3, 4)}, nullptr, 1));
}

// A bumpy grid: every vertex is in several faces and the normals differ.
void buildGrid(vemo_IndexFaceSet& set, int n, double lift) {
  std::vector<vemo_Vector> vertices;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) vertices.emplace_back(i, j, lift * std::sin(i * 0.7 + j * 1.3));
  std::vector<std::vector<int>> faces;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // a is the 1-based number of corner (i, j) in rows of n + 1; for n = 10 and cell (1, 1), a =
      // 13, b = 14, c = 25, d = 24, and the cell splits along its a-c diagonal.
      int a = 1 + j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      faces.push_back(face(a, b, c));
      faces.push_back(face(a, c, d));
    }
  ASSERT_TRUE(set.buildFromFaces(vertices, faces, nullptr, 1));
}

// Counts come from a, so b must have at least as many faces and vertices.
void expectSameNormals(vemo_IndexFaceSet& a, vemo_IndexFaceSet& b) {
  for (int f = 0; f < a.getFaceCount(); ++f) {
    vemo_Vector n = b.getFaceNormal(f);
    expectNear(a.getFaceNormal(f), n.x, n.y, n.z, 1e-6);
  }
  for (int v = 0; v < a.getVertexCount(); ++v) {
    vemo_Vector n = b.getVertexNormal(v);
    expectNear(a.getVertexNormal(v), n.x, n.y, n.z, 1e-6);
  }
}

}  // namespace

TEST(IndexFaceSet, NewFaceSetIsEmpty) {
  vemo_IndexFaceSet set;
  EXPECT_EQ(set.getObjectType(), OBJ_INDEX_FACE_SET);
  EXPECT_EQ(set.getVertexCount(), 0);
  EXPECT_EQ(set.getFaceCount(), 0);
  EXPECT_EQ(set.getFaceType(), FACE_TYPE_NONE);
  // Reads past the faces return -1 and an empty list instead of failing.
  EXPECT_EQ(set.getFaceVertex(0, 0), -1);
  EXPECT_TRUE(set.getFaceVertices(0).empty());
  EXPECT_EQ(set.getPositionArray(), nullptr);
  // Updating an empty set creates no normal storage.
  set.updateVertexNormals();
  EXPECT_EQ(set.getFaceNormalArray(), nullptr);
}

TEST(IndexFaceSet, BuildFromFacesStoresZeroBasedIndicesEdgesAndNormals) {
  vemo_IndexFaceSet set;
  buildSquare(set);
  EXPECT_EQ(set.getVertexCount(), 4);
  EXPECT_EQ(set.getFaceCount(), 2);
  EXPECT_EQ(set.getFaceType(), FACE_TYPE_TRIANGLE);
  EXPECT_EQ(set.getFaceVertices(1), (std::vector<int>{0, 2, 3}));
  const std::vector<int> edges(set.getEdgeIndexArray(), set.getEdgeIndexArray() + set.getEdgeIndexCount());
  // Each edge appears once, smaller end first, in rows by that end: row 0 gets 1 and 2 from face 0
  // and 3 from face 1, then come 1-2 and 2-3; the shared diagonal 0-2 is not repeated.
  EXPECT_EQ(edges, (std::vector<int>{0, 1, 0, 2, 0, 3, 1, 2, 2, 3}));
  expectNear(set.getFaceNormal(0), 0, 0, 1);
  expectNear(set.getVertexNormal(3), 0, 0, 1);
  // Without material IDs the set reports them unused and each face reads -1.
  EXPECT_FALSE(set.isFaceMaterialUsed());
  EXPECT_EQ(set.getFaceMaterialID(1), -1);
}

TEST(IndexFaceSet, BuildFromArraysWithOrderOneMatchesFaceList) {
  vemo_IndexFaceSet fromFaces, fromArrays;
  buildSquare(fromFaces);
  const vemo_Vector positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const int indices[6] = {1, 2, 3, 1, 3, 4};
  // Arguments are face count, corners per face, indices, vertex count, positions and index order;
  // unlike buildFromFaces this build leaves the face normals at zero.
  ASSERT_TRUE(fromArrays.buildFromArrays(2, 3, indices, 4, positions, 1));
  for (int f = 0; f < 2; ++f) EXPECT_EQ(fromArrays.getFaceVertices(f), fromFaces.getFaceVertices(f));
  EXPECT_EQ(fromArrays.getEdgeIndexCount(), fromFaces.getEdgeIndexCount());
  // Normals wait for the next update.
  expectNear(fromArrays.getFaceNormal(0), 0, 0, 0);
  fromArrays.updateNormals();
  expectNear(fromArrays.getFaceNormal(0), 0, 0, 1);
}

TEST(IndexFaceSet, RejectedBuildsKeepTheEarlierContent) {
  vemo_IndexFaceSet set;
  buildSquare(set);
  const std::vector<vemo_Vector> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<vemo_Vector> four = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  struct Case {
    const char* what;
    std::vector<vemo_Vector> vertices;
    std::vector<std::vector<int>> faces;
  };
  // Each case breaks one rule: all faces must share one corner count of three or four, at least
  // three vertices are needed, and under order 1 each index must lie between 1 and the vertex
  // count.
  const std::vector<Case> cases = {
      {"mixed face sizes", four, {face(1, 2, 3), {1, 2, 3, 4}}},
      {"two vertices", {{0, 0, 0}, {1, 0, 0}}, {face(1, 2, 1)}},
      {"five corners", four, {{1, 2, 3, 4, 1}}},
      {"index 0 in a 1-based list", three, {face(0, 1, 2)}},
      {"index past the vertices", three, {face(1, 2, 4)}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(set.buildFromFaces(c.vertices, c.faces, nullptr, 1)) << c.what;
    EXPECT_EQ(set.getVertexCount(), 4) << c.what;
    EXPECT_EQ(set.getFaceVertices(1), (std::vector<int>{0, 2, 3})) << c.what;
  }
  // An empty face list is accepted but changes nothing: the four vertices of the square stay.
  EXPECT_TRUE(set.buildFromFaces(three, {}, nullptr, 1));
  EXPECT_EQ(set.getVertexCount(), 4);
  const int bad[3] = {0, 1, 3};
  // Under order 0 the indices run 0 to 2, so 3 is past the end; five corners and a null index
  // array are refused too.
  EXPECT_FALSE(set.buildFromArrays(1, 3, bad, 3, three.data(), 0));
  EXPECT_FALSE(set.buildFromArrays(1, 5, bad, 3, three.data(), 0));
  EXPECT_FALSE(set.buildFromArrays(1, 3, nullptr, 3, three.data(), 0));
  EXPECT_EQ(set.getFaceCount(), 2);
}

TEST(IndexFaceSet, MaterialIDsAreTakenOnlyWithOneIDPerFace) {
  vemo_IndexFaceSet set;
  const std::vector<vemo_Vector> four = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::vector<int> ids = {3, 5};
  ASSERT_TRUE(set.buildFromFaces(four, {face(1, 2, 3), face(1, 3, 4)}, &ids, 1));
  EXPECT_TRUE(set.isFaceMaterialUsed());
  EXPECT_EQ(set.getFaceMaterialID(1), 5);
  // One ID for two faces does not refuse the build; the IDs are dropped and every face reads -1.
  std::vector<int> one = {7};
  ASSERT_TRUE(set.buildFromFaces(four, {face(1, 2, 3), face(1, 3, 4)}, &one, 1));
  EXPECT_FALSE(set.isFaceMaterialUsed());
  EXPECT_EQ(set.getFaceMaterialID(0), -1);
  // Face 5 does not exist, so the store fails and the set stays without materials; a store on face
  // 0 switches them on.
  EXPECT_FALSE(set.setFaceMaterialID(5, 1));
  EXPECT_FALSE(set.isFaceMaterialUsed());
  EXPECT_TRUE(set.setFaceMaterialID(0, 1));
  EXPECT_TRUE(set.isFaceMaterialUsed());
  EXPECT_EQ(set.getFaceMaterialID(-1), -1);
}

TEST(IndexFaceSet, MoveVertexHonoursTheOrder) {
  vemo_IndexFaceSet set;
  buildSquare(set);
  // With order 1, vertex 1 is index 0; order 1 refuses 0, and order 0 refuses 4 for four vertices.
  EXPECT_TRUE(set.moveVertex(1, vemo_Vector(5, 6, 7), 1));
  expectNear(set.getVertexPosition(0), 5, 6, 7);
  EXPECT_FALSE(set.moveVertex(0, 1.0, 2.0, 3.0, 1));
  EXPECT_FALSE(set.moveVertex(4, 1.0, 2.0, 3.0, 0));
  const double p[3] = {8, 9, 10};
  EXPECT_TRUE(set.moveVertex(3, p, 0));
  expectNear(set.getVertexPosition(3), 8, 9, 10);
  // An out-of-range read gives the zero vector.
  expectNear(set.getVertexPosition(9), 0, 0, 0);
}

TEST(IndexFaceSet, NormalAccessorsUseTheOrderAndDoNotRecompute) {
  vemo_IndexFaceSet set;
  const vemo_Vector positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const int indices[3] = {0, 1, 2};
  ASSERT_TRUE(set.buildFromArrays(1, 3, indices, 3, positions, 0));
  // This build computes no normals, and before the first update a face-normal store is refused
  // although face 0 exists.
  expectNear(set.getFaceNormal(0), 0, 0, 0);
  EXPECT_FALSE(set.setFaceNormal(0, vemo_Vector(1, 0, 0)));
  set.updateVertexNormals();
  // With order 1, face 1 is face 0; the stored normal is read back as set, not recomputed from the
  // positions, which would give (0, 0, 1).
  EXPECT_TRUE(set.setFaceNormal(1, vemo_Vector(1, 0, 0), 1));
  expectNear(set.getFaceNormal(0), 1, 0, 0);
  // Without an order the index counts from 0, as getVertexNormal(3, 1) reading the same vertex
  // shows; 3 is then past the three vertices.
  EXPECT_TRUE(set.setVertexNormal(2, vemo_Vector(0, 1, 0)));
  expectNear(set.getVertexNormal(3, 1), 0, 1, 0);
  EXPECT_FALSE(set.setVertexNormal(3, vemo_Vector(0, 1, 0)));
  expectNear(set.getVertexNormal(-1), 0, 0, 0);
}

TEST(IndexFaceSet, QuadNormalFollowsItsMainSide) {
  vemo_IndexFaceSet set;
  // A quadrilateral folded slightly out of the XY plane, counter-clockwise from +z.
  const std::vector<vemo_Vector> vertices = {{0, 0, 0}, {2, 0, 0.2}, {2, 2, 0}, {0, 2, 0.2}};
  ASSERT_TRUE(set.buildFromFaces(vertices, {{1, 2, 3, 4}}, nullptr, 1));
  EXPECT_EQ(set.getFaceType(), FACE_TYPE_QUAD);
  // The fold tilts the quad's corners slightly, yet it gets one unit normal close to +z.
  vemo_Vector n = set.getFaceNormal(0);
  EXPECT_NEAR(n.length(), 1.0, 1e-6);
  EXPECT_GT(n.z, 0.99);
}

TEST(IndexFaceSet, IncrementalUpdateRecomputesOnlyTheFacesAroundMovedVertices) {
  vemo_IndexFaceSet set;
  buildGrid(set, 10, 0.3);
  // Vertex 12 is inside the grid: six triangles use it.
  const uint64_t before = set.getFaceNormalComputations();
  // Without an order the index counts from 0: zero-based vertex 12 is (1, 1) in rows of 11, inside
  // the grid.
  ASSERT_TRUE(set.moveVertex(12, vemo_Vector(1, 1, 2)));
  set.updateFaceNormals();
  EXPECT_EQ(set.getFaceNormalComputations() - before, 6u);
  // Two moves of vertex 12 between updates cost its six faces only once.
  ASSERT_TRUE(set.moveVertex(12, vemo_Vector(1, 1, -2)));
  ASSERT_TRUE(set.moveVertex(12, vemo_Vector(1, 1, -1)));
  ASSERT_TRUE(set.moveVertex(13, vemo_Vector(2, 1, 3)));
  set.updateFaceNormals();
  // Vertices 12 and 13 share two faces, each recomputed once: 6 + 6 - 2.
  EXPECT_EQ(set.getFaceNormalComputations() - before, 6u + 10u);
  // With nothing moved since, an update computes no face normal.
  set.updateFaceNormals();
  EXPECT_EQ(set.getFaceNormalComputations() - before, 16u);
}

TEST(IndexFaceSet, IncrementalNormalsMatchAFreshBuild) {
  vemo_IndexFaceSet moved, fresh;
  buildGrid(moved, 8, 0.4);
  std::vector<vemo_Vector> vertices;
  for (int v = 0; v < moved.getVertexCount(); ++v) vertices.push_back(moved.getVertexPosition(v));
  // Corners 0 and 80, interior 10, and neighbours 40 and 41 at the centre of the 9 by 9 vertex
  // grid, so moved regions both overlap and touch the border.
  const int targets[] = {0, 10, 40, 41, 80};
  for (int round = 0; round < 3; ++round) {
    for (int v : targets) {
      vertices[static_cast<size_t>(v)].z += 0.5 + round;
      ASSERT_TRUE(moved.moveVertex(v, vertices[static_cast<size_t>(v)]));
    }
    // A flat draw in between updates the faces only; the smooth draw after it
    // still needs the vertex normals around the moved vertices.
    if (round == 1) moved.updateFaceNormals();
    moved.updateVertexNormals();
  }
  std::vector<std::vector<int>> faces;
  for (int f = 0; f < moved.getFaceCount(); ++f) {
    std::vector<int> corners = moved.getFaceVertices(f);
    // Read-back corners count from 0; adding 1 fits the order-1 build of the fresh set.
    for (int& c : corners) ++c;
    faces.push_back(corners);
  }
  // The fresh build computes every normal from scratch, so any face or vertex the incremental
  // updates skipped would differ here.
  ASSERT_TRUE(fresh.buildFromFaces(vertices, faces, nullptr, 1));
  expectSameNormals(moved, fresh);
}

TEST(IndexFaceSet, VertexNormalsAfterFaceOnlyUpdateIncludeMovedVertices) {
  vemo_IndexFaceSet set;
  const vemo_Vector positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  ASSERT_TRUE(set.buildFromArrays(2, 3, indices, 4, positions, 0));
  // Face normals are current before the move, so the vertex update must still recompute face 1
  // from the moved vertex.
  set.updateFaceNormals();
  ASSERT_TRUE(set.moveVertex(3, vemo_Vector(0, 0, 1)));
  set.updateVertexNormals();
  // Face 1 is now (0, 0, 0), (1, 1, 0), (0, 0, 1), and vertex 3 lies on it alone.
  const double h = std::sqrt(0.5);
  // (1, 1, 0) × (0, 0, 1) = (1, -1, 0), normalized to (h, -h, 0); vertex 3 takes it unchanged as
  // face 1 is its only face.
  expectNear(set.getFaceNormal(1), h, -h, 0);
  expectNear(set.getVertexNormal(3), h, -h, 0);
}

TEST(IndexFaceSetGenerators, SphereOfEightDivisions) {
  vemo_IndexFaceSet set;
  set.buildSphere(8, 1.0);
  // Division d gives 4d vertices per ring and 2d - 1 rings plus two poles: for d = 8, 32 × 15 + 2
  // = 482; faces are two fans of 32 and 14 bands of 64 triangles, 960 in all.
  EXPECT_EQ(set.getVertexCount(), 482);
  EXPECT_EQ(set.getFaceCount(), 960);
  expectNear(set.getVertexPosition(0), 0, 1, 0);
  expectNear(set.getVertexPosition(481), 0, -1, 0);
  // Rings step by π/16 from the +y pole; within a ring the vertices go round y in steps of π/16,
  // from +x at vertex 1 to +z at vertex 9.
  expectNear(set.getVertexPosition(1), std::sin(PI / 16), std::cos(PI / 16), 0);
  expectNear(set.getVertexPosition(9), 0, std::cos(PI / 16), std::sin(PI / 16));
  // Face 0 opens the top fan, face 32 the bottom fan around pole 481 and the last ring 449 to 480,
  // and face 64 the first band.
  EXPECT_EQ(set.getFaceVertices(0), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(set.getFaceVertices(32), (std::vector<int>{481, 449, 450}));
  EXPECT_EQ(set.getFaceVertices(64), (std::vector<int>{1, 2, 34}));
  // A closed mesh keeps V - E + F = 2, so E = V + F - 2, and the index array holds two entries per
  // edge.
  EXPECT_EQ(set.getEdgeIndexCount(), 2 * (482 + 960 - 2));
}

struct GeneratorCase {
  const char* name;
  int div;
  int vertices;  // -1: the call is refused and builds nothing
  int faces;
  // A point inside the shape; each face centroid must lie on the side of it that the face normal
  // points to. The circle leaves it unused.
  vemo_Vector centre;
};

class GeneratorTable : public ::testing::TestWithParam<GeneratorCase> {};

void build(vemo_IndexFaceSet& set, const std::string& name, int div) {
  // Names other than these four build nothing.
  if (name == "sphere") set.buildSphere(div, 2.0);
  if (name == "circle") set.buildCircle(div, 2.0);
  if (name == "prism") set.buildPrism(div, 1.0, 2.0, 5.0);
  if (name == "cone") set.buildCone(div, 1.0, 2.0);
}

TEST_P(GeneratorTable, CountsAndOutwardWinding) {
  const GeneratorCase& c = GetParam();
  vemo_IndexFaceSet set;
  build(set, c.name, c.div);
  // A refused generator call builds nothing on an empty set; after a block of eight vertices,
  // repeating it must leave the block.
  if (c.vertices < 0) {
    EXPECT_EQ(set.getVertexCount(), 0);
    set.buildBlock(1, 1, 1);
    build(set, c.name, c.div);
    EXPECT_EQ(set.getVertexCount(), 8) << "a refused call keeps the earlier content";
    return;
  }
  ASSERT_EQ(set.getVertexCount(), c.vertices);
  ASSERT_EQ(set.getFaceCount(), c.faces);
  EXPECT_EQ(set.getFaceType(), FACE_TYPE_TRIANGLE);
  const bool flat = std::string(c.name) == "circle";
  for (int f = 0; f < set.getFaceCount(); ++f) {
    std::vector<int> corners = set.getFaceVertices(f);
    vemo_Vector centroid = (set.getVertexPosition(corners[0]) + set.getVertexPosition(corners[1]) +
                            set.getVertexPosition(corners[2])) / 3.0;
    // The circle lies flat facing +z; other shapes must have each normal pointing away from
    // c.centre through the face centroid.
    vemo_Vector outward = flat ? vemo_Vector(0, 0, 1) : centroid - c.centre;
    vemo_Vector n = set.getFaceNormal(f);
    EXPECT_NEAR(n.length(), 1.0, 1e-5) << c.name << " face " << f;
    EXPECT_GT(n * outward, 0.0) << c.name << " face " << f;
  }
}

// Circles of division d have 4d rim vertices and a centre with 4d triangles; prisms d per ring,
// two rings and two centres with 4d triangles; cones d rim vertices, apex and centre with 2d
// triangles. Spheres refuse 0 and -3, circles 0, and prisms and cones refuse 2 but accept 3.
INSTANTIATE_TEST_SUITE_P(
    Generators, GeneratorTable,
    ::testing::Values(GeneratorCase{"sphere", 1, 6, 8, {}}, GeneratorCase{"sphere", 2, 26, 48, {}},
                      GeneratorCase{"sphere", 5, 182, 360, {}}, GeneratorCase{"sphere", 0, -1, 0, {}},
                      GeneratorCase{"sphere", -3, -1, 0, {}}, GeneratorCase{"circle", 1, 5, 4, {}},
                      GeneratorCase{"circle", 2, 9, 8, {}}, GeneratorCase{"circle", 0, -1, 0, {}},
                      GeneratorCase{"prism", 3, 8, 12, {0, 0, -2.5}}, GeneratorCase{"prism", 16, 34, 64, {0, 0, -2.5}},
                      GeneratorCase{"prism", 2, -1, 0, {}}, GeneratorCase{"cone", 3, 5, 6, {0, 0, -0.5}},
                      GeneratorCase{"cone", 4, 6, 8, {0, 0, -0.5}}, GeneratorCase{"cone", 2, -1, 0, {}}),
    [](const ::testing::TestParamInfo<GeneratorCase>& info) {
      // Test names may not contain '-', so division -3 becomes sphereminus3.
      std::string div = info.param.div < 0 ? "minus" + std::to_string(-info.param.div) : std::to_string(info.param.div);
      return std::string(info.param.name) + div;
    });

TEST(IndexFaceSetGenerators, PrismAndConeGeometry) {
  vemo_IndexFaceSet prism, cone;
  // The ring at z = 0 has the third argument's radius 2 and starts at vertex 1 on +x; vertex 4 is
  // the centre at z = -5, followed by the ring of the second argument's radius 1.
  prism.buildPrism(3, 1, 2, 5);
  expectNear(prism.getVertexPosition(1), 2, 0, 0);
  expectNear(prism.getVertexPosition(4), 0, 0, -5);
  expectNear(prism.getVertexPosition(5), 1, 0, -5);
  // The apex at (0, 0, -2) is vertex 1, and the rim of radius 1 at z = 0 starts at vertex 2 on +x,
  // so vertex 3 lies on +y.
  cone.buildCone(4, 1, 2);
  expectNear(cone.getVertexPosition(1), 0, 0, -2);
  expectNear(cone.getVertexPosition(3), 0, 1, 0);
}

TEST(IndexFaceSetGenerators, BlockCornersFacesAndNormals) {
  vemo_IndexFaceSet set;
  set.buildBlock(2, 4, 6);
  EXPECT_EQ(set.getFaceType(), FACE_TYPE_QUAD);
  EXPECT_EQ(set.getFaceCount(), 6);
  // Arguments are full sizes, so corners sit at ±1, ±2, ±3; vertex 0 is the all-positive corner
  // and 7 the all-negative one.
  expectNear(set.getVertexPosition(0), 1, 2, 3);
  expectNear(set.getVertexPosition(7), -1, -2, -3);
  EXPECT_EQ(set.getEdgeIndexCount(), 24);
  // The block leaves face normals uncomputed until an update.
  EXPECT_EQ(set.getFaceNormalArray(), nullptr);
  set.updateFaceNormals();
  const double expected[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int f = 0; f < 6; ++f) expectNear(set.getFaceNormal(f), expected[f][0], expected[f][1], expected[f][2]);
}

TEST(IndexFaceSetGenerators, RedivideKeepsTheSize) {
  vemo_IndexFaceSet sphere, circle, prism, cone;
  sphere.buildSphere(8, 2.0);
  // Redividing keeps the radius: 16 × 7 + 2 = 114 vertices with the pole still at (0, 2, 0).
  sphere.redivideSphere(4);
  EXPECT_EQ(sphere.getVertexCount(), 114);
  expectNear(sphere.getVertexPosition(0), 0, 2, 0);
  circle.buildCircle(2, 3.0);
  circle.redivideCircle(5);
  // Division 5 gives 20 rim vertices plus the centre, 21, on the kept radius 3.
  EXPECT_EQ(circle.getVertexCount(), 21);
  expectNear(circle.getVertexPosition(1), 3, 0, 0);
  prism.buildPrism(4, 1.5, 2.5, 7.0);
  prism.redividePrism(6);
  // Six per ring plus two centres give 14; both radii and the height are kept.
  EXPECT_EQ(prism.getVertexCount(), 14);
  expectNear(prism.getVertexPosition(8), 1.5, 0, -7);
  expectNear(prism.getVertexPosition(1), 2.5, 0, 0);
  cone.buildCone(5, 1.5, 3.0);
  cone.redivideCone(8);
  // Eight rim vertices plus apex and centre give 10; the radius 1.5 and apex depth 3 are kept.
  EXPECT_EQ(cone.getVertexCount(), 10);
  expectNear(cone.getVertexPosition(2), 1.5, 0, 0);
  expectNear(cone.getVertexPosition(1), 0, 0, -3);
}

TEST(IndexFaceSetGenerators, BlockEditorsNeedABlock) {
  vemo_IndexFaceSet set;
  set.buildSphere(1, 1.0);
  // On a sphere the block editors do nothing.
  set.resizeBlock(5, 5, 5);
  expectNear(set.getVertexPosition(0), 0, 1, 0);
  set.buildBlock(2, 4, 6);
  // The second argument picks the axis, here y: full size 10 puts vertex 0 at y = 5.
  set.resizeBlock(10, 1);
  expectNear(set.getVertexPosition(0), 1, 5, 3);
  // Scaling axis 0 doubles x only: vertex 7 goes from -1 to -2.
  set.scaleBlock(2.0, 0);
  expectNear(set.getVertexPosition(7), -2, -5, -3);
  // Three factors scale each axis, so (2, 5, 3) becomes (1, 5, 6); one factor scales all three.
  set.scaleBlock(0.5, 1.0, 2.0);
  expectNear(set.getVertexPosition(0), 1, 5, 6);
  set.scaleBlock(2.0);
  expectNear(set.getVertexPosition(0), 2, 10, 12);
  // Three full sizes of 1 put every corner at ±0.5.
  set.resizeBlock(1, 1, 1);
  expectNear(set.getVertexPosition(6), 0.5, -0.5, -0.5);
}

TEST(IndexFaceSetGenerators, SphereAndCircleEditorsMoveVerticesAndNormalsFollow) {
  vemo_IndexFaceSet sphere;
  sphere.buildSphere(3, 1.0);
  vemo_Vector before = sphere.getVertexPosition(7);
  // Resizing sets the radius, so from radius 1 every position is multiplied by 3; scaleSphere then
  // multiplies the current radius by 0.5, putting the pole at 1.5.
  sphere.resizeSphere(3.0);
  vemo_Vector after = sphere.getVertexPosition(7);
  expectNear(after, 3 * before.x, 3 * before.y, 3 * before.z, 1e-5);
  sphere.scaleSphere(0.5);
  expectNear(sphere.getVertexPosition(0), 0, 1.5, 0, 1e-6);
  vemo_IndexFaceSet circle;
  circle.buildCircle(2, 1.0);
  circle.resizeCircle(4.0);
  // With division 2 the rim has eight vertices 45° apart from +x, so vertex 5 lies at 180°, (-4,
  // 0, 0); the centre stays at the origin.
  expectNear(circle.getVertexPosition(5), -4, 0, 0, 1e-5);
  expectNear(circle.getVertexPosition(0), 0, 0, 0);
  circle.updateVertexNormals();
  expectNear(circle.getFaceNormal(5), 0, 0, 1);
}

TEST(IndexFaceSetGenerators, PrismAndConeEditors) {
  vemo_IndexFaceSet prism;
  prism.buildPrism(4, 1, 2, 3);
  // resizePrismTop changes the ring at z = -height: vertex 7, second of that ring, goes to radius
  // 5 on +y.
  prism.resizePrismTop(5);
  expectNear(prism.getVertexPosition(7), 0, 5, -3, 1e-5);
  // resizePrismBottom changes the ring at z = 0; vertex 3 at 180° goes to -6.
  prism.resizePrismBottom(6);
  expectNear(prism.getVertexPosition(3), -6, 0, 0, 1e-5);
  // The new height moves the far centre and ring to z = -9, keeping the ring's radius 5.
  prism.resizePrismHeight(9);
  expectNear(prism.getVertexPosition(5), 0, 0, -9);
  expectNear(prism.getVertexPosition(6), 5, 0, -9, 1e-5);
  vemo_IndexFaceSet cone;
  cone.buildCone(4, 1, 2);
  // resizeCone sets the rim radius and resizeConeHeight moves the apex.
  cone.resizeCone(3);
  expectNear(cone.getVertexPosition(3), 0, 3, 0, 1e-5);
  cone.resizeConeHeight(7);
  expectNear(cone.getVertexPosition(1), 0, 0, -7);
  cone.updateVertexNormals();
  EXPECT_LT(cone.getFaceNormal(1).z, 0.0);
}

TEST(IndexFaceSetClone, CloneCopiesContentAndSharesTheAnimation) {
  vemo_IndexFaceSet source;
  source.buildSphere(2, 1.0);
  vemo_Material red;
  red.setAmbientColor(1.0f, 0.0f, 0.0f);
  source.appendMaterial(red);
  // The animation is fetched before cloning; the clone then returns the same object.
  vemo_D3DXAnimation* animation = source.getAnimation();
  auto clone = std::make_unique<vemo_IndexFaceSet>();
  // cloneShape copies the vertices, palette and material mode and registers the clone with the
  // source.
  clone->cloneShape(&source);
  EXPECT_TRUE(clone->isClone());
  EXPECT_EQ(clone->getCloneSource(), &source);
  EXPECT_EQ(clone->getAnimation(), animation);
  EXPECT_EQ(clone->getVertexCount(), 26);
  EXPECT_EQ(clone->getPaletteSize(), 1);
  EXPECT_EQ(clone->getMaterialMode(), source.getMaterialMode());
  // Cloning itself or a null source is ignored and keeps the first source.
  clone->cloneShape(clone.get());
  clone->cloneShape(nullptr);
  EXPECT_EQ(clone->getCloneSource(), &source);
  ASSERT_EQ(source.getClones().size(), 1u);
  // Destroying a clone removes it from the source's list.
  clone.reset();
  EXPECT_TRUE(source.getClones().empty());
}

TEST(IndexFaceSetClone, DestroyingTheSourceLeavesClonesDrawableWithoutAnimation) {
  auto source = std::make_unique<vemo_IndexFaceSet>();
  source->buildSphere(2, 1.0);
  // Called for its effect: as the animation test below shows, afterwards the set has an animation.
  source->getAnimation();
  vemo_IndexFaceSet clone, grandClone;
  clone.cloneShape(source.get());
  grandClone.cloneShape(&clone);
  // Destroying the source ends the clone's clone status and leaves neither clone nor grand clone
  // with an animation.
  source.reset();
  EXPECT_FALSE(clone.isClone());
  EXPECT_FALSE(clone.hasAnimation());
  EXPECT_FALSE(grandClone.hasAnimation());
  // The grand clone still belongs to the clone and leaves it cleanly.
  EXPECT_EQ(grandClone.getCloneSource(), &clone);
  EXPECT_EQ(clone.getVertexCount(), 26);
  clone.updateVertexNormals();
  // The copied geometry still serves: the pole vertex 0 gets normal (0, 1, 0).
  expectNear(clone.getVertexNormal(0), 0, 1, 0, 1e-6);
}

TEST(IndexFaceSetClone, ReCloningLeavesTheFirstSource) {
  vemo_IndexFaceSet first, second;
  first.buildSphere(1, 1.0);
  second.buildBlock(1, 1, 1);
  auto clone = std::make_unique<vemo_IndexFaceSet>();
  clone->cloneShape(&first);
  // Cloning another source unregisters the clone from the first and takes the block's quad faces.
  clone->cloneShape(&second);
  EXPECT_TRUE(first.getClones().empty());
  EXPECT_EQ(second.getClones().size(), 1u);
  EXPECT_EQ(clone->getFaceType(), FACE_TYPE_QUAD);
  clone.reset();
  EXPECT_TRUE(second.getClones().empty());
}

TEST(IndexFaceSetAnimation, EmptyAnimationAndRestPositions) {
  vemo_IndexFaceSet set;
  buildSquare(set);
  // Without an animation, applyAnimation leaves the positions.
  set.applyAnimation(0.5);
  expectNear(set.getVertexPosition(2), 1, 1, 0);
  // getAnimation creates an empty animation, which applyAnimation then uses.
  set.getAnimation();
  set.applyAnimation(0.5);
  // An animation without influences places every vertex at the origin.
  expectNear(set.getVertexPosition(2), 0, 0, 0);
}

namespace {
vemo_FaceList flatList(const std::vector<vemo_Vector>& vertices, const std::vector<std::vector<int>>& faces) {
  // corners keep the caller's numbering, and faceStart gets the corner count reached after each
  // face, so two triangles give 3 and 6.
  vemo_FaceList list;
  for (const vemo_Vector& p : vertices) list.positions.insert(list.positions.end(), {p.x, p.y, p.z});
  for (const std::vector<int>& f : faces) {
    list.corners.insert(list.corners.end(), f.begin(), f.end());
    list.faceStart.push_back(static_cast<int32_t>(list.corners.size()));
  }
  return list;
}

template <class T>
std::vector<T> arrayOf(const T* data, size_t count) {
  // A null array gives an empty vector, so two absent arrays compare equal.
  return data ? std::vector<T>(data, data + count) : std::vector<T>();
}

void expectSameArrays(const vemo_IndexFaceSet& a, const vemo_IndexFaceSet& b, const char* what) {
  const size_t v = static_cast<size_t>(a.getVertexCount()), f = static_cast<size_t>(a.getFaceCount());
  ASSERT_EQ(v, static_cast<size_t>(b.getVertexCount())) << what;
  ASSERT_EQ(f, static_cast<size_t>(b.getFaceCount())) << what;
  ASSERT_EQ(a.getEdgeIndexCount(), b.getEdgeIndexCount()) << what;
  // Bit for bit: the bulk build must not change a single rounding.
  EXPECT_EQ(arrayOf(a.getPositionArray(), 3 * v), arrayOf(b.getPositionArray(), 3 * v)) << what;
  EXPECT_EQ(arrayOf(a.getFaceIndexArray(), f * a.getCornerCount()), arrayOf(b.getFaceIndexArray(), f * b.getCornerCount()))
      << what;
  EXPECT_EQ(arrayOf(a.getEdgeIndexArray(), a.getEdgeIndexCount()), arrayOf(b.getEdgeIndexArray(), b.getEdgeIndexCount()))
      << what;
  EXPECT_EQ(arrayOf(a.getFaceNormalArray(), 3 * f), arrayOf(b.getFaceNormalArray(), 3 * f)) << what;
  EXPECT_EQ(arrayOf(a.getVertexNormalArray(), 3 * v), arrayOf(b.getVertexNormalArray(), 3 * v)) << what;
  EXPECT_EQ(arrayOf(a.getFaceMaterialIDArray(), f), arrayOf(b.getFaceMaterialIDArray(), f)) << what;
  EXPECT_EQ(a.isFaceMaterialUsed(), b.isFaceMaterialUsed()) << what;
}
}  // namespace

TEST(IndexFaceSet, FaceListBuildsWhatPerFaceListsBuild) {
  vemo_IndexFaceSet grid;
  buildGrid(grid, 9, 0.4);
  std::vector<vemo_Vector> gridVertices;
  std::vector<std::vector<int>> gridFaces;
  for (int v = 0; v < grid.getVertexCount(); ++v) gridVertices.push_back(grid.getVertexPosition(v));
  for (int f = 0; f < grid.getFaceCount(); ++f) {
    // Corners are read back from 0 and raised by 1 to fit the order-1 builds.
    gridFaces.push_back(grid.getFaceVertices(f));
    for (int& n : gridFaces.back()) ++n;
  }
  // The two bent quads share the edge between vertices 2 and 3 and fold across their diagonals;
  // the two IDs match two faces.
  const std::vector<vemo_Vector> bent = {{0, 0, 0}, {1, 0, 0.3}, {1, 1, 0}, {0, 1, 0.3}, {2, 0, 0.1}, {2, 1, 0.2}};
  const std::vector<int> ids = {4, 2};
  struct Case {
    const char* what;
    std::vector<vemo_Vector> vertices;
    std::vector<std::vector<int>> faces;
    const std::vector<int>* ids;
  };
  const std::vector<Case> cases = {
      {"shared vertices of a bumpy grid", gridVertices, gridFaces, nullptr},
      {"bent quads with material IDs", bent, {{1, 2, 3, 4}, {2, 5, 6, 3}}, &ids},
      {"a vertex twice in one face", bent, {{1, 2, 1}, {2, 5, 6}}, &ids},
      {"unused vertices", bent, {{1, 2, 3}}, nullptr},
  };
  for (const Case& c : cases) {
    vemo_IndexFaceSet perFace, bulk;
    ASSERT_TRUE(perFace.buildFromFaces(c.vertices, c.faces, c.ids, 1)) << c.what;
    ASSERT_TRUE(bulk.buildFromFaceList(flatList(c.vertices, c.faces), c.ids, 1)) << c.what;
    expectSameArrays(perFace, bulk, c.what);
    // Without an order vertex 1 counts from 0; both sets move and update alike and must stay
    // bit-identical.
    perFace.moveVertex(1, 0.5, -0.5, 2.0);
    bulk.moveVertex(1, 0.5, -0.5, 2.0);
    perFace.updateNormals();
    bulk.updateNormals();
    expectSameArrays(perFace, bulk, c.what);
  }
}

TEST(IndexFaceSet, FaceListRefusalsKeepTheEarlierContent) {
  vemo_IndexFaceSet set;
  buildSquare(set);
  const std::vector<vemo_Vector> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::vector<vemo_Vector> four = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  struct Case {
    const char* what;
    vemo_FaceList list;
  };
  // Three triangles' corners, the starts claiming sizes 3, 2 and 4.
  vemo_FaceList brokenStarts = flatList(four, {face(1, 2, 3), face(1, 3, 4), face(2, 3, 4)});
  // flatList gives 3, 6 and 9; the third becomes 5, below the second.
  brokenStarts.faceStart[2] = 5;
  // Beyond the refusals of buildFromFaces, a face of two corners and a quad followed by triangles
  // are refused too.
  const std::vector<Case> cases = {
      {"mixed face sizes", flatList(four, {face(1, 2, 3), {1, 2, 3, 4}})},
      {"quad after triangle sizes", flatList(four, {{1, 2, 3, 4}, face(1, 2, 3)})},
      {"two vertices", flatList({{0, 0, 0}, {1, 0, 0}}, {face(1, 2, 1)})},
      {"five corners", flatList(four, {{1, 2, 3, 4, 1}})},
      {"two corners", flatList(four, {{1, 2}})},
      {"index 0 in a 1-based list", flatList(three, {face(0, 1, 2)})},
      {"index past the vertices", flatList(three, {face(1, 2, 4)})},
      {"face starts out of step", brokenStarts},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(set.buildFromFaceList(c.list, nullptr, 1)) << c.what;
    EXPECT_EQ(set.getVertexCount(), 4) << c.what;
    EXPECT_EQ(set.getFaceVertices(1), (std::vector<int>{0, 2, 3})) << c.what;
  }
  // An empty list is accepted and keeps the square's two faces.
  EXPECT_TRUE(set.buildFromFaceList(flatList(three, {}), nullptr, 1));
  EXPECT_EQ(set.getFaceCount(), 2);
}

// A hub vertex of a wide fan and an edge shared by many faces give edge rows
// far longer than usual; each edge must still appear once, in the order of
// the faces.
TEST(IndexFaceSet, EdgesOfLongRowsAppearOnceInFaceOrder) {
  // Row 0 gets all 301 spokes, and the edge between zero-based vertices 1 and 2 lies in 51 faces.
  const int spokes = 300;
  std::vector<vemo_Vector> vertices = {{0, 0, 0}};
  for (int i = 0; i <= spokes; ++i) vertices.emplace_back(std::cos(i * 0.02), std::sin(i * 0.02), 0);
  std::vector<std::vector<int>> faces;
  for (int i = 0; i < spokes; ++i) faces.push_back(face(1, i + 2, i + 3));
  for (int i = 0; i < 50; ++i) faces.push_back(face(2, 3, 4 + i));
  vemo_IndexFaceSet set;
  ASSERT_TRUE(set.buildFromFaces(vertices, faces, nullptr, 1));
  // Worked out by brute force: for each vertex, walk the faces in order and keep each larger end
  // the first time an edge with that smaller end appears.
  std::vector<int32_t> expected;
  for (int v = 0; v < static_cast<int>(vertices.size()); ++v) {
    std::vector<int32_t> row;
    for (const std::vector<int>& f : faces)
      for (size_t k = 0; k < 3; ++k) {
        const int a = f[k] - 1, b = f[(k + 1) % 3] - 1;
        if (std::min(a, b) == v && std::find(row.begin(), row.end(), std::max(a, b)) == row.end())
          row.push_back(std::max(a, b));
      }
    for (int32_t end : row) expected.insert(expected.end(), {v, end});
  }
  EXPECT_EQ(arrayOf(set.getEdgeIndexArray(), set.getEdgeIndexCount()), expected);
}

namespace {
// Triangles or quadrilaterals that share no corner, as an STL file read
// without merging gives them: corner i of the list is vertex i.
std::vector<float> unsharedCorners(int faces, int corners) {
  // Face f sits on a unit circle around (f mod 5, f / 5) with z rising 0.1 per face; for quads the
  // odd corners are lifted by 0.3·(f mod 3), bending two faces in three.
  std::vector<float> out;
  for (int f = 0; f < faces; ++f)
    for (int k = 0; k < corners; ++k) {
      const double angle = 2 * PI * k / corners;
      out.insert(out.end(), {static_cast<float>(f % 5 + std::cos(angle)), static_cast<float>(f / 5 + std::sin(angle)),
                             static_cast<float>(0.1 * f + 0.3 * (k % 2) * (f % 3))});
    }
  return out;
}

vemo_FaceList unsharedList(const std::vector<float>& xyz, int corners) {
  vemo_FaceList list;
  list.positions.assign(xyz.begin(), xyz.end());
  // Corner i is vertex i, counting from 1, and faceStart grows by the corner count after each
  // face, as in flatList.
  for (int32_t i = 1; i <= static_cast<int32_t>(xyz.size() / 3); ++i) {
    list.corners.push_back(i);
    if (i % corners == 0) list.faceStart.push_back(i);
  }
  return list;
}

// The normal of a face from its float corners, worked out here in double:
// the triangle's (b - a) x (c - b), the quadrilateral's corner crosses turned
// to agree with their sum.
vemo_Vector expectedFaceNormal(const float* p, int corners) {
  auto at = [&](int k) { return vemo_Vector(p[3 * (k % corners)], p[3 * (k % corners) + 1], p[3 * (k % corners) + 2]); };
  // turn(k) crosses the edge into corner k with the edge out of it; turn(1) is (b - a) × (c - b).
  auto turn = [&](int k) { return cross(at(k) - at(k + corners - 1), at(k + 1) - at(k)); };
  vemo_Vector sum = turn(1);
  if (corners == 4) {
    vemo_Vector all;
    for (int k = 1; k <= 4; ++k) all = all + turn(k);
    sum = vemo_Vector();
    for (int k = 1; k <= 4; ++k) sum = sum + (dot(turn(k), all) < 0 ? turn(k) * -1.0 : turn(k));
  }
  sum.normalize();
  return sum;
}
}  // namespace

// Faces with their own corners are built without the edge and vertex-face
// tables; what comes out must still follow the general rules: edges in rows
// by their smaller end in first-seen order, face normals of the corners, each
// vertex normal its one face's, and later moves update only what they touch.
TEST(IndexFaceSet, UnsharedCornersFollowTheGeneralRules) {
  for (int corners : {3, 4}) {
    const int faces = 23;
    const std::vector<float> xyz = unsharedCorners(faces, corners);
    vemo_IndexFaceSet set;
    ASSERT_TRUE(set.buildFromFaceList(unsharedList(xyz, corners), nullptr, 0)) << corners;
    ASSERT_EQ(set.getVertexCount(), faces * corners);
    std::vector<int32_t> edges;
    for (int v = 0; v < set.getVertexCount(); ++v) {
      std::vector<int32_t> row;
      for (int f = 0; f < faces; ++f)
        for (int k = 0; k < corners; ++k) {
          // Vertex numbers here count from 0: corner k of face f is f·corners + k.
          const int a = f * corners + k, b = f * corners + (k + 1) % corners;
          if (std::min(a, b) == v && std::find(row.begin(), row.end(), std::max(a, b)) == row.end())
            row.push_back(std::max(a, b));
        }
      for (int32_t end : row) edges.insert(edges.end(), {v, end});
    }
    EXPECT_EQ(arrayOf(set.getEdgeIndexArray(), set.getEdgeIndexCount()), edges) << corners;
    for (int f = 0; f < faces; ++f) {
      const vemo_Vector n = expectedFaceNormal(&xyz[3 * static_cast<size_t>(f * corners)], corners);
      expectNear(set.getFaceNormal(f), n.x, n.y, n.z);
      // Each vertex lies on one face only, so its normal equals that face's.
      for (int k = 0; k < corners; ++k) expectNear(set.getVertexNormal(f * corners + k), n.x, n.y, n.z);
    }
    // The same faces numbered backwards share nothing either but take the
    // general build: every array must match through the renumbering.
    vemo_FaceList backwards = unsharedList(xyz, corners);
    const int32_t last = set.getVertexCount();
    // Corner c becomes last + 1 - c and the positions are reversed to match, so each face keeps
    // its corners' places and winding while the numbers run backwards.
    for (int32_t& c : backwards.corners) c = last + 1 - c;
    std::vector<double> turned(backwards.positions.size());
    for (size_t v = 0; v < backwards.positions.size() / 3; ++v)
      std::copy_n(&backwards.positions[3 * v], 3, &turned[3 * (last - 1 - v)]);
    backwards.positions = turned;
    vemo_IndexFaceSet general;
    ASSERT_TRUE(general.buildFromFaceList(backwards, nullptr, 0));
    // Face normals are compared bit for bit, vertex normals through the renumbering v to last - 1
    // - v.
    EXPECT_EQ(arrayOf(set.getFaceNormalArray(), 3 * faces), arrayOf(general.getFaceNormalArray(), 3 * faces));
    for (int v = 0; v < last; ++v) {
      const vemo_Vector a = set.getVertexNormal(v), b = general.getVertexNormal(last - 1 - v);
      EXPECT_EQ(a.x, b.x);
      EXPECT_EQ(a.y, b.y);
      EXPECT_EQ(a.z, b.z);
    }
    const uint64_t before = set.getFaceNormalComputations();
    // Zero-based vertex corners + 1 is the second corner of face 1, and last - 2 - corners is the
    // same corner after renumbering.
    set.moveVertex(corners + 1, 0.5, -2.0, 3.0);
    general.moveVertex(last - 2 - corners, 0.5, -2.0, 3.0);
    set.updateVertexNormals();
    general.updateVertexNormals();
    // Only face 1 touches the moved corner, so exactly one face normal is recomputed.
    EXPECT_EQ(set.getFaceNormalComputations(), before + 1);
    EXPECT_EQ(arrayOf(set.getFaceNormalArray(), 3 * faces), arrayOf(general.getFaceNormalArray(), 3 * faces));
    for (int k = 0; k < corners; ++k) {
      const vemo_Vector n = set.getFaceNormal(1);
      expectNear(set.getVertexNormal(corners + k), n.x, n.y, n.z);
    }
  }
}

// Unshared triangles handed over as a float array build what the same
// corners build as a face list, bit for bit; a broken array is refused and
// the earlier content stays.
TEST(IndexFaceSet, TrianglesTakenOverBuildWhatTheFaceListBuilds) {
  std::vector<float> xyz = unsharedCorners(17, 3);
  vemo_IndexFaceSet fromList, fromTriangles;
  ASSERT_TRUE(fromList.buildFromFaceList(unsharedList(xyz, 3), nullptr, 0));
  std::vector<float> handed = xyz;
  // handed is taken over and left empty, as checked below.
  ASSERT_TRUE(fromTriangles.buildFromTriangles(handed, 0));
  expectSameArrays(fromList, fromTriangles, "taken over");
  EXPECT_TRUE(handed.empty());
  std::vector<float> none;
  // An empty array is accepted and keeps the 17 faces.
  EXPECT_TRUE(fromTriangles.buildFromTriangles(none, 0));
  EXPECT_EQ(fromTriangles.getFaceCount(), 17);
  // Dropping the last float leaves a length that is not a whole number of nine-float triangles.
  std::vector<float> broken(xyz.begin(), xyz.end() - 1);
  EXPECT_FALSE(fromTriangles.buildFromTriangles(broken, 0));
  expectSameArrays(fromList, fromTriangles, "after a refusal");
}
