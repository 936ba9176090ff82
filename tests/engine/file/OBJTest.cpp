// Wavefront OBJ: corner forms, negative indices, polygons, materials from MTL
// files, refusals with their line, and the writer read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/file/OBJParser.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/solid/Solid.h"
#include "support/FileText.h"
#include "tests/engine/file/FaceCollector.h"

namespace {
using Faces = std::vector<std::vector<int>>;

// Runs a fresh parser over in-memory text and returns whether the read succeeded; folder defaults
// to empty and is passed through unchanged.
bool readInto(FaceCollector& target, const std::string& text, bool triangulate, std::string* failure = nullptr,
              const std::string& folder = "") {
  vemo_OBJParser parser;
  parser.setTarget(&target);
  parser.setTriangulate(triangulate);
  const bool ok = parser.readOBJData(text.data(), text.size(), true, folder);
  // The failure text is copied whether or not the read succeeded, so a failed assertion can print
  // it.
  if (failure) *failure = parser.getFailure();
  return ok;
}

// Twice the signed area of a triangle in the z = 0 plane.
double doubleArea(const vemo_Vector& a, const vemo_Vector& b, const vemo_Vector& c) {
  // The z component of (b - a) × (c - a): positive when a, b, c turn counter-clockwise seen from
  // +z. Example: (0,0), (1,0), (0,1) gives 1·1 − 0·0 = 1, twice the area of 0.5.
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Four corners of the unit square in the z = 0 plane, four texture coordinates in the same order,
// and a single normal, so normal index 1 and index −1 both name it.
const char* const SQUARE_VERTICES =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 0 1\n";
}  // namespace

// Each face line uses a different corner form. The fifth uses negative indices, counted back from
// the end of each list: −4 is vertex 1, −3 is vertex 2, −2 is vertex 3, and −1 is the only normal.
// The sixth has extra spaces, a tab, a trailing comment and CRLF. The last is split by a backslash
// continuation and reads as one quadrilateral.
TEST(OBJReader, AllFourCornerFormsAndNegativeIndicesNameTheSameVertices) {
  const std::string text = std::string(SQUARE_VERTICES) +
                           "o first\ng side\n"
                           "f 1 2 3\n"
                           "f 1/1 3/3 4/4\n"
                           "f 1//1 2//1 3//1\n"
                           "f 1/1/1 3/3/1 4/4/1\n"
                           "f -4/-4/-1 -3/-3/-1 -2//-1\n"
                           "f  1   2\t3   # a comment\r\n"
                           "f 1 2 \\\n 3 4\n";
  FaceCollector target;
  std::string failure;
  ASSERT_TRUE(readInto(target, text, false, &failure)) << failure;
  // Triangulation is off here, so the continued line stays a single four-corner face instead of
  // becoming two triangles.
  EXPECT_EQ(target.faces, (Faces{{1, 2, 3}, {1, 3, 4}, {1, 2, 3}, {1, 3, 4}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3, 4}}));
  ASSERT_EQ(target.vertices.size(), 4u);
  EXPECT_EQ(target.vertices[2], vemo_Vector(1, 1, 0));
  EXPECT_EQ(target.buildFlag, 1);
}

TEST(OBJReader, NumbersInEveryFormAreRead) {
  FaceCollector target;
  std::string failure;
  // The third vertex line carries seven numbers; only the first three become the position.
  ASSERT_TRUE(readInto(target, "v +1 2. -3.5e1\nv 1e-2 .5 -0\nv 0x10 7 8 1.0 0.5 0.5 0.5\nf 1 2 3\n", false, &failure))
      << failure;
  EXPECT_EQ(target.vertices[0], vemo_Vector(1, 2, -35));
  EXPECT_EQ(target.vertices[1], vemo_Vector(0.01, 0.5, 0));
  // "0x10" reads as its leading 0, as atof would.
  EXPECT_EQ(target.vertices[2], vemo_Vector(0, 7, 8));
}

