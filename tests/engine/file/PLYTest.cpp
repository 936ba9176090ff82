// The PLY reader and writer on small files made by hand: the three encodings,
// skipped elements and properties, colours into a point set, refusals with
// their reasons, and write-read round trips of every shape.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/file/PLYOut.h"
#include "engine/file/PLYParser.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/PLYFormat.h"
#include "engine/shape/Point.h"
#include "engine/solid/Solid.h"
#include "support/FileText.h"
#include "tests/engine/file/FaceCollector.h"

namespace {

// Binary fields of one byte order, appended to a file's bytes.
struct Bytes {
  // The bytes built so far; a test sets the header text here first, and every field call appends
  // after it.
  std::string data;
  // Read by word at each call, so it must be set before any field is appended; false gives
  // little-endian order.
  bool big = false;

  // Appends the low n bytes of w, starting from the low byte when little-endian and from shift
  // 8(n-1) when big-endian. For example, w = 0x0102 with n = 2 gives 02 01, or 01 02 when big.
  // Higher bytes are dropped, so a negative value cast to uint64_t keeps its two's-complement low
  // bytes.
  Bytes& word(uint64_t w, size_t n) {
    for (size_t k = 0; k < n; ++k) data.push_back(static_cast<char>(w >> (8 * (big ? n - 1 - k : k))));
    return *this;
  }
  // Copies the float's bits into an integer through memcpy, so the chosen byte order applies to
  // floats as it does to integers.
  Bytes& f32(float v) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    return word(w, 4);
  }
  // Does the same as f32 for a double, as one 8-byte word.
  Bytes& f64(double v) {
    uint64_t w;
    std::memcpy(&w, &v, 8);
    return word(w, 8);
  }
};

// A square of two triangles and one quad-shaped face set's worth of skipped
// data: an unknown element before the vertices, an unknown property of each
// kind in the vertex and face elements.
const char* const SQUARE_HEADER =
    "element material 2\n"
    "property list uchar short names\n"
    "property double shine\n"
    "element vertex 4\n"
    "property short id\n"
    "property float x\n"
    "property float y\n"
    "property double z\n"
    "property list uint uchar tags\n"
    "element face 2\n"
    "property uchar flags\n"
    "property list uchar int vertex_indices\n"
    "property list ushort ushort extra\n"
    "end_header\n";
// Holds the corners in vertex order. The z values 0.5 and 0.25 check the z column, which the
// header declares as a double while x and y are floats.
const float SQUARE[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0.25f}};

// Writes the fields in SQUARE_HEADER's order. Each material has a uchar count of 2, two shorts and
// a double. Each vertex has a short id, float x, float y, double z, then a uint count v followed
// by v uchar tags, so the vertex records differ in length. Each face has uchar flags, a uchar
// count of 3 with three int indices, and a ushort-counted ushort list.
std::string binarySquare(bool big) {
  Bytes b;
  b.big = big;
  b.data = std::string("ply\nformat ") + (big ? "binary_big_endian" : "binary_little_endian") +
           " 1.0\ncomment made by the test\n" + SQUARE_HEADER;
  for (int m = 0; m < 2; ++m) b.word(2, 1).word(7, 2).word(8, 2).f64(0.5);
  for (int v = 0; v < 4; ++v) {
    // The id -1 - v fills its two bytes with the low bytes of a negative number. The tag count is
    // the vertex's own number, 0 to 3.
    b.word(static_cast<uint64_t>(-1 - v), 2).f32(SQUARE[v][0]).f32(SQUARE[v][1]).f64(SQUARE[v][2]);
    b.word(v, 4);
    for (int t = 0; t < v; ++t) b.word(9, 1);
  }
  // The first face has flags 1, corners 0 1 2 and an extra list of one item, 77.
  b.word(1, 1).word(3, 1).word(0, 4).word(1, 4).word(2, 4).word(1, 2).word(77, 2);
  // The second face has flags 0, corners 0 2 3 and an empty extra list, so a zero-length list is
  // skipped too.
  b.word(0, 1).word(3, 1).word(0, 4).word(2, 4).word(3, 4).word(0, 2);
  return b.data;
}

