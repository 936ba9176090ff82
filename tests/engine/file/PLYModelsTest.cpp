// PLY files of Debian's assimp test models and of assimp's own exporter,
// with `assimp info -r` (a raw import) as the oracle for the counts and
// assimp's reads and writes as the oracle for positions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>
#include <string>

#include "engine/file/PLYParser.h"
#include "engine/file/STLParser.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/PLYFormat.h"
#include "engine/shape/Point.h"
#include "support/FileText.h"
#include "tests/engine/file/AssimpOracle.h"
#include "tests/engine/file/FaceCollector.h"

namespace {
const std::string& MODELS = ASSIMP_MODELS;
using Counts = AssimpCounts;

bool assimpExport(const std::string& from, const std::string& to, const char* format) {
  return std::system(("assimp export '" + from + "' '" + to + "' -f" + format + " >/dev/null 2>&1").c_str()) == 0;
}

// The rows of numbers between each <tag ...> and its </tag> in assimp's XML
// dump, in the file's order.
std::vector<std::vector<double>> dumpRows(const std::string& dump, const std::string& tag) {
  std::vector<std::vector<double>> rows;
  FILE* f = std::fopen(dump.c_str(), "r");
  if (f == nullptr) return rows;
  const std::string open = "<" + tag, close = "</" + tag + ">";
  char line[512];
  bool inside = false;
  while (std::fgets(line, sizeof line, f)) {
    const char* tagAt = std::strstr(line, open.c_str());
    if (tagAt != nullptr && (tagAt[open.size()] == ' ' || tagAt[open.size()] == '>')) {
      inside = true;
      continue;
    }
    if (std::strstr(line, close.c_str())) inside = false;
    if (!inside) continue;
    std::vector<double> row;
    for (const char* at = line;;) {
      char* end = nullptr;
      const double value = std::strtod(at, &end);
      if (end == at) break;
      row.push_back(value);
      at = end;
    }
    if (!row.empty()) rows.push_back(row);
  }
  std::fclose(f);
  return rows;
}

void expectSamePositions(const FaceCollector& got, const FaceCollector& want, double tolerance) {
  ASSERT_EQ(got.vertices.size(), want.vertices.size());
  for (size_t i = 0; i < want.vertices.size(); ++i) {
    const vemo_Vector &p = want.vertices[i], &q = got.vertices[i];
    ASSERT_NEAR(q.x, p.x, tolerance * (1 + std::abs(p.x))) << "vertex " << i;
    ASSERT_NEAR(q.y, p.y, tolerance * (1 + std::abs(p.y))) << "vertex " << i;
    ASSERT_NEAR(q.z, p.z, tolerance * (1 + std::abs(p.z))) << "vertex " << i;
  }
}

class PLYModelsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fileExists("/usr/bin/assimp") || !fileExists(MODELS + "PLY"))
      GTEST_SKIP() << "assimp-utils or assimp-testmodels not installed";
  }
};

struct ModelCase {
  const char* name;
  bool meshRead;       // read as a mesh; otherwise refused with the reason
  const char* reason;  // the refusal of the mesh read
  bool pointsRead;     // read as a point set
};

// Every PLY model: the meshes read with assimp's counts, the point clouds
// read as point sets with assimp's vertex count, and the rest refused with a
// reason that names what is wrong.
TEST_F(PLYModelsTest, EveryModelReadsOrIsRefusedWithAReason) {
  const ModelCase cases[] = {
      {"PLY/cube.ply", true, "", true},
      {"PLY/cube_binary.ply", true, "", true},
      {"PLY/cube_uv.ply", true, "", true},
      {"PLY/float-color.ply", true, "", true},
      {"PLY/Wuson.ply", true, "", true},
      {"PLY/points.ply", false, "no faces: 4 vertices only, a point cloud (a point set reads it)", true},
      // Cut short: 70051 records of 31 bytes do not fit in what follows its
      // header (assimp reads it nonetheless).
      {"PLY/pond.0.ply", false,
       "the header promises 70051 vertex items, more than the 2171512 bytes after the header can hold", false},
      // Its vertex element declares a list that its lines do not hold.
      {"PLY/issue623.ply", false,
       "line 14: vertex 1: the length of list vertex_indices: \"7.941797\" is not a whole number", false},
      {"invalid/empty.ply", false, "not a PLY file: the first line is not \"ply\"", false},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = MODELS + c.name;
    const Counts oracle = assimpCounts(path);
    FaceCollector mesh;
    vemo_PLYParser parser;
    parser.setTarget(&mesh);
    EXPECT_EQ(parser.readPLYFile(path), c.meshRead) << parser.getFailure();
    if (c.meshRead) {
      EXPECT_EQ(static_cast<long>(mesh.vertices.size()), oracle.vertices);
      EXPECT_EQ(static_cast<long>(mesh.faces.size()), oracle.faces);
    } else {
      EXPECT_EQ(parser.getFailure(), c.reason);
    }
    vemo_Point points;
    EXPECT_EQ(parser.readPLYPoints(path, points), c.pointsRead) << parser.getFailure();
    if (c.pointsRead) {
      EXPECT_EQ(points.getPointCount(), oracle.vertices);
    }
  }
}

