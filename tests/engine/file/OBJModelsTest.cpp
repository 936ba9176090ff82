// Every OBJ of Debian's assimp test models is read or refused with a reason;
// what is read agrees with assimp: the polygon count of its raw import
// (`assimp info -r`), and the count, positions and area of the triangles
// `assimp export` writes as STL.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/file/OBJParser.h"
#include "engine/file/STLParser.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/solid/Solid.h"
#include "support/FileText.h"
#include "tests/engine/file/FaceCollector.h"

namespace {
const std::string MODELS = "/usr/share/assimp/models/";

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The faces (polygons as the file has them) of assimp's raw import, as
// `assimp info -r` counts them; -1 when assimp refuses the file.
long assimpRawFaces(const std::string& path) {
  FILE* p = popen(("assimp info '" + path + "' -r 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  long faces = -1;
  char line[512];
  while (std::fgets(line, sizeof line, p)) std::sscanf(line, "Faces: %ld", &faces);
  pclose(p);
  return faces;
}

// The polygons of the file as our reader hands them over, untriangulated.
size_t ourPolygons(const std::string& path) {
  FaceCollector target;
  vemo_OBJParser parser;
  parser.setTarget(&target);
  parser.setTriangulate(false);
  return parser.readOBJFile(path, false) ? target.faces.size() : 0;
}

using Key = std::tuple<long, long, long>;

// Positions in millionths of the model's size.
Key keyOf(const vemo_Vector& p, double scale) {
  return Key(std::lround(p.x / scale * 1e6), std::lround(p.y / scale * 1e6), std::lround(p.z / scale * 1e6));
}

struct Surface {
  std::set<Key> positions;
  double area = 0;
  long triangles = 0;
};

// The faces' triangles (a face of n corners as a fan of n - 2) with the
// corners' keys and their total area.
Surface surfaceOf(const std::vector<vemo_Vector>& vertices, const std::vector<std::vector<int>>& faces, double scale) {
  Surface s;
  for (const std::vector<int>& face : faces)
    for (size_t k = 1; k + 1 < face.size(); ++k) {
      const vemo_Vector& a = vertices[size_t(face[0])];
      const vemo_Vector& b = vertices[size_t(face[k])];
      const vemo_Vector& c = vertices[size_t(face[k + 1])];
      for (const vemo_Vector* p : {&a, &b, &c}) s.positions.insert(keyOf(*p, scale));
      s.area += ((b - a) % (c - a)).length() / 2;
      ++s.triangles;
    }
  return s;
}

// Equal sets, a key of one within 2 millionths of one of the other (assimp
// exports floats, and rounding may land either side of a boundary).
bool samePositions(const std::set<Key>& a, const std::set<Key>& b) {
  if (a.size() != b.size()) return false;
  for (const Key& k : a) {
    bool found = false;
    for (auto near = b.lower_bound(Key(std::get<0>(k) - 2, LONG_MIN, LONG_MIN));
         !found && near != b.end() && std::get<0>(*near) <= std::get<0>(k) + 2; ++near)
      found = std::abs(std::get<1>(*near) - std::get<1>(k)) <= 2 && std::abs(std::get<2>(*near) - std::get<2>(k)) <= 2;
    if (!found) return false;
  }
  return true;
}

class OBJModelsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!exists("/usr/bin/assimp") || !exists(MODELS + "OBJ"))
      GTEST_SKIP() << "assimp-utils or assimp-testmodels not installed";
  }
};

// Files refused, each with what is wrong with it.
const std::map<std::string, std::string> REFUSED = {
    {"OBJ/box_UTF16BE.obj", "UTF-16 text is not read; save it as UTF-8"},
    {"OBJ/point_cloud.obj", "no faces"},
    {"OBJ/testline.obj", "no faces (only lines or points, which are not read)"},
    {"OBJ/testpoints.obj", "no faces (only lines or points, which are not read)"},
    {"invalid/empty.obj", "no faces"},
    {"invalid/malformed.obj", "line 23: face names vertex 12 of 8"},
    {"invalid/malformed2.obj", "line 23: face with fewer than three corners"},
};
}  // namespace

