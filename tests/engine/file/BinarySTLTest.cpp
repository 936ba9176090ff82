// Binary STL: told from ASCII by the size its facet count promises, read in
// 50-byte records, and written as triangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file/STLParser.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/solid/Solid.h"
#include "support/FileText.h"
#include "tests/engine/file/FaceCollector.h"

namespace {
// Little-endian bytes built by hand, so the test does not share the reader's
// byte handling.
void putWord(std::string& out, uint32_t w) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((w >> (8 * k)) & 0xff));
}
void putFloat(std::string& out, float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  putWord(out, w);
}

// A binary STL of the given triangles (nine floats each) under the header.
std::string binarySTL(const std::string& header, const std::vector<std::vector<float>>& triangles) {
  std::string out = header;
  out.resize(80, ' ');
  putWord(out, static_cast<uint32_t>(triangles.size()));
  for (const std::vector<float>& t : triangles) {
    for (int k = 0; k < 3; ++k) putFloat(out, 0.0f);
    for (float c : t) putFloat(out, c);
    out += std::string("\0\0", 2);
  }
  return out;
}

const std::vector<std::vector<float>> TWO = {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 1, 1, 0, 0, 1, 0}};

bool read(FaceCollector& target, const std::string& bytes, bool merge, std::string* failure = nullptr) {
  vemo_STLParser parser;
  parser.setTarget(&target);
  const bool ok = parser.readSTLData(bytes.data(), bytes.size(), merge);
  if (failure) *failure = parser.getFailure();
  return ok;
}
}  // namespace

// Headers that begin with "solid" (as many exporters write) are still binary
// when the size matches the count.
TEST(BinarySTLTest, SizeDecidesWhateverTheHeaderSays) {
  for (const char* header : {"solid exported by a tool", "", "binary"}) {
    for (bool merge : {false, true}) {
      FaceCollector target;
      ASSERT_TRUE(read(target, binarySTL(header, TWO), merge)) << header;
      ASSERT_EQ(target.faces.size(), 2u);
      EXPECT_EQ(target.vertices.size(), merge ? 4u : 6u);
      EXPECT_EQ(target.buildFlag, merge ? 1 : 0);
      const vemo_Vector& last = target.vertices[size_t(target.faces[1][1] - 1)];
      EXPECT_EQ(last.x, 1.0);
      EXPECT_EQ(last.y, 1.0);
      EXPECT_EQ(last.z, 0.0);
    }
  }
}

TEST(BinarySTLTest, EmptyBinaryFileReadsAsNoFaces) {
  FaceCollector target;
  ASSERT_TRUE(read(target, binarySTL("x", {}), false));
  EXPECT_TRUE(target.faces.empty());
}

// A cut or padded binary file is refused with both sizes named; a count that
// promises more than the file holds allocates nothing.
TEST(BinarySTLTest, SizeMismatchIsRefusedWithBothSizes) {
  const std::string whole = binarySTL("x", TWO);
  struct Case {
    std::string bytes;
    const char* reason;
  };
  std::string huge = whole;
  huge[80] = huge[81] = huge[82] = huge[83] = '\xff';
  const Case cases[] = {
      {whole.substr(0, whole.size() - 1), "2 facets take 184 bytes, the file has 183"},
      {whole + "z", "2 facets take 184 bytes, the file has 185"},
      {huge, "4294967295 facets take 214748364834 bytes, the file has 184"},
  };
  for (const Case& c : cases) {
    FaceCollector target;
    std::string failure;
    EXPECT_FALSE(read(target, c.bytes, false, &failure));
    EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    EXPECT_NE(failure.find("first line holds no \"solid\""), std::string::npos) << failure;
    EXPECT_EQ(target.builds, 0);
  }
}

// A file that begins with "solid" and whose size does not match is ASCII.
TEST(BinarySTLTest, AsciiFileIsNotMistakenForBinary) {
  std::string text = "solid x\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                     "   vertex 0 1 0\n  endloop\n endfacet\nendsolid x\n";
  FaceCollector target;
  ASSERT_TRUE(read(target, text, false));
  EXPECT_EQ(target.faces.size(), 1u);
}