// Holds the same values as binarySquare in text. A vertex line is id, x, y, z, the tag count, then
// the tags.
std::string asciiSquare() {
  return std::string("ply\nformat ascii 1.0\n") + SQUARE_HEADER +
         "2 7 8 0.5\n2 7 8 0.5\n"
         "-1 0 0 0 0\n-2 1 0 0 1 9\n-3 1 1 0.5 2 9 9\n-4 0 1 0.25 3 9 9 9\n"
         "1 3 0 1 2 1 77\n0 3 0 2 3 0\n";
}

// FaceCollector numbers vertices from 1, so the file's face 0 1 2 arrives as {1, 2, 3}. Exact
// comparison holds because every coordinate is a short binary fraction.
void expectSquare(const FaceCollector& target) {
  ASSERT_EQ(target.vertices.size(), 4u);
  for (int v = 0; v < 4; ++v) {
    EXPECT_DOUBLE_EQ(target.vertices[v].x, SQUARE[v][0]) << v;
    EXPECT_DOUBLE_EQ(target.vertices[v].y, SQUARE[v][1]) << v;
    EXPECT_DOUBLE_EQ(target.vertices[v].z, SQUARE[v][2]) << v;
  }
  EXPECT_EQ(target.faces, (std::vector<std::vector<int>>{{1, 2, 3}, {1, 3, 4}}));
}

struct EncodingCase {
  const char* name;
  std::string bytes;
};

// Runs one square through all three encodings. clears == 1 checks that the target is emptied
// exactly once per read.
TEST(PLYReader, ReadsEachEncodingSkippingWhatItDoesNotUse) {
  const EncodingCase cases[] = {
      {"ascii", asciiSquare()}, {"little endian", binarySquare(false)}, {"big endian", binarySquare(true)}};
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.name);
    FaceCollector target;
    vemo_PLYParser parser;
    parser.setTarget(&target);
    // Parses bytes held in memory; no file is involved.
    ASSERT_TRUE(parser.readPLYData(c.bytes.data(), c.bytes.size())) << parser.getFailure();
    expectSquare(target);
    EXPECT_EQ(target.clears, 1);
  }
}

// The face set numbers from 0, so face 1 is {0, 2, 3}. The solid makes one loop per face, giving
// 2.
TEST(PLYReader, ReadsTheSquareFromAFileThroughTheShapes) {
  const std::string path = tempPath("square.ply");
  ASSERT_TRUE(writeFile(path, binarySquare(false)));
  vemo_IndexFaceSet set;
  ASSERT_TRUE(set.loadPLY(path));
  EXPECT_EQ(set.getVertexCount(), 4);
  EXPECT_EQ(set.getFaceCount(), 2);
  EXPECT_EQ(set.getFaceVertices(1), (std::vector<int>{0, 2, 3}));
  vemo_Solid solid;
  ASSERT_TRUE(solid.loadPLY(path));
  EXPECT_EQ(solid.countLoops(), 2);
  std::remove(path.c_str());
}