// The colours of a scanned cloud (diffuse_red ...) reach the point set: the
// cut-short scan with its header promising only the records it holds.
TEST_F(PLYModelsTest, ScannedCloudKeepsItsColours) {
  std::string scan = readFile(MODELS + "PLY/pond.0.ply");
  const size_t count = scan.find("70051");
  ASSERT_NE(count, std::string::npos);
  scan.replace(count, 5, "70048");
  const std::string path = tempPath("pond.ply");
  ASSERT_TRUE(writeFile(path, scan));
  vemo_Point points;
  ASSERT_TRUE(points.loadPLY(path));
  EXPECT_EQ(points.getPointCount(), 70048);
  EXPECT_FALSE(points.noPointColors());
  EXPECT_GT(points.getPaletteSize(), 100);
  std::remove(path.c_str());
}

// assimp's ASCII and binary PLY of an STL model hold the model's corners:
// our read of them gives what our STL reader (checked against assimp's
// counts) gives, to float precision.
TEST_F(PLYModelsTest, AssimpsPlyExportsHoldTheModel) {
  for (const char* name : {"STL/Spider_ascii.stl", "STL/sphereWithHole.stl"}) {
    SCOPED_TRACE(name);
    FaceCollector fromStl;
    vemo_STLParser stl;
    stl.setTarget(&fromStl);
    ASSERT_TRUE(stl.readSTLFile(MODELS + name, false)) << stl.getFailure();
    for (const char* format : {"ply", "plyb"}) {
      SCOPED_TRACE(format);
      const std::string path = tempPath(std::string("assimp.") + format);
      ASSERT_TRUE(assimpExport(MODELS + name, path, format));
      FaceCollector fromPly;
      vemo_PLYParser parser;
      parser.setTarget(&fromPly);
      ASSERT_TRUE(parser.readPLYFile(path)) << parser.getFailure();
      EXPECT_EQ(fromPly.faces, fromStl.faces);
      expectSamePositions(fromPly, fromStl, 1e-6);
      std::remove(path.c_str());
    }
  }
}

// What we write, assimp reads with our counts in each encoding; its STL
// export of our file holds our positions.
TEST_F(PLYModelsTest, OurPlyReadsInAssimp) {
  vemo_IndexFaceSet model;
  ASSERT_TRUE(model.loadPLY(MODELS + "PLY/Wuson.ply"));
  FaceCollector original;
  vemo_PLYParser parser;
  parser.setTarget(&original);
  ASSERT_TRUE(parser.readPLYFile(MODELS + "PLY/Wuson.ply"));
  for (int format : {PLY_ASCII, PLY_BINARY_LITTLE_ENDIAN, PLY_BINARY_BIG_ENDIAN}) {
    SCOPED_TRACE(format);
    const std::string ours = tempPath("ours.ply"), back = tempPath("ours.stl");
    ASSERT_TRUE(model.savePLY(ours, format));
    const Counts oracle = assimpCounts(ours);
    EXPECT_EQ(oracle.vertices, model.getVertexCount());
    EXPECT_EQ(oracle.faces, model.getFaceCount());
    ASSERT_TRUE(assimpExport(ours, back, "stl"));
    FaceCollector fromAssimp;
    vemo_STLParser stl;
    stl.setTarget(&fromAssimp);
    ASSERT_TRUE(stl.readSTLFile(back, false)) << stl.getFailure();
    ASSERT_EQ(fromAssimp.faces.size(), original.faces.size());
    for (size_t f = 0; f < original.faces.size(); ++f)
      for (size_t k = 0; k < 3; ++k) {
        const vemo_Vector& p = original.vertices[size_t(original.faces[f][k] - 1)];
        const vemo_Vector& q = fromAssimp.vertices[size_t(fromAssimp.faces[f][k] - 1)];
        ASSERT_NEAR(q.x, p.x, 1e-5 * (1 + std::abs(p.x))) << "face " << f;
        ASSERT_NEAR(q.y, p.y, 1e-5 * (1 + std::abs(p.y))) << "face " << f;
        ASSERT_NEAR(q.z, p.z, 1e-5 * (1 + std::abs(p.z))) << "face " << f;
      }
    std::remove(ours.c_str());
    std::remove(back.c_str());
  }
}

