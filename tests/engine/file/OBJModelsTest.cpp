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
#include "engine/image/IFSTexture.h"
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

namespace {
// One corner of a face in assimp's own OBJ export of a model: its position
// and what assimp kept of the file's normal and texture coordinate.
struct AssimpCorner {
  vemo_Vector p;
  vemo_Vector n;
  double s = 0, t = 0;
  bool hasNormal = false, hasTexCoord = false;
};

std::vector<AssimpCorner> assimpCorners(const std::string& path) {
  std::vector<AssimpCorner> corners;
  const std::string out = tempPath("assimp-corners.obj");
  if (std::system(("assimp export '" + path + "' '" + out + "' >/dev/null 2>&1").c_str()) != 0) return corners;
  std::vector<vemo_Vector> v, vn;
  std::vector<std::pair<double, double>> vt;
  FILE* f = std::fopen(out.c_str(), "r");
  char line[4096];
  while (f && std::fgets(line, sizeof line, f)) {
    double a = 0, b = 0, c = 0;
    if (std::sscanf(line, "v %lf %lf %lf", &a, &b, &c) == 3) v.emplace_back(a, b, c);
    else if (std::sscanf(line, "vn %lf %lf %lf", &a, &b, &c) == 3) vn.emplace_back(a, b, c);
    else if (std::sscanf(line, "vt %lf %lf", &a, &b) == 2) vt.emplace_back(a, b);
    if (line[0] != 'f') continue;
    for (char* word = std::strtok(line + 1, " \t\r\n"); word; word = std::strtok(nullptr, " \t\r\n")) {
      AssimpCorner corner;
      long index[3] = {0, 0, 0};
      char* p = word;
      for (int part = 0; part < 3; ++part) {
        index[part] = std::strtol(p, &p, 10);
        if (*p != '/') break;
        ++p;
      }
      corner.p = v[size_t(index[0] - 1)];
      if (index[1] > 0) {
        corner.hasTexCoord = true;
        corner.s = vt[size_t(index[1] - 1)].first;
        corner.t = vt[size_t(index[1] - 1)].second;
      }
      if (index[2] > 0) {
        corner.hasNormal = true;
        corner.n = vn[size_t(index[2] - 1)];
      }
      corners.push_back(corner);
    }
  }
  if (f) std::fclose(f);
  std::remove(out.c_str());
  return corners;
}

using Pair = std::vector<long>;

// A position (in millionths of the model's size) with two or three more
// values (in hundred-thousandths).
Pair pairOf(const vemo_Vector& p, double scale, std::initializer_list<double> more) {
  Pair key = {std::lround(p.x / scale * 1e6), std::lround(p.y / scale * 1e6), std::lround(p.z / scale * 1e6)};
  for (double m : more) key.push_back(std::lround(m * 1e5));
  return key;
}

// A key of the set whose values are each within 2 units of the key's.
bool holdsNear(const std::set<Pair>& set, const Pair& k) {
  for (auto near = set.lower_bound(Pair{k[0] - 2}); near != set.end() && (*near)[0] <= k[0] + 2; ++near) {
    bool found = near->size() == k.size();
    for (size_t i = 1; i < k.size() && found; ++i) found = std::abs((*near)[i] - k[i]) <= 2;
    if (found) return true;
  }
  return false;
}

// Equal sets, each value of a key within 2 units of the other's; missing
// gets the first key of a that b lacks.
bool samePairs(const std::set<Pair>& a, const std::set<Pair>& b, std::string& missing) {
  for (const Pair& k : a)
    if (!holdsNear(b, k)) {
      for (long value : k) missing += std::to_string(value) + " ";
      return false;
    }
  return a.size() == b.size();
}

double modelScale(const vemo_Shape& shape) {
  vemo_Box box;
  shape.extendBounds(box);
  return std::max(1e-9, (box.high - box.low).length());
}
}  // namespace

// Our vertex normals against the normals assimp reads corner by corner.
// Where the file gives each vertex one normal, the pairs of position and
// normal are the same; where it gives a vertex several (hard edges, in
// models without two vertices at one position), ours at a position is the
// normalised sum of the corners' normals there.
TEST_F(OBJModelsTest, VertexNormalsAreTheFilesNormalsAsAssimpReadsThem) {
  struct Model {
    const char* name;
    bool averaged;
  };
  for (const Model& model : {Model{"WusonOBJ.obj", false}, Model{"concave_polygon.obj", false},
                             Model{"space_in_material_name.obj", false}, Model{"cube_usemtl.obj", true},
                             Model{"cube_mtllib_after_g.obj", true}, Model{"empty_mat.obj", true}}) {
    const std::string path = MODELS + "OBJ/" + model.name;
    vemo_IndexFaceSet shape;
    ASSERT_TRUE(shape.loadOBJ(path)) << shape.getLastFailure();
    const double scale = modelScale(shape);
    const std::vector<AssimpCorner> corners = assimpCorners(path);
    ASSERT_FALSE(corners.empty()) << model.name;
    std::map<std::vector<long>, vemo_Vector> sums;
    std::set<Pair> theirs, ours;
    for (const AssimpCorner& c : corners) {
      ASSERT_TRUE(c.hasNormal) << model.name;
      const vemo_Vector n = c.n * (1.0 / c.n.length());
      sums[pairOf(c.p, scale, {})] += n;
      if (!model.averaged) theirs.insert(pairOf(c.p, scale, {n.x, n.y, n.z}));
    }
    for (auto& [position, sum] : sums) {
      const vemo_Vector n = sum * (1.0 / sum.length());
      if (model.averaged)
        theirs.insert({position[0], position[1], position[2], std::lround(n.x * 1e5), std::lround(n.y * 1e5),
                       std::lround(n.z * 1e5)});
    }
    for (int f = 0; f < shape.getFaceCount(); ++f)
      for (int v : shape.getFaceVertices(f)) {
        const vemo_Vector n = shape.getVertexNormal(v);
        ours.insert(pairOf(shape.getVertexPosition(v), scale, {n.x, n.y, n.z}));
      }
    std::string missing;
    EXPECT_TRUE(samePairs(ours, theirs, missing)) << model.name << ": " << ours.size() << " vs " << theirs.size()
                                                  << ", not in assimp's: " << missing;
  }
}