// Mixed polygon sizes: the face set gets triangle fans, the solid keeps the
// polygons; a file of only quadrilaterals stays quadrilaterals.
TEST(PLYReader, PolygonsBecomeTrianglesOnlyWhereTheFaceSetNeedsThem) {
  // Holds a pentagon and a triangle. The face set fans the pentagon from corner 0 into (0,1,2),
  // (0,2,3) and (0,3,4), then adds (0,4,5), giving 4 faces and face type 1. The solid keeps the 2
  // polygons as 2 loops.
  const std::string mixed =
      "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n"
      "element face 2\nproperty list uchar int vertex_index\nend_header\n"
      "0 0 0\n1 0 0\n2 0 0\n2 1 0\n1 1 0\n0 1 0\n"
      "5 0 1 2 3 4\n3 0 4 5\n";
  const std::string path = tempPath("mixed.ply");
  ASSERT_TRUE(writeFile(path, mixed));
  vemo_IndexFaceSet set;
  ASSERT_TRUE(set.loadPLY(path));
  EXPECT_EQ(set.getFaceType(), 1);
  ASSERT_EQ(set.getFaceCount(), 4);
  EXPECT_EQ(set.getFaceVertices(0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(set.getFaceVertices(2), (std::vector<int>{0, 3, 4}));
  EXPECT_EQ(set.getFaceVertices(3), (std::vector<int>{0, 4, 5}));
  vemo_Solid solid;
  ASSERT_TRUE(solid.loadPLY(path));
  EXPECT_EQ(solid.countLoops(), 2);

  // Overwrites the file with one quadrilateral and reloads it into the same set. A face count of 1
  // shows the earlier faces were replaced; face type 2 marks quadrilaterals.
  writeFile(path,
                "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
                "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n"
                "4 0 1 2 3\n");
  ASSERT_TRUE(set.loadPLY(path));
  EXPECT_EQ(set.getFaceType(), 2);
  EXPECT_EQ(set.getFaceCount(), 1);
  std::remove(path.c_str());
}

// Pairs the bytes of a case with the exact failure message the parser must report.
struct Refusal {
  const char* name;
  std::string bytes;
  const char* reason;
};

std::string header(const std::string& body) { return "ply\nformat ascii 1.0\n" + body; }
const std::string XYZ = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
const std::string FACES = "element face 1\nproperty list uchar int vertex_indices\nend_header\n";

TEST(PLYReader, RefusesWithAReasonThatNamesWhatItMet) {
  // The count 2147483648 is 2^31, one more than a 32-bit int holds. Only one 12-byte vertex
  // follows the header, which is the 12 in the reason.
  Bytes huge;
  huge.data = "ply\nformat binary_little_endian 1.0\nelement vertex 2147483648\nproperty float x\n"
              "property float y\nproperty float z\nend_header\n";
  huge.f32(1).f32(2).f32(3);
  // Big-endian: 36 bytes hold the three vertices, then a list count of 255 is followed by a single
  // int, so the list runs out.
  Bytes longList;
  longList.data = "ply\nformat binary_big_endian 1.0\n" + XYZ + FACES;
  longList.big = true;
  for (int k = 0; k < 9; ++k) longList.f32(0);
  longList.word(255, 1).word(0, 4);
  // The list of three ints is complete, but the double weight after it has no bytes left. The
  // reason then gives no line number, since the input is binary.
  Bytes endsInside;
  endsInside.data = "ply\nformat binary_little_endian 1.0\n" + XYZ +
                    "element face 1\nproperty list uchar int vertex_indices\nproperty double weight\nend_header\n";
  for (int k = 0; k < 9; ++k) endsInside.f32(0);
  endsInside.word(3, 1).word(0, 4).word(1, 4).word(2, 4);
  const Refusal cases[] = {
      {"empty", "", "not a PLY file: the first line is not \"ply\""},
      {"no ply", "plyx\nformat ascii 1.0\n", "not a PLY file: the first line is not \"ply\""},
      {"no end", header(XYZ), "the header ends without \"end_header\""},
      {"format", "ply\nformat binary_middle_endian 1.0\nend_header\n", "line 2: unknown format \"binary_middle_endian\""},
      {"version", "ply\nformat ascii 2.0\nend_header\n", "line 2: format version \"2.0\" (1.0 is read)"},
      {"no format", "ply\n" + XYZ + "end_header\n", "line 6: the header has no format line"},
      {"type", header("element vertex 1\nproperty int64 x\nend_header\n"),
       "line 4: unknown property type \"int64\""},
      {"list count type", header("element face 1\nproperty list float int vertex_indices\nend_header\n"),
       "line 4: unknown list count type \"float\""},
      {"property first", header("property float x\n"), "line 3: property before any element"},
      {"count", header("element vertex -3\n"), "line 3: element needs a name and a count"},
      {"huge count", huge.data,
       "the header promises 2147483648 vertex items, more than the 12 bytes after the header can hold"},
      {"no vertex", header("element face 0\nproperty list uchar int vertex_indices\nend_header\n"),
       "no vertex element"},
      {"no xyz", header("element vertex 1\nproperty float x\nproperty float y\nend_header\n1 2\n"),
       "the vertex element has no x, y and z"},
      {"first vertex element empty", header("element vertex 3\n" + XYZ + FACES + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"),
       "the vertex element has no x, y and z"},
      {"point cloud", header(XYZ + "end_header\n0 0 0\n1 0 0\n0 1 0\n"),
       "no faces: 3 vertices only, a point cloud (a point set reads it)"},
      {"no index list", header(XYZ + "element face 1\nproperty list uchar int corners\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"),
       "the face element has no vertex_indices list"},
      {"short file", header(XYZ + FACES + "0 0 0\n1 0 0\n0 1\n"),
       "the header promises 3 vertex items, more than the 16 bytes after the header can hold"},
      {"list past the end", header(XYZ + FACES + "0 0 0\n1 0 0\n0 1 0\n3 0 1\n"), "line 13: face 1: list vertex_indices of 3 items runs past the end of the file"},
      {"not a number", header(XYZ + FACES + "0 0 0\n1 x 0\n0 1 0\n3 0 1 2\n"), "line 11: vertex 2: \"x\" is not a number"},
      {"fraction", header(XYZ + FACES + "0 0 0\n1 0 0\n0 1 0\n3 0 1.5 2\n"),
       "line 13: face 1: \"1.5\" is not a whole number"},
      {"vertex range", header(XYZ + FACES + "0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n"),
       "line 13: face 1: names vertex 3 of 3 (numbered from 0)"},
      {"negative", header(XYZ + FACES + "0 0 0\n1 0 0\n0 1 0\n3 0 -1 2\n"),
       "line 13: face 1: names vertex -1 of 3 (numbered from 0)"},
      {"two corners", header(XYZ + FACES + "0 0 0\n1 0 0\n0 1 0\n2 0 1 0\n"),
       "line 13: face 1: a face of 2 corners (at least 3 make a face)"},
      {"ends inside", endsInside.data, "face 1: the file ends inside it"},
      {"huge list", header(XYZ + FACES + "0 0 0\n1 0 0\n0 1 0\n1e300 0 1 2\n"),
       "line 13: face 1: list vertex_indices of 1e+300 items"},
      {"huge index", header(XYZ + FACES + "0 0 0\n1 0 0\n0 1 0\n3 0 1 1e300\n"),
       "line 13: face 1: names vertex 1e+300 of 3 (numbered from 0)"},
      {"long list", longList.data, "face 1: list vertex_indices of 255 items runs past the end of the file"},
  };
  // Every case must fail with exactly its message, and builds == 0 requires that no shape is built
  // from the partial input.
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    FaceCollector target;
    vemo_PLYParser parser;
    parser.setTarget(&target);
    EXPECT_FALSE(parser.readPLYData(c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(parser.getFailure(), c.reason);
    EXPECT_EQ(target.builds, 0);
  }
}

// Colours of every type reach the point set as palette materials, one per
// distinct colour; a file with faces gives its vertices too.
TEST(PLYReader, PointSetTakesVerticesAndColours) {
  // The colour channels are floats with a uchar alpha. Vertices 0 and 2 share (1, 0, 0, 255), so
  // the palette has 2 entries. Vertex 1's green of 0.5 is expected as 128/255, so float channels
  // end up on the byte scale. The face element is ignored by the point read.
  const std::string cloud = header(
      "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
      "property float red\nproperty float green\nproperty float blue\nproperty uchar alpha\n"
      "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
      "0 0 0 1 0 0 255\n1 2 3 0 0.5 1 128\n4 5 6 1 0 0 255\n3 0 1 2\n");
  vemo_Point points;
  vemo_PLYParser parser;
  ASSERT_TRUE(parser.readPLYPointData(cloud.data(), cloud.size(), points)) << parser.getFailure();
  ASSERT_EQ(points.getPointCount(), 3);
  EXPECT_EQ(points.getPointPosition(1)[2], 3.0f);
  EXPECT_EQ(points.getPaletteSize(), 2);
  EXPECT_EQ(points.getPointColorID(0), points.getPointColorID(2));
  EXPECT_EQ(points.getMaterialMode(), SHAPE_MATERIAL_ELEMENTS);
  const float* c = points.getPaletteMaterial(points.getPointColorID(1))->getAmbientColor()->col;
  EXPECT_FLOAT_EQ(c[0], 0.0f);
  EXPECT_NEAR(c[1], 128 / 255.0, 1e-6);
  EXPECT_FLOAT_EQ(c[2], 1.0f);
  EXPECT_NEAR(c[3], 128 / 255.0, 1e-6);

  // Reuses the same point set; the second read replaces both the points and the palette, leaving 3
  // points with no colours.
  const std::string plain = header(XYZ + "end_header\n0 0 0\n1 0 0\n0 1 0\n");
  ASSERT_TRUE(parser.readPLYPointData(plain.data(), plain.size(), points));
  EXPECT_EQ(points.getPointCount(), 3);
  EXPECT_TRUE(points.noPointColors());
  EXPECT_EQ(points.getPaletteSize(), 0);
}

const int FORMATS[] = {PLY_ASCII, PLY_BINARY_LITTLE_ENDIAN, PLY_BINARY_BIG_ENDIAN};

// Every encoding writes what reads back: a face set, a solid with a
// pentagon, and a coloured point set.
TEST(PLYWriter, EachEncodingReadsBack) {
  // The sixth corner is the shared centre of the four triangles. Its z of -3e-7 checks that a tiny
  // value survives the float field.
  const std::vector<vemo_Vector> corners = {{0, 0, 0}, {1.25, 0, 0}, {1.5, 1, 0}, {0.5, 1.75, 0}, {-0.5, 1, 0},
                                            {0.5, 0.5, -3e-7}};
  vemo_IndexFaceSet set;
  // buildFromFaces takes corners numbered from 1.
  ASSERT_TRUE(set.buildFromFaces(corners, {{1, 2, 6}, {2, 3, 6}, {3, 4, 6}, {4, 5, 6}}, nullptr, 0));
  vemo_Solid solid;
  ASSERT_TRUE(solid.buildFromFaces(corners, {{1, 2, 3, 4, 5}}, nullptr, 0));
  vemo_Point points;
  // Six points, point 2 coloured red, point 4 removed: five remain, and the old point 5 at (0.5,
  // 0.5) becomes point 4.
  for (const vemo_Vector& p : corners) points.addPoint(p);
  vemo_Material red;
  red.setAmbientAndDiffuse(1.0, 0.0, 0.0);
  points.appendMaterial(red);
  points.setPointColorID(2, 0);
  points.removePoint(4);

  for (int format : FORMATS) {
    SCOPED_TRACE(format);
    const std::string path = tempPath("roundtrip.ply");
    ASSERT_TRUE(set.savePLY(path, format));
    vemo_IndexFaceSet setBack;
    ASSERT_TRUE(setBack.loadPLY(path));
    ASSERT_EQ(setBack.getVertexCount(), 6);
    for (int v = 0; v < 6; ++v) {
      // The file stores floats, so both sides are compared at float precision.
      EXPECT_FLOAT_EQ(float(setBack.getVertexPosition(v).x), float(corners[v].x));
      EXPECT_FLOAT_EQ(float(setBack.getVertexPosition(v).z), float(corners[v].z));
    }
    for (int f = 0; f < 4; ++f) EXPECT_EQ(setBack.getFaceVertices(f), set.getFaceVertices(f));

    ASSERT_TRUE(solid.savePLY(path, format));
    FaceCollector solidBack;
    vemo_PLYParser parser;
    parser.setTarget(&solidBack);
    ASSERT_TRUE(parser.readPLYFile(path)) << parser.getFailure();
    // The solid's pentagon must come back as one five-corner face, not as triangles.
    EXPECT_EQ(solidBack.faces, (std::vector<std::vector<int>>{{1, 2, 3, 4, 5}}));

    ASSERT_TRUE(points.savePLY(path, format));
    vemo_Point pointsBack;
    ASSERT_TRUE(pointsBack.loadPLY(path));
    ASSERT_EQ(pointsBack.getPointCount(), 5);
    EXPECT_EQ(pointsBack.getPointPosition(4)[0], 0.5f);  // the point after the removed one
    EXPECT_EQ(pointsBack.getPaletteSize(), 2);           // red, and white for the others
    const float* c = pointsBack.getPaletteMaterial(pointsBack.getPointColorID(2))->getAmbientColor()->col;
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 0.0f);
    std::remove(path.c_str());
  }
}

// Format 3 is none of the three encodings; the second save fails because the folder does not
// exist.
TEST(PLYWriter, RefusesAnUnknownFormatAndAnUnwritableFile) {
  vemo_IndexFaceSet set;
  ASSERT_TRUE(set.buildFromFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}, nullptr, 0));
  EXPECT_FALSE(set.savePLY(tempPath("format.ply"), 3));
  EXPECT_FALSE(set.savePLY("/nonexistent-folder/x.ply", PLY_ASCII));
}

}  // namespace