// With triangulation on, a polygon of n corners should yield n − 2 triangles: 4 for the hexagon, 3
// for the pentagon, and 1 for the plain triangle, 8 in all.
TEST(OBJReader, PolygonsBecomeTrianglesThatCoverThemForAFaceSet) {
  // An L-shaped hexagon (concave at vertex 4, area 3) and a pentagon (area
  // 7), counter-clockwise.
  const std::string text =
      "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 1 1 0\nv 1 2 0\nv 0 2 0\n"
      "v 5 0 0\nv 7 0 0\nv 8 1 0\nv 6 3 0\nv 4 1 0\n"
      "f 1 2 3 4 5 6\nf 7 8 9 10 11\nf 1 2 3\n";
  FaceCollector target;
  std::string failure;
  ASSERT_TRUE(readInto(target, text, true, &failure)) << failure;
  ASSERT_EQ(target.faces.size(), 4u + 3u + 1u);
  double hexagon = 0, pentagon = 0;
  for (size_t f = 0; f < target.faces.size(); ++f) {
    const std::vector<int>& t = target.faces[f];
    ASSERT_EQ(t.size(), 3u);
    const double a = doubleArea(target.vertices[size_t(t[0] - 1)], target.vertices[size_t(t[1] - 1)],
                                target.vertices[size_t(t[2] - 1)]);
    // Every triangle must keep the polygon's counter-clockwise turn. Only then does the sum of
    // their areas equal the polygon's area, with no overlap or fold.
    EXPECT_GT(a, 0) << "triangle " << f << " is turned over or empty";
    (f < 4 ? hexagon : pentagon) += f < 7 ? a : 0;
  }
  EXPECT_DOUBLE_EQ(hexagon / 2, 3.0);
  // By the shoelace formula the pentagon (5,0), (7,0), (8,1), (6,3), (4,1) has terms 0 + 7 + 18 −
  // 6 − 5 = 14, half of which is 7.
  EXPECT_DOUBLE_EQ(pentagon / 2, 7.0);
}

TEST(OBJReader, QuadrilateralsOnlyStayQuadrilaterals) {
  FaceCollector target;
  // Even with triangulation on, four-corner faces come through unsplit and keep their winding, in
  // both directions.
  ASSERT_TRUE(readInto(target, std::string(SQUARE_VERTICES) + "f 1 2 3 4\nf 4 3 2 1\n", true));
  EXPECT_EQ(target.faces, (Faces{{1, 2, 3, 4}, {4, 3, 2, 1}}));
}

TEST(OBJReader, RefusalsNameTheLineAndWhatWasThere) {
  struct Case {
    std::string text;
    std::string failure;
  };
  const std::string v3 = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  // Each case is expected to fail with the exact message. With three vertices, −4 reaches before
  // the first vertex and 0 is never a valid index. The text with embedded zero bytes is built with
  // an explicit length of 6 so the bytes are kept.
  const std::vector<Case> cases = {
      {v3 + "f 1 2 4\n", "line 4: face names vertex 4 of 3"},
      {v3 + "f 1 2 -4\n", "line 4: face names vertex -4 of 3"},
      {v3 + "f 0 1 2\n", "line 4: face names vertex 0 of 3"},
      {v3 + "f 3 1 2\nf 1 2 40\n", "line 5: face names vertex 40 of 3"},
      {v3 + "vt 0 0\nf 1/2 2/1 3/1\n", "line 5: face names texture coordinate 2 of 1"},
      {v3 + "f 1//1 2//1 3//1\n", "line 4: face names normal 1 of 0"},
      {v3 + "f 1 2\n", "line 4: face with fewer than three corners"},
      {v3 + "f 1 2 x\n", "line 4: face corner \"x\" is no index"},
      {v3 + "f 1/a 2 3\n", "line 4: face corner with a broken index"},
      {v3 + "f 1 2 3\nv 1 2\n", "line 5: vertex with fewer than three coordinates"},
      {v3 + "cstype bspline\ndeg 3\ncurv 0 1 1 2 3\n", "line 4: free-form geometry (cstype) is not read"},
      {v3 + "vp 0.5\n", "line 4: free-form geometry (vp) is not read"},
      {v3 + "l 1 2 3\np 1\n", "no faces (only lines or points, which are not read)"},
      {"# nothing\n", "no faces"},
      {std::string("\xff\xfe#\0 \0", 6), "UTF-16 text is not read; save it as UTF-8"},
  };
  for (const Case& c : cases) {
    FaceCollector target;
    std::string failure;
    EXPECT_FALSE(readInto(target, c.text, true, &failure)) << c.text;
    EXPECT_EQ(failure, c.failure) << c.text;
    // No build or clear may reach the target on any refused input, including one whose bad line
    // comes after a valid face. So the whole text must be checked before anything is handed over.
    EXPECT_EQ(target.builds + target.clears, 0) << "the target was touched: " << c.text;
  }
}