// The vertex colours of a generated PLY as assimp reads them (its XML dump:
// the faces' vertex indices and a colour per vertex) give each face's colour
// as the mean of its corners', which our face set carries as the face's
// palette material.
TEST_F(PLYModelsTest, FaceColoursAreTheMeanOfTheCornerColoursAssimpReads) {
  const int side = 12;
  std::mt19937 random(35);
  std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(side * side) +
                     "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\nproperty uchar "
                     "green\nproperty uchar blue\nelement face " + std::to_string(2 * (side - 1) * (side - 1)) +
                     "\nproperty list uchar int vertex_indices\nend_header\n";
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      text += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string((x * y) % 3) + " " +
              std::to_string(random() % 256) + " " + std::to_string(random() % 256) + " " +
              std::to_string(random() % 256) + "\n";
  for (int y = 0; y + 1 < side; ++y)
    for (int x = 0; x + 1 < side; ++x) {
      const int a = y * side + x;
      text += "3 " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + side + 1) + "\n";
      text += "3 " + std::to_string(a) + " " + std::to_string(a + side + 1) + " " + std::to_string(a + side) + "\n";
    }
  const std::string path = tempPath("random-colors.ply");
  ASSERT_TRUE(writeFile(path, text));
  const std::string dump = tempPath("random-colors.assxml");
  ASSERT_EQ(std::system(("assimp dump '" + path + "' '" + dump + "' >/dev/null 2>&1").c_str()), 0);
  const std::vector<std::vector<double>> faces = dumpRows(dump, "Face"), colors = dumpRows(dump, "Colors");
  std::remove(dump.c_str());
  ASSERT_EQ(faces.size(), size_t(2 * (side - 1) * (side - 1)));
  ASSERT_EQ(colors.size(), size_t(side * side));

  vemo_IndexFaceSet shape;
  ASSERT_TRUE(shape.loadPLY(path)) << shape.getLastFailure();
  ASSERT_EQ(shape.getFaceCount(), int(faces.size()));
  for (size_t i = 0; i < faces.size(); ++i) {
    const vemo_Material* m = shape.getPaletteMaterial(shape.getFaceMaterialID(int(i)));
    for (int c = 0; c < 4; ++c) {
      long sum = 0;
      for (double v : faces[i]) sum += std::lround(colors[size_t(v)][size_t(c)] * 255);
      const float expected = float((sum + 1) / 3) / 255.0f;
      const float ours = c < 3 ? m->getDiffuseColor()->col[c] : m->getAlpha();
      ASSERT_NEAR(ours, expected, 1e-6) << "face " << i << " channel " << c;
    }
  }
}
// Wuson.ply's vertex normals as assimp reads them (its XML dump lists a
// normal per vertex in the file's order) are our face set's vertex normals.
TEST_F(PLYModelsTest, VertexNormalsAreThoseAssimpReads) {
  const std::string path = MODELS + "PLY/Wuson.ply";
  const std::string dump = tempPath("wuson.assxml");
  ASSERT_EQ(std::system(("assimp dump '" + path + "' '" + dump + "' >/dev/null 2>&1").c_str()), 0);
  std::vector<vemo_Vector> normals;
  for (const std::vector<double>& row : dumpRows(dump, "Normals"))
    if (row.size() == 3) normals.emplace_back(row[0], row[1], row[2]);
  std::remove(dump.c_str());
  vemo_IndexFaceSet shape;
  ASSERT_TRUE(shape.loadPLY(path)) << shape.getLastFailure();
  ASSERT_EQ(size_t(shape.getVertexCount()), normals.size());
  int used = 0;
  for (int v = 0; v < shape.getVertexCount(); ++v) {
    const vemo_Vector& n = normals[size_t(v)];
    if (n.length() < 0.5) continue;  // a vertex the file gives no normal
    ++used;
    const vemo_Vector ours = shape.getVertexNormal(v);
    const vemo_Vector unit = n * (1.0 / n.length());
    ASSERT_NEAR(ours.x, unit.x, 1e-5) << v;
    ASSERT_NEAR(ours.y, unit.y, 1e-5) << v;
    ASSERT_NEAR(ours.z, unit.z, 1e-5) << v;
  }
  EXPECT_GT(used, 11000);
}
}  // namespace