namespace {

// Many faces, so the reader's windows over the input cut some of them: a
// grid of 150 x 150 squares as 45,000 triangles in both byte orders.
TEST(PLYReader, FacesAcrossTheReadersWindowsReadBack) {
  // Builds (N + 1)^2 = 22801 vertices and 2 * N^2 = 45000 triangles.
  constexpr int N = 150;
  std::vector<vemo_Vector> vertices;
  for (int v = 0; v <= N; ++v)
    for (int u = 0; u <= N; ++u) vertices.emplace_back(u, v, (u * v) % 3);
  std::vector<std::vector<int>> faces;
  for (int v = 0; v < N; ++v)
    for (int u = 0; u < N; ++u) {
      // Corners are numbered from 1. For u = v = 0, a = 1, b = 2, c = 153 and d = 152, which are
      // the four corners of the first square.
      const int a = v * (N + 1) + u + 1, b = a + 1, c = a + N + 2, d = a + N + 1;
      faces.push_back({a, b, c});
      faces.push_back({a, c, d});
    }
  vemo_IndexFaceSet set;
  ASSERT_TRUE(set.buildFromFaces(vertices, faces, nullptr, 0));
  for (int format : {PLY_BINARY_LITTLE_ENDIAN, PLY_BINARY_BIG_ENDIAN}) {
    SCOPED_TRACE(format);
    const std::string path = tempPath("grid.ply");
    ASSERT_TRUE(set.savePLY(path, format));
    FaceCollector back;
    vemo_PLYParser parser;
    parser.setTarget(&back);
    ASSERT_TRUE(parser.readPLYFile(path)) << parser.getFailure();
    // The read back must give the same 1-based faces in the same order, including any face split
    // across the reader's windows.
    EXPECT_EQ(back.faces, faces);
    ASSERT_EQ(back.vertices.size(), vertices.size());
    // The last vertex is the grid's far corner, u = N.
    EXPECT_EQ(back.vertices.back().x, N);
    std::remove(path.c_str());
  }
}

}  // namespace