TEST(OBJReader, MaterialsComeFromTheLibraryBesideTheFile) {
  const std::string library = tempPath("materials.mtl");
  // The second material name has trailing spaces, which must be dropped for "usemtl with spaces"
  // to find it. Tr 0.25 is expected to give alpha 0.75 further down.
  ASSERT_TRUE(writeFile(library,
                        "# two materials\n"
                        "newmtl red\nKa 0.1 0.2 0.3\nKd 1 0 0\nKs 0.5\nKe 0 0 0.25\nNs 1000\nd 0.5\nillum 2\n"
                        "newmtl with spaces  \nKd 0 0.5 0\nTr 0.25\n"));
  // usemtl before mtllib, a name the library lacks, and faces before any usemtl.
  const std::string text =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
      "f 1 2 3\n"
      "usemtl with spaces\n"
      "f 2 4 3\n"
      "mtllib " +
      library.substr(library.find_last_of('/') + 1) +
      "\n"
      "usemtl missing\nf 1 2 3\n"
      "usemtl red\nf 1 2 4 3\n";
  const std::string obj = tempPath("materials.obj");
  ASSERT_TRUE(writeFile(obj, text));
  vemo_IndexFaceSet shape;
  ASSERT_TRUE(shape.loadOBJ(obj)) << shape.getLastFailure();
  // The palette holds the library's two materials in library order, plus one default material
  // appended for the unknown name "missing".
  ASSERT_EQ(shape.getPaletteSize(), 3);
  const vemo_Material& red = *shape.getPaletteMaterial(0);
  EXPECT_FLOAT_EQ(red.getAmbientColor()->col[2], 0.3f);
  EXPECT_FLOAT_EQ(red.getDiffuseColor()->col[0], 1.0f);
  EXPECT_FLOAT_EQ(red.getSpecularColor()->col[1], 0.5f);
  EXPECT_FLOAT_EQ(red.getEmissionColor()->col[2], 0.25f);
  EXPECT_FLOAT_EQ(red.getShininess(), 128.0f);  // Ns 1000, kept to the drawers' range
  EXPECT_FLOAT_EQ(red.getAlpha(), 0.5f);
  const vemo_Material& green = *shape.getPaletteMaterial(1);
  EXPECT_FLOAT_EQ(green.getDiffuseColor()->col[1], 0.5f);
  EXPECT_FLOAT_EQ(green.getAlpha(), 0.75f);
  const vemo_Material fallback;
  EXPECT_FLOAT_EQ(shape.getPaletteMaterial(2)->getDiffuseColor()->col[0], fallback.getDiffuseColor()->col[0]);
  ASSERT_EQ(shape.getFaceCount(), 5);  // the quadrilateral as two triangles
  // The face before any usemtl gets −1. "with spaces" is 1, "missing" is the appended default 2,
  // and "red" is 0 for both triangles of the quadrilateral. Red keeps index 0 even though it was
  // used last, because palette order follows the library.
  const std::vector<int> expected = {-1, 1, 2, 0, 0};
  for (int f = 0; f < 5; ++f) EXPECT_EQ(shape.getFaceMaterialID(f), expected[size_t(f)]) << f;
  EXPECT_EQ(shape.getMaterialMode(), 2);
}