// A face set's quads become two triangles each, a solid's polygon the
// triangles of its tesselation; read back merged, the corners are the
// shape's vertices again.
TEST(BinarySTLTest, ShapesWriteTrianglesThatReadBack) {
  const std::vector<vemo_Vector> cubeV = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                          {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const std::vector<std::vector<int>> cubeF = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                               {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
  const std::vector<vemo_Vector> pyramidV = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 1.5}};
  const std::vector<std::vector<int>> pyramidF = {{1, 4, 3, 2}, {1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}};
  vemo_IndexFaceSet set;
  vemo_Solid solid;
  ASSERT_TRUE(set.buildFromFaces(cubeV, cubeF, nullptr, 1));
  ASSERT_TRUE(solid.buildFromFaces(pyramidV, pyramidF, nullptr, 1));
  struct Case {
    vemo_ParserData* shape;
    size_t triangles, vertices;
  };
  for (const Case& c : {Case{&set, 12, 8}, Case{&solid, 6, 5}}) {
    const std::string path = ::testing::TempDir() + "shape_b.stl";
    ASSERT_TRUE(c.shape->saveSTL(path, true));
    const std::string bytes = readFile(path);
    ASSERT_EQ(bytes.size(), 84 + 50 * c.triangles);
    EXPECT_NE(bytes.compare(0, 5, "solid"), 0);
    FaceCollector target;
    ASSERT_TRUE(read(target, bytes, true));
    EXPECT_EQ(target.faces.size(), c.triangles);
    EXPECT_EQ(target.vertices.size(), c.vertices);
    vemo_Solid back;
    ASSERT_TRUE(back.loadSTL(path, true, 0.0));
    EXPECT_EQ(back.countVertices(), static_cast<int>(c.vertices));
    EXPECT_EQ(back.countLoops(), static_cast<int>(c.triangles));
    std::remove(path.c_str());
  }
}

// Read without merging, binary STL hands its corners over as floats; the face
// set must come out bit for bit as from the ASCII file of the same numbers,
// and a solid (which keeps doubles) with the same vertices and loops.
TEST(BinarySTLTest, UnmergedReadBuildsWhatTheAsciiReadBuilds) {
  std::vector<std::vector<float>> triangles = TWO;
  for (int i = 0; i < 40; ++i)
    triangles.push_back({0.1f * i, -1.3f, 7e-3f * i, 2.5f, 1e6f + i, -0.0f, 1.0f / (i + 3), 3.0f, 1e-30f});
  std::string ascii = "solid a\n";
  char line[200];
  for (const std::vector<float>& t : triangles) {
    ascii += " facet normal 0 0 0\n  outer loop\n";
    for (int k = 0; k < 3; ++k) {
      std::snprintf(line, sizeof line, "   vertex %.9g %.9g %.9g\n", t[3 * k], t[3 * k + 1], t[3 * k + 2]);
      ascii += line;
    }
    ascii += "  endloop\n endfacet\n";
  }
  ascii += "endsolid a\n";
  const std::string binary = binarySTL("b", triangles);
  auto readInto = [](vemo_ParserData& shape, const std::string& bytes) {
    vemo_STLParser parser;
    parser.setTarget(&shape);
    EXPECT_TRUE(parser.readSTLData(bytes.data(), bytes.size(), false)) << parser.getFailure();
  };
  vemo_IndexFaceSet fromBinary, fromAscii;
  readInto(fromBinary, binary);
  readInto(fromAscii, ascii);
  const size_t v = 3 * triangles.size();
  ASSERT_EQ(fromBinary.getVertexCount(), static_cast<int>(v));
  auto floats = [](const float* p, size_t n) { return std::vector<float>(p, p + n); };
  EXPECT_EQ(floats(fromBinary.getPositionArray(), 3 * v), floats(fromAscii.getPositionArray(), 3 * v));
  EXPECT_EQ(floats(fromBinary.getVertexNormalArray(), 3 * v), floats(fromAscii.getVertexNormalArray(), 3 * v));
  EXPECT_EQ(floats(fromBinary.getFaceNormalArray(), v), floats(fromAscii.getFaceNormalArray(), v));
  EXPECT_EQ(std::vector<int>(fromBinary.getEdgeIndexArray(), fromBinary.getEdgeIndexArray() + 2 * v),
            std::vector<int>(fromAscii.getEdgeIndexArray(), fromAscii.getEdgeIndexArray() + 2 * v));
  for (size_t i = 0; i < v; ++i) EXPECT_EQ(fromBinary.getFaceVertex(static_cast<int>(i / 3), i % 3), static_cast<int>(i));
  EXPECT_EQ(fromBinary.getVertexPosition(3 * 40 + 4).y, 1e6f + 39);
  vemo_Solid solidBinary, solidAscii;
  readInto(solidBinary, binary);
  readInto(solidAscii, ascii);
  EXPECT_EQ(solidBinary.countVertices(), static_cast<int>(v));
  EXPECT_EQ(solidBinary.countVertices(), solidAscii.countVertices());
  EXPECT_EQ(solidBinary.countLoops(), solidAscii.countLoops());
}