namespace {

// A shape's PLY load that fails keeps the reader's reason after the file's name.
TEST(PLYReader, TheShapeKeepsWhyItsLoadFailed) {
  // A file of vertices with no faces: the face set refuses it and prefixes its reason with the
  // path, while the point set reads it.
  const std::string path = tempPath("cloud.ply");
  ASSERT_TRUE(writeFile(path, header(XYZ + "end_header\n0 0 0\n1 0 0\n0 1 0\n")));
  vemo_IndexFaceSet set;
  EXPECT_FALSE(set.loadPLY(path));
  EXPECT_EQ(set.getLastFailure(), path + ": no faces: 3 vertices only, a point cloud (a point set reads it)");
  vemo_Point points;
  EXPECT_TRUE(points.loadPLY(path));
  EXPECT_EQ(points.getPointCount(), 3);
  std::remove(path.c_str());
}

}  // namespace

namespace {
// A triangle and a quadrilateral whose corners carry colours; the
// quadrilateral's two triangles in a face set keep its one colour.
const char* const COLORED_CORNERS =
    "ply\nformat ascii 1.0\nelement vertex 5\n"
    "property float x\nproperty float y\nproperty float z\n"
    "property uchar red\nproperty uchar green\nproperty uchar blue\n"
    "element face 2\nproperty list uchar int vertex_indices\nend_header\n"
    "0 0 0 255 0 0\n1 0 0 0 255 0\n1 1 0 0 0 255\n0 1 0 10 20 30\n2 2 0 40 50 61\n"
    "3 0 1 2\n4 0 2 3 4\n";

// The colour a face is drawn with, as bytes.
std::vector<int> faceColor(vemo_Shape& shape, int materialID) {
  // Rounds each channel to a byte by adding 0.5 and truncating. RGB comes from the diffuse colour
  // and the fourth value from the alpha.
  const vemo_Material* m = shape.getPaletteMaterial(materialID);
  std::vector<int> rgba;
  for (int c = 0; c < 3; ++c) rgba.push_back(int(m->getDiffuseColor()->col[c] * 255.0f + 0.5f));
  rgba.push_back(int(m->getAlpha() * 255.0f + 0.5f));
  return rgba;
}
}  // namespace