// Every corner of a face set texture has the position and texture coordinate
// of a corner of assimp's import, or (0, 0) where the file gives it none,
// and every corner of assimp's is among ours.
TEST_F(OBJModelsTest, TextureCoordinatesOfEveryCornerAgreeWithAssimp) {
  for (const char* name : {"spider.obj", "regr01.obj"}) {
    const std::string path = MODELS + "OBJ/" + name;
    vemo_Image image(64, 64);
    vemo_IFSTexture texture(&image);
    ASSERT_TRUE(texture.readOBJFile(path)) << texture.getLastFailure();
    const vemo_IndexFaceSet& shape = *texture.getIndexFaceSet();
    const double scale = modelScale(shape);
    std::set<Pair> ours, theirs;
    for (const AssimpCorner& c : assimpCorners(path))
      if (c.hasTexCoord) theirs.insert(pairOf(c.p, scale, {c.s, c.t}));
    ASSERT_FALSE(theirs.empty()) << name;
    for (int f = 0; f < shape.getFaceCount(); ++f) {
      const std::vector<int> face = shape.getFaceVertices(f);
      for (size_t k = 0; k < face.size(); ++k) {
        const vemo_TexCoord st = texture.getTextureCoord(f, int(k));
        const Pair pair = pairOf(shape.getVertexPosition(face[k]), scale, {st.s, st.t});
        // (0, 0) that assimp does not have is a corner without one in the file.
        if (st.s != 0.0f || st.t != 0.0f || holdsNear(theirs, pair)) ours.insert(pair);
      }
    }
    std::string missing;
    EXPECT_TRUE(samePairs(ours, theirs, missing)) << name << ": " << ours.size() << " vs " << theirs.size()
                                                  << ", not in assimp's: " << missing;
  }
}

// What saveOBJ writes, assimp reads with our vertex normals at every corner.
TEST_F(OBJModelsTest, AssimpReadsTheNormalsSaveOBJWrites) {
  vemo_IndexFaceSet shape;
  ASSERT_TRUE(shape.loadOBJ(MODELS + "OBJ/spider.obj")) << shape.getLastFailure();
  const std::string path = tempPath("spider-out.obj");
  ASSERT_TRUE(shape.saveOBJ(path)) << shape.getLastFailure();
  const double scale = modelScale(shape);
  std::set<Pair> ours, theirs;
  for (int f = 0; f < shape.getFaceCount(); ++f)
    for (int v : shape.getFaceVertices(f)) {
      const vemo_Vector n = shape.getVertexNormal(v);
      ours.insert(pairOf(shape.getVertexPosition(v), scale, {n.x, n.y, n.z}));
    }
  for (const AssimpCorner& c : assimpCorners(path)) {
    ASSERT_TRUE(c.hasNormal);
    theirs.insert(pairOf(c.p, scale, {c.n.x, c.n.y, c.n.z}));
  }
  std::string missing;
  EXPECT_TRUE(samePairs(ours, theirs, missing)) << ours.size() << " vs " << theirs.size() << ": " << missing;
}

// A face set texture's saveOBJ writes spider.obj's texture coordinates so
// that assimp reads the same pairs of position and coordinate from it as
// from the original.
TEST_F(OBJModelsTest, AssimpReadsTheTextureCoordinatesAnOBJTextureWrites) {
  const std::string original = MODELS + "OBJ/spider.obj";
  vemo_Image image(64, 64);
  vemo_IFSTexture texture(&image);
  ASSERT_TRUE(texture.readOBJFile(original)) << texture.getLastFailure();
  const std::string path = tempPath("spider-textured.obj");
  ASSERT_TRUE(texture.saveOBJ(path)) << texture.getLastFailure();
  const double scale = modelScale(*texture.getIndexFaceSet());
  std::set<Pair> theirs, fromOurs;
  for (const AssimpCorner& c : assimpCorners(original))
    if (c.hasTexCoord) theirs.insert(pairOf(c.p, scale, {c.s, c.t}));
  for (const AssimpCorner& c : assimpCorners(path)) {
    ASSERT_TRUE(c.hasTexCoord);
    fromOurs.insert(pairOf(c.p, scale, {c.s, c.t}));
  }
  std::string missing;
  EXPECT_TRUE(samePairs(fromOurs, theirs, missing)) << fromOurs.size() << " vs " << theirs.size() << ": " << missing;
}