TEST(OBJReader, AFailedReadLeavesTheShapeAsItWas) {
  const std::string good = tempPath("good.obj"), bad = tempPath("bad.obj");
  ASSERT_TRUE(writeFile(good, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"));
  ASSERT_TRUE(writeFile(bad, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 9\n"));
  vemo_IndexFaceSet shape;
  ASSERT_TRUE(shape.loadOBJ(good));
  EXPECT_FALSE(shape.loadOBJ(bad));
  // The failure message is prefixed with the file path.
  EXPECT_EQ(shape.getLastFailure(), bad + ": line 5: face names vertex 9 of 3");
  // The shape still holds the single face from the good file.
  EXPECT_EQ(shape.getFaceCount(), 1);
}

TEST(OBJWriter, AFaceSetReadsBackExactlyWithItsMaterials) {
  vemo_IndexFaceSet shape;
  // Awkward values such as 1/3, −2.5e-7 and 1e6 must read back exactly equal. That requires the
  // writer to print enough digits to round-trip a double.
  const std::vector<vemo_Vector> vertices = {{0.1, -2.5e-7, 3}, {1e6, 0, 1.0 / 3}, {0, 1, 0}, {1, 1, 1}};
  ASSERT_TRUE(shape.buildFromFaces(vertices, {{1, 2, 3}, {2, 4, 3}}, nullptr, 0));
  vemo_Material blue;
  blue.setDiffuseColor(0.0, 0.0, 1.0);
  blue.setShininess(20.0);
  shape.appendMaterial(vemo_Material());
  shape.appendMaterial(blue);
  shape.setFaceMaterialID(1, 1);
  const std::string path = tempPath("written.obj");
  ASSERT_TRUE(shape.saveOBJ(path)) << shape.getLastFailure();
  // The material library is written beside the OBJ under the same base name with an .mtl
  // extension.
  EXPECT_NE(readFile(tempPath("written.mtl")).find("newmtl mate1"), std::string::npos);

  vemo_IndexFaceSet back;
  ASSERT_TRUE(back.loadOBJ(path)) << back.getLastFailure();
  ASSERT_EQ(back.getVertexCount(), 4);
  ASSERT_EQ(back.getFaceCount(), 2);
  for (int v = 0; v < 4; ++v) EXPECT_EQ(back.getVertexPosition(v), shape.getVertexPosition(v)) << v;
  for (int f = 0; f < 2; ++f) {
    EXPECT_EQ(back.getFaceVertices(f), shape.getFaceVertices(f));
    EXPECT_EQ(back.getFaceMaterialID(f), shape.getFaceMaterialID(f));
  }
  ASSERT_EQ(back.getPaletteSize(), 2);
  EXPECT_FLOAT_EQ(back.getPaletteMaterial(1)->getDiffuseColor()->col[2], 1.0f);
  EXPECT_FLOAT_EQ(back.getPaletteMaterial(1)->getShininess(), 20.0f);
}

TEST(OBJWriter, ASolidKeepsItsPolygonsAndAFaceSetGetsTheirTriangles) {
  vemo_Solid solid;
  const std::vector<vemo_Vector> v = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}};
  ASSERT_TRUE(solid.buildFromFaces(v, {{1, 2, 3, 4, 5}}, nullptr, 1));
  const std::string path = tempPath("pentagon.obj");
  ASSERT_TRUE(solid.saveOBJ(path)) << solid.getLastFailure();
  // The solid's pentagon is written as a single face line. No normal, texture or mtllib lines
  // appear because the solid has none to write.
  EXPECT_EQ(readFile(path), "# written by vemo\nv 0 0 0\nv 2 0 0\nv 3 1 0\nv 1 3 0\nv -1 1 0\nf 1 2 3 4 5\n");

  vemo_Solid back;
  ASSERT_TRUE(back.loadOBJ(path)) << back.getLastFailure();
  EXPECT_EQ(back.countVertices(), 5);
  ASSERT_EQ(back.getLoopList().size(), 1u);
  vemo_IndexFaceSet triangles;
  ASSERT_TRUE(triangles.loadOBJ(path)) << triangles.getLastFailure();
  // Reading the same file into a face set splits the pentagon into 5 − 2 = 3 triangles.
  EXPECT_EQ(triangles.getFaceCount(), 3);
}

TEST(OBJWriter, AnUnwritableLibraryFailsTheSaveWithItsName) {
  vemo_IndexFaceSet shape;
  ASSERT_TRUE(shape.buildFromFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}, nullptr, 0));
  shape.appendMaterial(vemo_Material());
  const std::string path = tempPath("no-folder/x.obj");
  EXPECT_FALSE(shape.saveOBJ(path));
  // The OBJ path comes first, followed by the library path that could not be opened and the
  // system's error text. The library is opened in the missing folder because it is named after the
  // OBJ.
  EXPECT_EQ(shape.getLastFailure(),
            path + ": cannot open " + tempPath("no-folder/x.mtl") + " for writing: No such file or directory");
}