// The file has no alpha, so every face gets 255. The quadrilateral's two triangles share one
// material, which is why the palette holds 2 entries for 3 faces.
TEST(PLYColors, AFaceTakesTheMeanOfItsCornersColoursAsAPaletteMaterial) {
  const std::string path = tempPath("colored-corners.ply");
  ASSERT_TRUE(writeFile(path, COLORED_CORNERS));
  vemo_IndexFaceSet shape;
  ASSERT_TRUE(shape.loadPLY(path)) << shape.getLastFailure();
  ASSERT_EQ(shape.getFaceCount(), 3);
  EXPECT_EQ(shape.getMaterialMode(), SHAPE_MATERIAL_ELEMENTS);
  EXPECT_EQ(shape.getPaletteSize(), 2);
  // (255 + 0 + 0) / 3 = 85; the quadrilateral: (255 + 0 + 10 + 40) / 4 = 76.25,
  // (0 + 0 + 20 + 50) / 4 = 17.5, (0 + 255 + 30 + 61) / 4 = 86.5, rounded.
  EXPECT_EQ(faceColor(shape, shape.getFaceMaterialID(0)), (std::vector<int>{85, 85, 85, 255}));
  EXPECT_EQ(faceColor(shape, shape.getFaceMaterialID(1)), (std::vector<int>{76, 18, 87, 255}));
  EXPECT_EQ(shape.getFaceMaterialID(2), shape.getFaceMaterialID(1));

  // The solid keeps the quadrilateral whole, so its loops carry the same two colours, one per
  // polygon in file order.
  vemo_Solid solid;
  ASSERT_TRUE(solid.loadPLY(path)) << solid.getLastFailure();
  std::vector<std::vector<int>> loopColors;
  for (vemo_Loop l = solid.nextLoop(vemo_Loop()); l; l = solid.nextLoop(l))
    loopColors.push_back(faceColor(solid, l.getMaterialID()));
  EXPECT_EQ(loopColors, (std::vector<std::vector<int>>{{85, 85, 85, 255}, {76, 18, 87, 255}}));
}

