// The MQO reader on small documents written here from the format; no other
// program on this machine reads MQO, so there is no outside oracle.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FaceCollector.h"
#include "engine/file/MQOParser.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/solid/Solid.h"
#include "support/FileText.h"

namespace {
const char* const HEADER = "Metasequoia Document\nFormat Text Ver 1.0\n\n";

std::string temp(const char* name) { return tempPath(name); }

// Binary mode writes the text's line ends unchanged, so "\r\n" headers reach the reader as given.
std::string writeTemp(const char* name, const std::string& text) {
  const std::string path = temp(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A document of one object with the given vertex and face lines.
std::string document(const std::string& object, const std::vector<std::string>& vertexLines,
                     const std::vector<std::string>& faceLines, const std::string& materials = "") {
  std::string text = HEADER + materials + "Object \"" + object + "\" {\n\tdepth 0\n";
  // The declared counts come from the list sizes, so they agree unless a test edits the text
  // afterwards.
  text += "\tvertex " + std::to_string(vertexLines.size()) + " {\n";
  for (const std::string& line : vertexLines) text += "\t\t" + line + "\n";
  text += "\t}\n\tface " + std::to_string(faceLines.size()) + " {\n";
  for (const std::string& line : faceLines) text += "\t\t" + line + "\n";
  return text + "\t}\n}\nEof\n";
}

// Four corners of a unit square, numbered 0 to 3 in the document.
const std::vector<std::string> SQUARE = {"0 0 0", "1 0 0", "1 1 0", "0 1 0"};

// The eight corners of a unit cube and its six faces, each face with a strip
// of the texture of its own, apart from the others, so every corner of the cube meets three
// different coordinates.
std::string texturedCube() {
  // Vertices 0 to 3 lie on z = 0 and 4 to 7 on z = 1.
  const std::vector<std::string> v = {"0 0 0", "1 0 0", "1 1 0", "0 1 0", "0 0 1", "1 0 1", "1 1 1", "0 1 1"};
  const char* corners[] = {"0 3 2 1", "4 5 6 7", "0 1 5 4", "1 2 6 5", "2 3 7 6", "3 0 4 7"};
  std::vector<std::string> f;
  for (int k = 0; k < 6; ++k) {
    // Face k takes u from k/6 to (k+0.5)/6, so strips never touch: face 0 spans 0 to about 0.0833
    // and face 1 starts at about 0.1667.
    const std::string u0 = std::to_string(k / 6.0), u1 = std::to_string((k + 0.5) / 6.0);
    f.push_back(std::string("4 V(") + corners[k] + ") M(0) UV(" + u0 + " 0 " + u1 + " 0 " + u1 + " 1 " + u0 + " 1)");
  }
  return document("cube", v, f);
}

// Holds the result, the target and the parser's failure text after a read from memory.
struct Read {
  bool ok;
  FaceCollector target;
  std::string failure;
};

// Filter -1 keeps every face in the tests below; the last argument 1 reaches the target as
// buildFlag.
void readData(const std::string& text, Read& r, int filter = -1, const std::string& object = "obj1") {
  vemo_MQOParser parser;
  parser.setTarget(&r.target);
  r.ok = parser.readMQOData(text.c_str(), object, filter, 1);
  r.failure = parser.getFailure();
}
}  // namespace

TEST(MQOReaderTest, OnlyVersionOneZeroFilesAreRecognised) {
  struct Case {
    const char* header;
    bool fileRead;
  };
  // The header's words may be split by one line break or preceded by a blank line; two line breaks
  // inside it, another version, or the compressed format are refused.
  const Case cases[] = {
      {"Metasequoia Document\nFormat Text Ver 1.0\n", true},
      {"Metasequoia Document\r\nFormat Text Ver 1.0\r\n", true},
      {"Metasequoia Document\nFormat Text Ver 1.1\n", false},
      {"Metasequoia Document\nFormat Compress Ver 1.0\n", false},
      {"Metasequoia Document Format Text Ver 1.0\n", true},
      {"Metasequoia\nDocument Format Text Ver 1.0\n", true},
      {"\nMetasequoia Document Format Text Ver 1.0\n", true},
      {"Metasequoia\n\nDocument Format Text Ver 1.0\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const std::string text =
        std::string(c.header) + "Object \"obj1\" {\nvertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 1 {\n3 V(0 1 2)\n}\n}\n";
    const std::string path = writeTemp("version.mqo", text);
    FaceCollector fromFile, fromData;
    vemo_MQOParser fileParser, dataParser;
    fileParser.setTarget(&fromFile);
    dataParser.setTarget(&fromData);
    // The file is built only when its header is recognised, so builds is 1 or 0.
    EXPECT_EQ(fileParser.readMQOFile(path, "obj1", -1, 1), c.fileRead);
    EXPECT_EQ(fromFile.builds, c.fileRead ? 1 : 0);
    if (!c.fileRead) {
      EXPECT_EQ(fileParser.getFailure(), "not a \"Metasequoia Document Format Text Ver 1.0\" file");
    }
    // The text in memory is not recognised, only read.
    EXPECT_TRUE(dataParser.readMQOData(text.c_str(), "obj1", -1, 1));
    EXPECT_EQ(fromData.faces.size(), 1u);
    std::remove(path.c_str());
  }
}

// Each face's corners come out reversed and counted from 1: V(a b c) becomes {c+1, b+1, a+1}, and
// V(a b c d) becomes (c, b, a) and (c, a, d) after that conversion.
TEST(MQOReaderTest, FacesTurnAroundAndQuadsSplitIntoTwoTriangles) {
  struct Case {
    const char* face;
    std::vector<std::vector<int>> faces;
    std::vector<int> materials;
    size_t vertices;
  };
  // A vertex that no face uses is dropped: a triangle keeps three of four.
  const Case cases[] = {
      {"3 V(0 1 2) M(2)", {{3, 2, 1}}, {2}, 3},
      {"3 V(0 1 2)", {{3, 2, 1}}, {-1}, 3},
      {"3 V(1 2 3) M(0)", {{3, 2, 1}}, {0}, 3},
      {"4 V(0 1 2 3) M(1)", {{3, 2, 1}, {3, 1, 4}}, {1, 1}, 4},
      {"4 V(3 2 1 0) M(0) COL(4294967295) UID(7)", {{2, 3, 4}, {2, 4, 1}}, {0, 0}, 4},
      {"4 V(0,1,2,3) M(1)", {{3, 2, 1}, {3, 1, 4}}, {1, 1}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face);
    Read r;
    readData(document("obj1", SQUARE, {c.face}), r);
    ASSERT_TRUE(r.ok) << r.failure;
    EXPECT_EQ(r.target.faces, c.faces);
    EXPECT_EQ(r.target.materialIDs, c.materials);
    EXPECT_EQ(r.target.vertices.size(), c.vertices);
    // The read always passes 1 from readData through to the target.
    EXPECT_EQ(r.target.buildFlag, 1);
  }
}

// MQO counts v from the top of the picture, texture coordinates from the bottom.
TEST(MQOReaderTest, TextureCoordinatesCountUpFromTheBottom) {
  vemo_MQOParser parser;
  FaceCollector target;
  parser.setTarget(&target);
  const std::string text = document("obj1", SQUARE, {"3 V(0 1 2) UV(0 0.25 1 0.25 0 1)"});
  ASSERT_TRUE(parser.readMQOData(text.c_str(), "obj1", -1, 1)) << parser.getFailure();
  ASSERT_EQ(target.faces, (std::vector<std::vector<int>>{{3, 2, 1}}));
  ASSERT_EQ(parser.getFaceCount(), 1u);
  ASSERT_TRUE(parser.faceHasCoords(0));
  // t = 1 - v: corner 2 has v = 1, so t = 0; corners 1 and 0 have v = 0.25, so t = 0.75.
  const float expected[3][2] = {{0, 0}, {1, 0.75f}, {0, 0.75f}};  // corners 2, 1, 0
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(parser.getCornerCoords()[k].s, expected[k][0]) << "corner " << k;
    EXPECT_FLOAT_EQ(parser.getCornerCoords()[k].t, expected[k][1]) << "corner " << k;
  }
}

// Only faces whose material equals the filter are kept, and vertices no kept face uses are
// removed.
TEST(MQOReaderTest, MaterialFilterDropsFacesAndTheVerticesOnlyTheyUse) {
  const std::vector<std::string> v = {"0 0 0", "1 0 0", "1 1 0", "0 1 0", "5 5 5"};
  const std::string text = document("obj1", v, {"3 V(0 1 2) M(0)", "3 V(2 3 4) M(1)", "3 V(0 2 3) M(0)"});
  struct Case {
    int filter;
    size_t vertices;
    std::vector<std::vector<int>> faces;
  };
  // Filter 0 keeps faces 1 and 3, which use vertices 0 to 3, so 4 remain. Filter 7 matches
  // nothing, and the read still succeeds with no faces.
  const Case cases[] = {
      {-1, 5, {{3, 2, 1}, {5, 4, 3}, {4, 3, 1}}},
      {0, 4, {{3, 2, 1}, {4, 3, 1}}},
      {1, 3, {{3, 2, 1}}},
      {7, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    Read r;
    readData(text, r, c.filter);
    ASSERT_TRUE(r.ok) << r.failure;
    EXPECT_EQ(r.target.vertices.size(), c.vertices);
    EXPECT_EQ(r.target.faces, c.faces);
  }
  Read r;
  readData(text, r, 1);
  // Vertices 2, 3, 4 of the file remain and are numbered 1, 2, 3.
  EXPECT_DOUBLE_EQ(r.target.vertices[0].x, 1.0);
  EXPECT_DOUBLE_EQ(r.target.vertices[2].z, 5.0);
}

// The object name must match exactly: a prefix, another case or the empty name finds nothing.
TEST(MQOReaderTest, ObjectIsFoundByItsWholeName) {
  std::string text = document("other", {"9 9 9", "8 8 8", "7 7 7"}, {"3 V(0 1 2)"});
  text += "Object \"obj1\" {\nvertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 1 {\n3 V(0 1 2)\n}\n}\n";
  struct Case {
    const char* name;
    double thirdX;
    size_t vertices;
  };
  // thirdX is the x of the object's third vertex: 7 in "other", 0 in "obj1".
  const Case cases[] = {{"obj1", 0.0, 3}, {"other", 7.0, 3}, {"obj", 0.0, 0}, {"OBJ1", 0.0, 0}, {"", 0.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Read r;
    readData(text, r, -1, c.name);
    ASSERT_TRUE(r.ok) << r.failure;
    // A name not in the document still builds: a shape without vertices.
    EXPECT_EQ(r.target.builds, 1);
    ASSERT_EQ(r.target.vertices.size(), c.vertices);
    if (c.vertices) {
      EXPECT_DOUBLE_EQ(r.target.vertices[2].x, c.thirdX);
    }
  }
}

TEST(MQOReaderTest, DamagedDocumentsFailAndLeaveTheTargetAlone) {
  struct Case {
    const char* what;
    std::string text;
    std::string failure;
  };
  const std::vector<std::string> seven = {"0 0 0", "1 0 0", "1 1 0", "0 1 0", "0 0 1", "1 0 1", "1 1 1"};
  std::string eightDeclared = document("obj1", seven, {"3 V(0 1 2)"});
  eightDeclared.replace(eightDeclared.find("vertex 7"), 8, "vertex 8");
  std::string negativeFaces = document("obj1", SQUARE, {"3 V(0 1 2)"});
  negativeFaces.replace(negativeFaces.find("face 1"), 6, "face -1");
  // Never closed, the vertex chunk takes the face line for a fourth vertex
  // of the five it declares.
  const std::string cut = std::string(HEADER) + "Object \"obj1\" {\nvertex 5 {\n0 0 0\n1 0 0\n0 1 0\n";
  std::string deep = HEADER;
  for (int i = 0; i < 300; ++i) deep += "a {\n";
  // Failures found while parsing give a line number; a vertex index out of range is found
  // afterwards and gives none.
  const Case cases[] = {
      {"seven of eight vertices", eightDeclared,
       "line 14: vertex chunk holds another number of vertices than it declares"},
      {"negative face count", negativeFaces, "line 12: negative face count"},
      {"five corners", document("obj1", SQUARE, {"5 V(0 1 2 3 0)"}),
       "line 13: a face has other than 3 or 4 vertices"},
      {"no corner count", document("obj1", SQUARE, {"V(0 1 2)"}), "line 13: a face has other than 3 or 4 vertices"},
      {"too few numbers in V", document("obj1", SQUARE, {"4 V(0 1 2)"}), "line 13: bad V(...) of a face"},
      {"V without bracket", document("obj1", SQUARE, {"3 V 0 1 2"}), "line 13: bad V(...) of a face"},
      {"V unclosed", document("obj1", SQUARE, {"3 V(0 1 2"}), "line 13: bad V(...) of a face"},
      {"letters in M", document("obj1", SQUARE, {"3 V(0 1 2) M(x)"}), "line 13: bad M(...) of a face"},
      {"short UV", document("obj1", SQUARE, {"3 V(0 1 2) UV(0 0 1 0 1)"}), "line 13: bad UV(...) of a face"},
      {"no V", document("obj1", SQUARE, {"3 M(0)"}), "line 13: a face without V(...)"},
      {"vertex beyond the chunk", document("obj1", SQUARE, {"3 V(0 1 4)"}),
       "a face names vertex 4, which is not there"},
      {"faces but no vertex chunk",
       std::string(HEADER) + "Object \"obj1\" {\nface 1 {\n3 V(0 1 2)\n}\n}\n",
       "a face names vertex 2, which is not there"},
      {"vertex chunk cut off", cut + "face 1 {\n3 V(0 1 4)\n}\n",
       "a face names vertex 4, which is not there"},
      {"bad material value", document("obj1", SQUARE, {"3 V(0 1 2)"}, "Material 1 {\n\"m\" col(1 0 0 1) dif(0.5x)\n}\n"),
       "line 5: bad dif(...) of a material"},
      {"material bracket missing", document("obj1", SQUARE, {"3 V(0 1 2)"}, "Material 1 {\n\"m\" power(5\n}\n"),
       "line 5: bad power(...) of a material"},
      {"deep nesting", deep, "line 260: chunks nested too deeply"},
  };
  // Every failing document must leave the target with no build and no clear.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read r;
    readData(c.text, r);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, c.failure);
    EXPECT_EQ(r.target.builds, 0);
    EXPECT_EQ(r.target.clears, 0);
  }
}

// A failed load leaves the face set's vertices and palette as they were.
TEST(MQOReaderTest, FailedReadKeepsTheFaceSetAndItsPalette) {
  vemo_IndexFaceSet set;
  set.buildBlock(1, 1, 1);
  set.appendMaterial(vemo_Material());
  const std::string text = document("obj1", SQUARE, {"3 V(0 1 9)"}, "Material 1 {\n\"m\" col(1 0 0 1)\n}\n");
  // Vertex 9 is not among the document's four, so the load fails after parsing.
  EXPECT_FALSE(set.loadMQOData(text.c_str(), text.size(), "obj1", -1, 1, 1, 1));
  EXPECT_EQ(set.getVertexCount(), 8);
  EXPECT_EQ(set.getPaletteSize(), 1);
}

// Each colour factor scales col's RGB, and col's fourth value gives alpha; the quoted tex name may
// hold brackets.
TEST(MQOReaderTest, MaterialLinesScaleTheColourByEachFactor) {
  const std::string materials =
      "Material 3 {\n"
      "\t\"red\" col(1 0 0 1) dif(0.5)\n"
      "\t\"full\" shader(3) col(1.000 0.500 0.250 0.800) dif(0.800) amb(0.600) emi(0.100) spc(0.200) power(5.00) "
      "tex(\"a (1).png\")\n"
      "\t\"plain\"\n"
      "}\n";
  vemo_MQOParser parser;
  FaceCollector target;
  parser.setTarget(&target);
  const std::string text = document("obj1", SQUARE, {"3 V(0 1 2) M(1)"}, materials);
  ASSERT_TRUE(parser.readMQOData(text.c_str(), "obj1", -1, 1)) << parser.getFailure();
  const std::vector<vemo_Material>& m = parser.getMaterials();
  ASSERT_EQ(m.size(), 3u);
  const auto expectColor = [](const vemo_Color* c, float r, float g, float b) {
    EXPECT_NEAR(c->col[0], r, 1e-6);
    EXPECT_NEAR(c->col[1], g, 1e-6);
    EXPECT_NEAR(c->col[2], b, 1e-6);
  };
  expectColor(m[0].getDiffuseColor(), 0.5f, 0, 0);
  expectColor(m[0].getAmbientColor(), 0, 0, 0);
  expectColor(m[0].getEmissionColor(), 0, 0, 0);
  expectColor(m[0].getSpecularColor(), 0, 0, 0);
  EXPECT_FLOAT_EQ(m[0].getShininess(), 0.0f);
  EXPECT_FLOAT_EQ(m[0].getAlpha(), 1.0f);

  // col (1, 0.5, 0.25) times dif 0.8 gives (0.8, 0.4, 0.2); times amb 0.6 gives (0.6, 0.3, 0.15).
  expectColor(m[1].getDiffuseColor(), 0.8f, 0.4f, 0.2f);
  expectColor(m[1].getAmbientColor(), 0.6f, 0.3f, 0.15f);
  expectColor(m[1].getEmissionColor(), 0.1f, 0.05f, 0.025f);
  expectColor(m[1].getSpecularColor(), 0.2f, 0.1f, 0.05f);
  EXPECT_FLOAT_EQ(m[1].getShininess(), 5.0f);
  EXPECT_FLOAT_EQ(m[1].getAlpha(), 0.8f);

  // Without keys: grey 0.2 scaled by factors of 0.
  expectColor(m[2].getDiffuseColor(), 0, 0, 0);
  EXPECT_FLOAT_EQ(m[2].getAlpha(), 1.0f);
}

// The document's palette replaces the shape's, and the last flag chooses how materials apply.
TEST(MQOReaderTest, ShapeGetsThePaletteAndTheMaterialMode) {
  const std::string text = document("obj1", SQUARE, {"4 V(0 1 2 3) M(1)"},
                                    "Material 2 {\n\"a\" col(1 1 1 1) dif(1)\n\"b\" col(0 1 0 1) dif(0.5)\n}\n");
  for (int flag : {0, 1}) {
    vemo_IndexFaceSet set;
    set.appendMaterial(vemo_Material());
    set.appendMaterial(vemo_Material());
    set.appendMaterial(vemo_Material());
    ASSERT_TRUE(set.loadMQOData(text.c_str(), text.size(), "obj1", -1, 1, 1, flag));
    // Three materials added beforehand give way to the document's two.
    EXPECT_EQ(set.getPaletteSize(), 2);
    EXPECT_EQ(set.getMaterialMode(), flag ? SHAPE_MATERIAL_ELEMENTS : SHAPE_MATERIAL_WHOLE);
    EXPECT_FLOAT_EQ(set.getPaletteMaterial(1)->getDiffuseColor()->col[1], 0.5f);
    EXPECT_EQ(set.getFaceCount(), 2);
    EXPECT_EQ(set.getFaceMaterialID(1), 1);
    EXPECT_TRUE(set.isFaceMaterialUsed());
  }
  // A document without materials keeps mode 1 even with the flag.
  const std::string bare = document("obj1", SQUARE, {"3 V(0 1 2)"});
  vemo_IndexFaceSet set;
  ASSERT_TRUE(set.loadMQOData(bare.c_str(), bare.size(), "obj1", -1, 1, 1, 1));
  EXPECT_EQ(set.getMaterialMode(), SHAPE_MATERIAL_WHOLE);
  EXPECT_EQ(set.getPaletteSize(), 0);
}

TEST(MQOReaderTest, SeamsSplitIntoOneVertexPerCoordinate) {
  // Split: each of the 8 corners meets three coordinates, giving 24 vertices. Unsplit: the 8 stay.
  // Six quads give 12 triangles either way.
  for (int split : {1, 0}) {
    SCOPED_TRACE(split);
    vemo_MQOParser parser;
    FaceCollector target;
    parser.setTarget(&target);
    parser.setSplitSeams(static_cast<uint8_t>(split));
    ASSERT_TRUE(parser.readMQOData(texturedCube().c_str(), "cube", -1, 1)) << parser.getFailure();
    EXPECT_EQ(target.vertices.size(), split ? 24u : 8u);
    EXPECT_EQ(target.faces.size(), 12u);
    // Every corner of a face keeps its position.
    for (size_t f = 0; f < target.faces.size(); ++f)
      for (int n : target.faces[f]) ASSERT_TRUE(n >= 1 && n <= static_cast<int>(target.vertices.size()));
    // Each vertex is met with one coordinate only once split.
    if (!split) continue;
    // getCornerCoords holds three coordinates per triangle, in face order, so corner k of face f
    // is at 3f + k.
    std::vector<std::vector<vemo_TexCoord>> seen(target.vertices.size());
    for (size_t f = 0; f < target.faces.size(); ++f)
      for (size_t k = 0; k < 3; ++k) seen[size_t(target.faces[f][k] - 1)].push_back(parser.getCornerCoords()[3 * f + k]);
    for (const std::vector<vemo_TexCoord>& coords : seen)
      for (const vemo_TexCoord& c : coords) {
        EXPECT_EQ(c.s, coords[0].s);
        EXPECT_EQ(c.t, coords[0].t);
      }
  }
}

TEST(MQOReaderTest, SeamCopiesAreAppendedInTheOrderTheirCornersAreMet) {
  // Vertex 0 is met with (0, 0), then (1, 0), then (0, 0) again, then (1, 0).
  const std::string text = document("obj1", {"0 0 0", "1 0 0", "0 1 0", "1 1 0"},
                                    {"3 V(0 1 2) UV(0 1 0 1 0 1)", "3 V(0 2 3) UV(1 1 0 0 1 1)",
                                     "3 V(0 3 1) UV(1 1 0 1 0 1)"});
  vemo_MQOParser parser;
  FaceCollector target;
  parser.setTarget(&target);
  ASSERT_TRUE(parser.readMQOData(text.c_str(), "obj1", -1, 1)) << parser.getFailure();
  // Stored corners are c b a: face 1 meets 3 (0,0) 2 (0,0) 1 (0,0);
  // face 2 meets 4 (1,0) 3 (0,1) 1 (1,0): 3 and 1 get copies 5 and 6;
  // face 3 meets 2 (0,0) 4 (0,0) 1 (1,0): 4 gets copy 7, 1 reuses 6.
  EXPECT_EQ(target.faces, (std::vector<std::vector<int>>{{3, 2, 1}, {4, 5, 6}, {2, 7, 6}}));
  // Four document vertices plus copies 5, 6 and 7.
  ASSERT_EQ(target.vertices.size(), 7u);
  // Copy 5 is of vertex 3, the document's (0, 1, 0); copy 6 of vertex 1 at the origin; copy 7 of
  // vertex 4 at (1, 1, 0).
  EXPECT_DOUBLE_EQ(target.vertices[4].y, 1.0);
  EXPECT_DOUBLE_EQ(target.vertices[5].x, 0.0);
  EXPECT_DOUBLE_EQ(target.vertices[6].x, 1.0);
}

TEST(MQOReaderTest, LineEndsBlankLinesAndTheEndOfTheText) {
  struct Case {
    const char* what;
    std::string text;
  };
  // The body has a blank line and a line of only spaces and a tab, and no line end after the last
  // brace.
  const std::string body = "Object \"obj1\" {\nvertex 3 {\n0 0 0\n\n1 0 0\n  \t\n0 1 0\n}\nface 1 {\n\n3 V(0 1 2)\n}\n}";
  std::string cr = body, crlf;
  for (char& ch : cr)
    if (ch == '\n') ch = '\r';
  for (char ch : body) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  const Case cases[] = {{"line feeds, no final line end", body},
                        {"carriage returns", cr},
                        {"both", crlf},
                        {"without the closing braces", body.substr(0, body.size() - 4)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read r;
    readData(c.text, r);
    ASSERT_TRUE(r.ok) << r.failure;
    EXPECT_EQ(r.target.faces, (std::vector<std::vector<int>>{{3, 2, 1}}));
    EXPECT_EQ(r.target.vertices.size(), 3u);
  }
  // The text ends at its NUL: the face after it is not read.
  std::string withNul = document("obj1", SQUARE, {"3 V(0 1 2)"});
  // The length 26 is given because the literal holds a NUL; the face before it is read, the quad
  // after it is not.
  withNul.insert(withNul.find("\t}\n}\nEof"), std::string("3 V(1 2 3)\n\0 4 V(0 1 2 3)\n", 26));
  vemo_MQOParser parser;
  FaceCollector target;
  parser.setTarget(&target);
  ASSERT_TRUE(parser.readMQOData(withNul.data(), withNul.size(), "obj1", -1, 1)) << parser.getFailure();
  EXPECT_EQ(target.faces.size(), 2u);
}

// The root and the four chunks in document order; an argument is stored without its quotes.
TEST(MQOReaderTest, ChunksFormATreeWithTheirArguments) {
  vemo_MQOParser parser;
  FaceCollector target;
  parser.setTarget(&target);
  const std::string text = document("obj1", SQUARE, {"3 V(0 1 2)"}, "Material 1 {\n\"m\" col(1 0 0 1)\n}\n");
  ASSERT_TRUE(parser.readMQOData(text.c_str(), "obj1", -1, 1));
  const std::vector<vemo_TreeData*>& nodes = parser.getChunkTree().getNodeList();
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[0]->getName(), "_MQOParser_root");
  const char* names[] = {"Material", "Object", "vertex", "face"};
  const char* arguments[] = {"1", "obj1", "4", "1"};
  for (size_t i = 0; i < 4; ++i) {
    const auto* p = dynamic_cast<const _vemo_MQOPropertyList*>(nodes[i + 1]->getObject());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->name, names[i]);
    EXPECT_EQ(p->argument, arguments[i]);
  }
  // The vertex chunk, node 3, hangs under the Object chunk, node 2.
  EXPECT_EQ(nodes[3]->getParent(), nodes[2]);
}

// Without a target the read fails before touching the text; with one, a missing file or null data
// still fails.
TEST(MQOReaderTest, ReadersWithoutTargetOrFileFail) {
  vemo_MQOParser parser;
  EXPECT_FALSE(parser.readMQOData("x", "obj1", -1, 1));
  EXPECT_EQ(parser.getFailure(), "no target shape");
  FaceCollector target;
  parser.setTarget(&target);
  EXPECT_FALSE(parser.readMQOFile(temp("missing.mqo"), "obj1", -1, 1));
  EXPECT_EQ(parser.getFailure(), "cannot open " + temp("missing.mqo"));
  EXPECT_FALSE(parser.readMQOData(nullptr, 0, "obj1", -1, 1));
}

TEST(MQOReaderTest, SolidAndFaceSetLoadTheSameDocumentFromAFile) {
  const std::string path = writeTemp("cube.mqo", texturedCube());
  vemo_Solid solid;
  ASSERT_TRUE(solid.loadMQO(path, "cube", 1, 0, 0));
  // The same cube gives the solid 8 vertices but the face set 24, one per corner and strip, both
  // with 12 triangles.
  int loops = 0, vertices = 0;
  for (vemo_Loop l = solid.nextLoop(vemo_Loop()); l; l = solid.nextLoop(l)) ++loops;
  for (vemo_Vertex v = solid.nextVertex(vemo_Vertex()); v; v = solid.nextVertex(v)) ++vertices;
  EXPECT_EQ(loops, 12);
  EXPECT_EQ(vertices, 8);
  vemo_IndexFaceSet set;
  ASSERT_TRUE(set.loadMQO(path, "cube", 1, 1, 0));
  EXPECT_EQ(set.getVertexCount(), 24);
  EXPECT_EQ(set.getFaceCount(), 12);
  // The first face of the file, 0 3 2 1 on z = 0, runs clockwise seen from
  // +z, the document's front side; turned around it faces +z here too.
  EXPECT_NEAR(set.getFaceNormal(0).z, 1.0, 1e-6);
  std::remove(path.c_str());
}