namespace {
// Uses EXPECT rather than ASSERT because gtest's fatal assertions can only be used in functions
// returning void.
std::string writtenOBJ(const std::string& name, const std::string& text) {
  const std::string path = tempPath(name);
  EXPECT_TRUE(writeFile(path, text));
  return path;
}

void expectNear(const vemo_Vector& a, const vemo_Vector& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-6) << what;
  EXPECT_NEAR(a.y, b.y, 1e-6) << what;
  EXPECT_NEAR(a.z, b.z, 1e-6) << what;
}

// A square of two triangles whose file normals lean away from the plane's,
// so kept normals cannot be mistaken for computed ones. Vertex 1 is named
// with two different normals, vertex 3 with none.
const char* const LEANING_SQUARE =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vn 0 0.6 0.8\nvn 0.6 0 0.8\nvn 0 0 2\n"
    "f 1//1 2//2 3\nf 1//3 3 4//2\n";
}  // namespace

// Normal 3 is (0, 0, 2), yet the expected sum for vertex 1 adds (0, 0, 1). So each corner normal
// is normalised before summing: (0, 0.6, 1.8) divided by √3.6 ≈ 1.897.
TEST(OBJNormals, TheFilesNormalsBecomeVertexNormalsAndCornersThatDisagreeAreAveraged) {
  const std::string path = writtenOBJ("leaning.obj", LEANING_SQUARE);
  vemo_IndexFaceSet shape;
  ASSERT_TRUE(shape.loadOBJ(path)) << shape.getLastFailure();
  const vemo_Vector first = vemo_Vector(0, 0.6, 0.8) + vemo_Vector(0, 0, 1);
  expectNear(shape.getVertexNormal(0), first * (1.0 / first.length()), "two normals, their normalised sum");
  expectNear(shape.getVertexNormal(1), vemo_Vector(0.6, 0, 0.8), "vertex 2");
  // Vertex 3 has no normal in the file, so it gets a computed one: the square's plane normal (0,
  // 0, 1).
  expectNear(shape.getVertexNormal(2), vemo_Vector(0, 0, 1), "vertex 3 has none in the file: computed");
  expectNear(shape.getVertexNormal(3), vemo_Vector(0.6, 0, 0.8), "vertex 4");

  vemo_Solid solid;
  ASSERT_TRUE(solid.loadOBJ(path)) << solid.getLastFailure();
  // The solid's vertices are looked up by their 1-based file number, while the face set's are
  // 0-based. So solid vertex 2 is face set vertex 1.
  ASSERT_NE(solid.getVertex(2).getNorm(), nullptr);
  expectNear(*solid.getVertex(2).getNorm(), vemo_Vector(0.6, 0, 0.8), "solid vertex 2");
  EXPECT_EQ(solid.getVertex(3).getNorm(), nullptr) << "the file names no normal for vertex 3";
}

TEST(OBJNormals, SaveOBJWritesTheNormalsTheShapeDrawsWith) {
  vemo_IndexFaceSet shape;
  ASSERT_TRUE(shape.loadOBJ(writtenOBJ("leaning-in.obj", LEANING_SQUARE))) << shape.getLastFailure();
  const std::string path = tempPath("leaning-out.obj");
  ASSERT_TRUE(shape.saveOBJ(path)) << shape.getLastFailure();
  const std::string text = readFile(path);
  // The writer gives each vertex exactly one normal, numbered like the vertex. That includes the
  // normal computed for vertex 3 and the averaged one for vertex 1.
  EXPECT_NE(text.find("f 1//1 2//2 3//3\nf 1//1 3//3 4//4\n"), std::string::npos) << text;
  vemo_IndexFaceSet back;
  ASSERT_TRUE(back.loadOBJ(path)) << back.getLastFailure();
  for (int v = 0; v < 4; ++v) expectNear(back.getVertexNormal(v), shape.getVertexNormal(v), "vertex " + std::to_string(v));

  vemo_Solid solid;
  ASSERT_TRUE(solid.loadOBJ(writtenOBJ("leaning-solid.obj", LEANING_SQUARE))) << solid.getLastFailure();
  const std::string solidPath = tempPath("leaning-solid-out.obj");
  ASSERT_TRUE(solid.saveOBJ(solidPath)) << solid.getLastFailure();
  const std::string solidText = readFile(solidPath);
  size_t normals = 0;
  // Each vn line follows a newline because the solid's file opens with a comment line. Searching
  // again from at + 1 moves past the match just counted.
  for (size_t at = solidText.find("\nvn "); at != std::string::npos; at = solidText.find("\nvn ", at + 1)) ++normals;
  EXPECT_EQ(normals, 3u) << "vertex 3 has none to write: " << solidText;
  vemo_Solid solidBack;
  ASSERT_TRUE(solidBack.loadOBJ(solidPath)) << solidBack.getLastFailure();
  for (int32_t id : {1, 2, 4}) {
    ASSERT_NE(solidBack.getVertex(id).getNorm(), nullptr) << id;
    expectNear(*solidBack.getVertex(id).getNorm(), *solid.getVertex(id).getNorm(), "solid vertex " + std::to_string(id));
  }
  EXPECT_EQ(solidBack.getVertex(3).getNorm(), nullptr);
}