// Face 0 takes glass and face 1 takes red. Glass comes back as 0.2 * 255 = 51, 0.4 * 255 = 102 and
// an alpha of 0.5 * 255 = 127.5, rounded to 128.
TEST(PLYColors, FaceColoursAreWrittenAndReadBackInEveryEncoding) {
  vemo_IndexFaceSet shape;
  ASSERT_TRUE(shape.buildFromFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{1, 2, 3}, {2, 4, 3}}, nullptr, 0));
  vemo_Material red, glass;
  red.setAmbientAndDiffuse(1.0, 0.0, 0.0);
  glass.setAmbientAndDiffuse(0.2, 0.4, 1.0);
  glass.setAlpha(0.5);
  shape.appendMaterial(red);
  shape.appendMaterial(glass);
  shape.setFaceMaterialID(0, 1);
  shape.setFaceMaterialID(1, 0);
  for (int format : {PLY_ASCII, PLY_BINARY_LITTLE_ENDIAN, PLY_BINARY_BIG_ENDIAN}) {
    const std::string path = tempPath("face-colors-" + std::to_string(format) + ".ply");
    ASSERT_TRUE(shape.savePLY(path, format)) << shape.getLastFailure();
    // The four colour properties must be the last ones before end_header.
    EXPECT_NE(readFile(path).find("property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar "
                                  "alpha\nend_header"),
              std::string::npos);
    vemo_IndexFaceSet back;
    ASSERT_TRUE(back.loadPLY(path)) << back.getLastFailure();
    ASSERT_EQ(back.getFaceCount(), 2) << format;
    EXPECT_EQ(faceColor(back, back.getFaceMaterialID(0)), (std::vector<int>{51, 102, 255, 128})) << format;
    EXPECT_EQ(faceColor(back, back.getFaceMaterialID(1)), (std::vector<int>{255, 0, 0, 255})) << format;
  }
  // None of this set's faces names a material, so the file must hold no colour properties at all.
  vemo_IndexFaceSet plain;
  ASSERT_TRUE(plain.buildFromFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}, nullptr, 0));
  const std::string path = tempPath("no-colors.ply");
  ASSERT_TRUE(plain.savePLY(path, PLY_ASCII));
  EXPECT_EQ(readFile(path).find("red"), std::string::npos) << "no face names a material: no colours";
}