TEST_F(OBJModelsTest, EveryModelIsReadOrRefusedWithItsReason) {
  int read = 0;
  for (const char* folder : {"OBJ", "invalid"}) {
    FILE* list = popen(("ls " + MODELS + folder + "/*.obj").c_str(), "r");
    ASSERT_NE(list, nullptr);
    char line[512];
    while (std::fgets(line, sizeof line, list)) {
      const std::string path = std::string(line).substr(0, std::strlen(line) - 1);
      const std::string name = path.substr(MODELS.size());
      vemo_IndexFaceSet shape;
      const auto refused = REFUSED.find(name);
      if (refused != REFUSED.end()) {
        EXPECT_FALSE(shape.loadOBJ(path)) << name;
        EXPECT_EQ(shape.getLastFailure(), path + ": " + refused->second);
        continue;
      }
      ASSERT_TRUE(shape.loadOBJ(path)) << shape.getLastFailure();
      EXPECT_GT(shape.getFaceCount(), 0) << name;
      vemo_Solid solid;
      EXPECT_TRUE(solid.loadOBJ(path)) << solid.getLastFailure();
      ++read;
    }
    pclose(list);
  }
  EXPECT_EQ(read, 18);
}

// The polygon of box_longline.obj runs round its square many times over,
// which each reader cuts into different (empty) triangles, so it is left out.
TEST_F(OBJModelsTest, TrianglesPositionsAndAreaAgreeWithAssimp) {
  const char* names[] = {"WusonOBJ.obj",
                         "box.obj",
                         "box_mat_with_spaces.obj",
                         "box_without_lineending.obj",
                         "concave_polygon.obj",
                         "cube_mtllib_after_g.obj",
                         "cube_usemtl.obj",
                         "cube_with_vertexcolors.obj",
                         "cube_with_vertexcolors_uni.obj",
                         "empty_mat.obj",
                         "multiple_spaces.obj",
                         "number_formats.obj",
                         "regr01.obj",
                         "regr_3429812.obj",
                         "space_in_material_name.obj",
                         "spider.obj",
                         "testmixed.obj"};
  for (const char* name : names) {
    const std::string path = MODELS + "OBJ/" + name;
    vemo_IndexFaceSet shape;
    ASSERT_TRUE(shape.loadOBJ(path)) << shape.getLastFailure();
    std::vector<vemo_Vector> ourVertices;
    for (int v = 0; v < shape.getVertexCount(); ++v) ourVertices.push_back(shape.getVertexPosition(v));
    std::vector<std::vector<int>> ourFaces;
    for (int f = 0; f < shape.getFaceCount(); ++f) ourFaces.push_back(shape.getFaceVertices(f));

    const std::string stl = tempPath(std::string(name) + ".stl");
    ASSERT_EQ(std::system(("assimp export '" + path + "' '" + stl + "' >/dev/null 2>&1").c_str()), 0) << name;
    FaceCollector exported;
    vemo_STLParser reader;
    reader.setTarget(&exported);
    ASSERT_TRUE(reader.readSTLFile(stl, false)) << reader.getFailure();
    std::remove(stl.c_str());
    for (std::vector<int>& face : exported.faces)
      for (int& v : face) --v;

    vemo_Box box;
    ASSERT_TRUE(shape.extendBounds(box));
    const double scale = std::max(1e-9, (box.high - box.low).length());
    const Surface ours = surfaceOf(ourVertices, ourFaces, scale);
    const Surface theirs = surfaceOf(exported.vertices, exported.faces, scale);
    // testmixed.obj's lines and points are faces to assimp (and empty
    // facets in its STL), not to us.
    if (std::string(name) != "testmixed.obj") {
      EXPECT_EQ(long(ourPolygons(path)), assimpRawFaces(path)) << name;
      EXPECT_EQ(ours.triangles, theirs.triangles) << name;
    }
    EXPECT_TRUE(samePositions(ours.positions, theirs.positions)) << name;
    EXPECT_NEAR(ours.area, theirs.area, 1e-4 * theirs.area + 1e-12) << name;
  }
}