namespace {
// Vertex 7 is used by no face. "g body" comes after "o second", so its faces still belong to
// object second. "g wheel spare" puts one face in two groups, and object "empty" has no faces.
const char* const TWO_PARTS =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 5 5 5\nv 6 5 5\nv 5 6 5\nv 9 9 9\n"
    "o first\nf 1 2 3\n"
    "o second\ng wheel spare\nf 4 5 6\n"
    "g body\nf 1 2 3\nf 3 2 1\n"
    "o empty\n";
}  // namespace

TEST(OBJObjects, AnObjectOrGroupCanBePickedAndItsUnusedVerticesAreDropped) {
  const std::string path = writtenOBJ("parts.obj", TWO_PARTS);
  struct Pick {
    const char* name;
    int faces;
    std::vector<vemo_Vector> vertices;
  };
  // A picked part's vertices are renumbered in order of first use. For "second", vertices 4 to 6
  // come before 1 to 3, and unused vertex 7 is dropped.
  const std::vector<Pick> picks = {
      {"first", 1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
      {"spare", 1, {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}},
      {"second", 3, {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
      {"body", 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
  };
  for (const Pick& pick : picks) {
    vemo_IndexFaceSet shape;
    ASSERT_TRUE(shape.loadOBJ(path, true, pick.name)) << shape.getLastFailure();
    EXPECT_EQ(shape.getFaceCount(), pick.faces) << pick.name;
    ASSERT_EQ(shape.getVertexCount(), int(pick.vertices.size())) << pick.name;
    for (size_t v = 0; v < pick.vertices.size(); ++v)
      EXPECT_EQ(shape.getVertexPosition(int(v)), pick.vertices[v]) << pick.name << " vertex " << v;
  }
  vemo_IndexFaceSet all;
  ASSERT_TRUE(all.loadOBJ(path));
  EXPECT_EQ(all.getFaceCount(), 4);
  // Without a pick, the unused seventh vertex is kept and all four faces are read.
  EXPECT_EQ(all.getVertexCount(), 7) << "every vertex stays when no object is picked";
}

TEST(OBJObjects, AMissingOrEmptyObjectIsRefusedAndTheFilesNamesAreListed) {
  const std::string path = writtenOBJ("parts-missing.obj", TWO_PARTS);
  vemo_IndexFaceSet shape;
  ASSERT_TRUE(shape.loadOBJ(path, true, "first"));
  EXPECT_FALSE(shape.loadOBJ(path, true, "wing"));
  // Every object and group name is listed once, in file order, including "wheel", which shares its
  // line with "spare".
  EXPECT_EQ(shape.getLastFailure(), path + ": no object or group \"wing\" (the file has \"first\", \"second\", "
                                           "\"wheel\", \"spare\", \"body\", \"empty\")");
  EXPECT_EQ(shape.getFaceCount(), 1) << "a refused read leaves the shape";
  EXPECT_FALSE(shape.loadOBJ(path, true, "empty"));
  EXPECT_EQ(shape.getLastFailure(), path + ": object or group \"empty\" has no faces");
  const std::string unnamed = writtenOBJ("unnamed.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  EXPECT_FALSE(shape.loadOBJ(unnamed, true, "x"));
  // A file with no o or g lines reports that it names none, instead of giving an empty list.
  EXPECT_EQ(shape.getLastFailure(), unnamed + ": no object or group \"x\" (the file names none)");
}