namespace {
// Two triangles whose vertex normals lean away from the plane's; vertex 2
// has none (zero), so the shape computes it.
const char* const LEANING_NORMALS =
    "ply\nformat ascii 1.0\nelement vertex 4\n"
    "property float x\nproperty float y\nproperty float z\n"
    "property float nx\nproperty float ny\nproperty float nz\n"
    "element face 2\nproperty list uchar int vertex_indices\nend_header\n"
    "0 0 0 0 0.6 0.8\n1 0 0 0.6 0 0.8\n1 1 0 0 0 0\n0 1 0 0 0 3\n"
    "3 0 1 2\n3 0 2 3\n";

// Compares each component within 1e-6, naming the vertex on failure.
void expectNormal(const vemo_Vector& got, const vemo_Vector& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-6) << what;
  EXPECT_NEAR(got.y, want.y, 1e-6) << what;
  EXPECT_NEAR(got.z, want.z, 1e-6) << what;
}
}  // namespace

// Vertices 0 and 1 keep their unit normals. Vertex 2's zero normal is computed from the plane z =
// 0, giving (0, 0, 1). Vertex 3's (0, 0, 3) is scaled to unit length.
TEST(PLYNormals, VertexNormalsAreKeptAndWrittenBackInEveryEncoding) {
  const std::string path = tempPath("leaning-normals.ply");
  ASSERT_TRUE(writeFile(path, LEANING_NORMALS));
  vemo_IndexFaceSet shape;
  ASSERT_TRUE(shape.loadPLY(path)) << shape.getLastFailure();
  const vemo_Vector expected[4] = {{0, 0.6, 0.8}, {0.6, 0, 0.8}, {0, 0, 1}, {0, 0, 1}};
  for (int v = 0; v < 4; ++v) expectNormal(shape.getVertexNormal(v), expected[v], "vertex " + std::to_string(v));
  vemo_Solid solid;
  ASSERT_TRUE(solid.loadPLY(path)) << solid.getLastFailure();
  // The solid numbers vertices from 1, so its vertex 1 is the file's vertex 0. Its vertex 3, the
  // file's zero normal, is expected to hold no normal at all.
  ASSERT_NE(solid.getVertex(1).getNorm(), nullptr);
  expectNormal(*solid.getVertex(1).getNorm(), expected[0], "solid vertex 1");
  EXPECT_EQ(solid.getVertex(3).getNorm(), nullptr);

  // Each encoding must write the normals, including the computed one, so that they read back
  // unchanged.
  for (int format : {PLY_ASCII, PLY_BINARY_LITTLE_ENDIAN, PLY_BINARY_BIG_ENDIAN}) {
    const std::string out = tempPath("leaning-normals-" + std::to_string(format) + ".ply");
    ASSERT_TRUE(shape.savePLY(out, format)) << shape.getLastFailure();
    vemo_IndexFaceSet back;
    ASSERT_TRUE(back.loadPLY(out)) << back.getLastFailure();
    for (int v = 0; v < 4; ++v) expectNormal(back.getVertexNormal(v), expected[v], "written, vertex " + std::to_string(v));
  }
}
