/*
 * Drives the STL, SMF, DXF and VRML readers on text held in memory or written to temporary files,
 * then checks what reaches the target shape. The checks cover vertex and face counts, merged
 * corners, corner lists, materials, and the exact failure text on refused input. Each reader gets
 * its target through setTarget before a read, and getFailure is read afterwards. Targets are an
 * index face set, a solid, or FaceCollector, which records the vertices, faces and material ids
 * handed to it and counts clears and builds. A last test feeds damaged text cut to several lengths
 * to every reader, only to see that none of them crashes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/file/DXFParser.h"
#include "engine/file/SMFParser.h"
#include "engine/file/STLParser.h"
#include "engine/file/VRMLParser.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/Material.h"
#include "engine/solid/Solid.h"
#include "tests/engine/file/FaceCollector.h"
#include "support/FileText.h"

namespace {
// Builds one ASCII STL facet around three corner texts; the normal is written as zeros and plays
// no part in the checks.
std::string facet(const char* a, const char* b, const char* c) {
  return std::string(" facet normal 0 0 0\n  outer loop\n   vertex ") + a + "\n   vertex " + b + "\n   vertex " + c +
         "\n  endloop\n endfacet\n";
}

// A closed unit cube of 12 outward triangles.
std::string cubeSTL() {
  // p holds the eight corners with the bottom face first. Each row of tri names one triangle by
  // corner index, two for each side of the cube, which gives 12 facets and 36 vertex lines.
  const char* p[8] = {"0 0 0", "1 0 0", "1 1 0", "0 1 0", "0 0 1", "1 0 1", "1 1 1", "0 1 1"};
  const int tri[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  std::string text = "solid cube\n";
  for (const auto& t : tri) text += facet(p[t[0]], p[t[1]], p[t[2]]);
  return text + "endsolid cube\n";
}

// The callers remove the file once they are done with it.
std::string writeTemp(const std::string& name, const std::string& text) {
  const std::string path = tempPath(name);
  writeFile(path, text);
  return path;
}

// Reads STL text from memory into target, where merge asks the reader to join equal corners. The
// reader's failure text is copied out only when failure is given.
bool readSTL(vemo_ParserData& target, const std::string& text, bool merge, std::string* failure = nullptr) {
  vemo_STLParser parser;
  parser.setTarget(&target);
  const bool ok = parser.readSTLData(text.data(), text.size(), merge);
  if (failure) *failure = parser.getFailure();
  return ok;
}
}  // namespace

// Without merging, each facet brings its own three corners (12 × 3 = 36). Merging keeps the 8 cube
// corners, numbered from 0 in the order they are first seen: tri[0] is {0,2,1}, yet face 0 reads
// 0,1,2. The solid's 18 edges are the cube's 12 plus one diagonal on each of its 6 sides.
TEST(ReaderTest, StlCubeGives36VerticesOr8Merged) {
  vemo_IndexFaceSet plain, merged;
  ASSERT_TRUE(readSTL(plain, cubeSTL(), false));
  ASSERT_TRUE(readSTL(merged, cubeSTL(), true));
  EXPECT_EQ(plain.getVertexCount(), 36);
  EXPECT_EQ(merged.getVertexCount(), 8);
  EXPECT_EQ(merged.getFaceCount(), 12);
  EXPECT_EQ(merged.getFaceVertices(0), (std::vector<int>{0, 1, 2}));
  vemo_Solid solid;
  ASSERT_TRUE(readSTL(solid, cubeSTL(), true));
  EXPECT_EQ(solid.countVertices(), 8);
  EXPECT_EQ(solid.countLoops(), 12);
  EXPECT_EQ(solid.countEdges(), 18);
}

TEST(ReaderTest, StlRefusalsSayWhatAndWhere) {
  struct Case {
    std::string text, failure;
  } cases[] = {
      {"facet\n", "line 1: first line holds no \"solid\""},
      {"", "line 0: first line holds no \"solid\""},
      {"solid x\n endloop\n", "line 2: endloop without outer loop"},
      {"solid x\nouter loop\nvertex 0 0 0\nouter loop\n", "line 4: outer loop inside an open loop"},
      {"solid x\nouter loop\nvertex 0 0 0\n", "line 3: loop still open at the end of the file"},
  };
  for (const Case& c : cases) {
    vemo_Solid solid;
    ASSERT_TRUE(readSTL(solid, cubeSTL(), true));
    std::string failure;
    EXPECT_FALSE(readSTL(solid, c.text, true, &failure)) << c.text;
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(solid.countVertices(), 0) << "the solid is cleared before the read";
  }
}

// Keywords in upper or mixed case pass, and a tab or a comma may separate the numbers. The text
// ends on ENDLOOP with no newline and no endsolid. Four vertex lines give one four-corner face,
// numbered from 1 in the collector. The target sees one clear, and the build flag passed is 0.
TEST(ReaderTest, StlAnyLetterCaseLastLineWithoutEndAndPolygons) {
  FaceCollector target;
  const std::string text =
      "SOLID up\nFACET NORMAL 0 0 1\nOUTER LOOP\nVERTEX 1 2 3\nVertex\t-4.5e1,5,6\nvertex 7 8 9\nvertex 1 1 1\nENDLOOP";
  ASSERT_TRUE(readSTL(target, text, false));
  ASSERT_EQ(target.faces.size(), 1u);
  EXPECT_EQ(target.faces[0], (std::vector<int>{1, 2, 3, 4}));
  EXPECT_DOUBLE_EQ(target.vertices[1].x, -45.0);
  EXPECT_DOUBLE_EQ(target.vertices[1].z, 6.0);
  EXPECT_EQ(target.clears, 1);
  EXPECT_EQ(target.buildFlag, 0);
}

// The missing file leaves the face set with what it held. The last read fails with "no target
// shape" although its file has already been removed, so the target is checked before the file is
// opened.
TEST(ReaderTest, LoadOperationsReadFiles) {
  const std::string path = writeTemp("cube.stl", cubeSTL());
  vemo_IndexFaceSet set;
  EXPECT_TRUE(set.loadSTL(path, true, 0.0));
  EXPECT_EQ(set.getVertexCount(), 8);
  vemo_Solid solid;
  EXPECT_TRUE(solid.loadSTL(path, true, 0.0));
  EXPECT_EQ(solid.countLoops(), 12);
  EXPECT_FALSE(set.loadSTL(path + ".missing", true, 0.0));
  EXPECT_EQ(set.getVertexCount(), 8) << "the face set keeps what it held";
  std::remove(path.c_str());
  vemo_STLParser parser;
  EXPECT_FALSE(parser.readSTLFile(path, false));
  EXPECT_EQ(parser.getFailure(), "no target shape");
}

// The reader sizes its lists from the first megabyte or so; files whose
// start says little or too much about the rest must still read whole.
TEST(ReaderTest, StlFilesOfUnevenDensityReadWhole) {
  // Facet i has the distinct first corner (i, 0.5, -i) and two corners shared by all facets, so
  // merging leaves 15000 + 2 positions.
  const int facets = 15000;
  std::string body;
  for (int i = 0; i < facets; ++i) {
    const std::string a = std::to_string(i) + " 0.5 " + std::to_string(-i);
    body += facet(a.c_str(), "1 0 0", "0 1 0");
  }
  // At least 2 MiB of lines holding "solid" and no other keyword, enough to place the facets well
  // away from the first megabyte.
  std::string padding;
  while (padding.size() < (size_t(2) << 20)) padding += " solid padding without any keyword\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"facets first, then a long tail", "solid s\n" + body + padding},
      {"a long head, then facets", "solid s\n" + padding + body},
      {"facets on both sides", "solid s\n" + body + padding + body},
  };
  for (const Case& c : cases) {
    const std::string path = writeTemp("uneven.stl", c.text);
    // Only the third text holds body twice, and its length beyond one body plus the padding is
    // what selects 2 × facets.
    const size_t expectFaces = c.text.size() > body.size() + padding.size() + 100 ? 2 * facets : facets;
    for (bool merge : {false, true}) {
      FaceCollector target;
      vemo_STLParser parser;
      parser.setTarget(&target);
      ASSERT_TRUE(parser.readSTLFile(path, merge)) << c.what;
      ASSERT_EQ(target.faces.size(), expectFaces) << c.what;
      // Merged, there are 15000 first corners plus "1 0 0" and "0 1 0"; unmerged, each face has
      // three corners of its own.
      ASSERT_EQ(target.vertices.size(), merge ? size_t(facets) + 2 : 3 * expectFaces) << c.what;
      const int last = static_cast<int>(expectFaces) - 1;
      // Merged, facet 0 numbers its corners 1, 2, 3, so the shared corners are 2 and 3 and facet
      // i's first corner is i + 3. For the last facet that is 14999 + 3 = facets + 2, including
      // when body repeats. Unmerged, face k counted from 0 uses 3k+1 to 3k+3.
      const std::vector<int> lastFace =
          merge ? std::vector<int>{facets + 2, 2, 3} : std::vector<int>{3 * last + 1, 3 * last + 2, 3 * last + 3};
      EXPECT_EQ(target.faces.back(), lastFace) << c.what;
      const vemo_Vector& p = target.vertices[static_cast<size_t>(lastFace[0] - 1)];
      EXPECT_EQ(p.x, facets - 1.0) << c.what;
      EXPECT_EQ(p.z, 1.0 - facets) << c.what;
    }
    std::remove(path.c_str());
  }
}

// The counts come from the "#$vertices" and "#$faces" lines. Leading blanks, a tab and a missing
// final newline are all accepted. Face indices here are written from 0 and come back from the set
// as written.
TEST(ReaderTest, SmfNumberedFromZeroIsReadFromOne) {
  const std::string text = "#$vertices 4\n#$faces 2\nv 0 0 0\nv 1 0 0\nv 1 1 0\n  v 0 1 0\nf 0 1 2\n\tf 0 2 3";
  vemo_IndexFaceSet set;
  vemo_SMFParser parser;
  parser.setTarget(&set);
  ASSERT_TRUE(parser.readSMFData(text.data(), text.size())) << parser.getFailure();
  EXPECT_EQ(set.getFaceVertices(1), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(set.getVertexCount(), 4);
}

// Unlike the STL texts, these failure texts name no line. The last case has a face index that goes
// past the three vertices, and the refusal is reported as coming from the shape.
TEST(ReaderTest, SmfRefusals) {
  struct Case {
    std::string text, failure;
  } cases[] = {
      {"v 0 0 0\nf 1 2 3\n", "no \"#$vertices\" and \"#$faces\" lines"},
      {"#$vertices 0\n#$faces 1\n", "vertex or face count missing or not positive"},
      {"#$vertices 3\n#$faces 1\nv 0 0 0\nv 1 0 0\nf 1 2 3\n", "fewer \"v\" lines than \"#$vertices\""},
      {"#$vertices 3\n#$faces 2\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "fewer face lines than \"#$faces\""},
      {"#$vertices 3\n#$faces 1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "the shape refused the faces"},
  };
  for (const Case& c : cases) {
    vemo_IndexFaceSet set;
    vemo_SMFParser parser;
    parser.setTarget(&set);
    EXPECT_FALSE(parser.readSMFData(c.text.data(), c.text.size())) << c.text;
    EXPECT_EQ(parser.getFailure(), c.failure);
  }
}

namespace {
// Writes one 3DFACE entity on the layer "layer" as pairs of lines, a group code followed by its
// value. The x, y and z of corner k go under codes 10+k, 20+k and 30+k, so the y of corner 2 is
// under code 22. With fourth false, only corners 0 to 2 are written.
std::string dxfFace(const char* corners[4], bool fourth) {
  std::string text = "  0\n3DFACE\n  8\nlayer\n";
  for (int k = 0; k < (fourth ? 4 : 3); ++k) {
    std::string xyz = corners[k];
    double v[3];
    std::sscanf(xyz.c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]);
    for (int a = 0; a < 3; ++a) text += " " + std::to_string(10 * (a + 1) + k) + "\n" + std::to_string(v[a]) + "\n";
  }
  return text;
}
}  // namespace

TEST(ReaderTest, DxfFacesWithThreeOrFourCorners) {
  const char* quad[4] = {"0 0 0", "1 0 0", "1 1 0", "0 1 0"};
  const char* repeated[4] = {"0 0 0", "1 0 0", "1 1 0", "1 1 0"};
  struct Case {
    std::string body;
    size_t corners;
  } cases[] = {
      {dxfFace(quad, true), 4},
      {dxfFace(repeated, true), 3},
      {dxfFace(quad, false), 3},
  };
  for (const Case& c : cases) {
    const std::string text = "0\nSECTION\n2\nENTITIES\n" + c.body + "  0\nENDSEC\n  0\nEOF\n";
    FaceCollector target;
    vemo_DXFParser parser;
    parser.setTarget(&target);
    ASSERT_TRUE(parser.readDXFData(text.data(), text.size(), false)) << parser.getFailure();
    ASSERT_EQ(target.faces.size(), 1u);
    EXPECT_EQ(target.faces[0].size(), c.corners);
    EXPECT_EQ(target.vertices.size(), c.corners);
    EXPECT_DOUBLE_EQ(target.vertices[2].y, 1.0);
  }
}

TEST(ReaderTest, DxfMergesSharedCornersAndKeepsTheShapeOnRefusal) {
  const char* a[4] = {"0 0 0", "1 0 0", "1 1 0", "1 1 0"};
  const char* b[4] = {"0 0 0", "1 1 0", "0 1 0", "0 1 0"};
  const std::string text = dxfFace(a, true) + dxfFace(b, true) + "  0\nEOF\n";
  vemo_IndexFaceSet set;
  vemo_DXFParser parser;
  parser.setTarget(&set);
  ASSERT_TRUE(parser.readDXFData(text.data(), text.size(), true));
  EXPECT_EQ(set.getVertexCount(), 4);
  EXPECT_EQ(set.getFaceVertices(1), (std::vector<int>{0, 2, 3}));
  const std::string broken = "0\n3DFACE\n10\n1.0\n21\n";
  EXPECT_FALSE(parser.readDXFData(broken.data(), broken.size(), true));
  EXPECT_EQ(parser.getFailure(), "line 5: 3DFACE without code 20 after code 10");
  EXPECT_EQ(set.getVertexCount(), 4);
}

namespace {
// Two Shape nodes inside a Transform. The first has a material and two triangles over four points.
// The second has no appearance and one triangle, and its points are written one to a line with no
// commas. The "Shape {" in the # comment must not count as a node.
const char* TWO_SHAPES = R"(#VRML V2.0 utf8
# comment Shape { not a node
Transform { children [
 Shape {
  appearance Appearance { material Material {
    diffuseColor 0.5 0.25 1 # red green blue
    shininess 0.5
  } }
  geometry IndexedFaceSet {
   coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }
   coordIndex [ 0, 1, 2, -1, 0, 2, 3, -1 ]
  }
 }
 Shape { geometry IndexedFaceSet {
   coord Coordinate { point [
     0 0 0
     1 0 0
     0 0 1
   ] }
   coordIndex [ 0 2 1 -1 ]
 } }
] })";
}

// The first shape's faces use palette entry 0, and the face of the second shape gets -1. The
// second node's (0,0,0) and (1,0,0) equal points of the first node, which leaves 5 vertices.
// Specular and ambient come out as 0.2 although the file sets neither. The material flag changes
// only the material mode: 2 when set, 1 when not.
TEST(ReaderTest, VrmlShapesGiveMaterialsPerFace) {
  for (bool materialFlag : {false, true}) {
    vemo_IndexFaceSet set;
    vemo_VRMLParser parser;
    parser.setTarget(&set);
    ASSERT_TRUE(parser.readVRMLData(TWO_SHAPES, std::strlen(TWO_SHAPES), materialFlag, true)) << parser.getFailure();
    EXPECT_EQ(set.getFaceCount(), 3);
    EXPECT_EQ(set.getVertexCount(), 5) << "two points of the second node merge with the first node's";
    EXPECT_EQ(set.getFaceMaterialID(0), 0);
    EXPECT_EQ(set.getFaceMaterialID(1), 0);
    EXPECT_EQ(set.getFaceMaterialID(2), -1);
    ASSERT_EQ(set.getPaletteSize(), 1);
    vemo_Material* m = set.getPaletteMaterial(0);
    EXPECT_FLOAT_EQ(m->getShininess(), 0.5f);
    EXPECT_FLOAT_EQ(m->getDiffuseColor()->col[1], 0.25f);
    EXPECT_FLOAT_EQ(m->getSpecularColor()->col[0], 0.2f);
    EXPECT_FLOAT_EQ(m->getAmbientColor()->col[2], 0.2f);
    EXPECT_EQ(set.getMaterialMode(), materialFlag ? 2 : 1);
  }
}

// Failures name the shape by its count from 1 rather than by line. The cases are a point list with
// no closing bracket, an index equal to the point count, and indices with no point list at all.
// The collector must see no build and no clear.
TEST(ReaderTest, VrmlRefusals) {
  struct Case {
    std::string text, failure;
  } cases[] = {
      {"#VRML V1.0 ascii\n", "line 1: first line does not begin with \"#VRML V2.0\""},
      {"#VRML V2.0\nShape { coord Coordinate { point [ 0 0 0 } }\n", "Shape 1: point list without [ ]"},
      {"#VRML V2.0\nShape { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 3 -1 ] }\n",
       "Shape 1: coordIndex 3 outside its point list"},
      {"#VRML V2.0\nShape { coordIndex [ 0 1 2 -1 ] }\n", "Shape 1: coordIndex 0 outside its point list"},
  };
  for (const Case& c : cases) {
    FaceCollector target;
    vemo_VRMLParser parser;
    parser.setTarget(&target);
    EXPECT_FALSE(parser.readVRMLData(c.text.data(), c.text.size(), false, false)) << c.text;
    EXPECT_EQ(parser.getFailure(), c.failure);
    EXPECT_EQ(target.builds + target.clears, 0);
  }
}

// The noise is 4000 bytes made by a fixed formula, including zeros and control bytes. It follows
// prefixes that each suit one reader. Every reader reads every cut length, 0 included, and the
// results are ignored: the test passes as long as nothing crashes.
TEST(ReaderTest, DamagedInputNeverCrashes) {
  std::string noise;
  for (int i = 0; i < 4000; ++i) noise.push_back(static_cast<char>((i * 7919) % 251));
  const std::string prefixes[] = {"solid ", "#VRML V2.0\nShape {", "#$vertices 9\n#$faces 9\n", "0\n3DFACE\n10\n"};
  for (const std::string& prefix : prefixes) {
    const std::string text = prefix + noise;
    for (size_t cut : {size_t(0), size_t(7), size_t(100), text.size()}) {
      FaceCollector target;
      vemo_STLParser stl;
      vemo_SMFParser smf;
      vemo_DXFParser dxf;
      vemo_VRMLParser vrml;
      for (vemo_ParserBase* p : std::initializer_list<vemo_ParserBase*>{&stl, &smf, &dxf, &vrml}) p->setTarget(&target);
      stl.readSTLData(text.data(), cut, true);
      smf.readSMFData(text.data(), cut);
      dxf.readDXFData(text.data(), cut, true);
      vrml.readVRMLData(text.data(), cut, true, true);
    }
  }
}

// Points and indices run across lines, with a comma at a line end. The collector receives indices
// from 1, and material id -1 for a shape with no appearance.
TEST(ReaderTest, VrmlPointsMayShareLinesAfterALineEnd) {
  const std::string text =
      "#VRML V2.0 utf8\nShape { coord Coordinate { point [\n 0 0 0, 1 0 0,\n 1 1 0, 0 1 0\n] }\n"
      " coordIndex [ 0, 1, 2, -1,\n 0, 2, 3 ] }\n";
  FaceCollector target;
  vemo_VRMLParser parser;
  parser.setTarget(&target);
  ASSERT_TRUE(parser.readVRMLData(text.data(), text.size(), false, false)) << parser.getFailure();
  ASSERT_EQ(target.vertices.size(), 4u);
  EXPECT_DOUBLE_EQ(target.vertices[3].y, 1.0);
  EXPECT_EQ(target.faces, (std::vector<std::vector<int>>{{1, 2, 3}, {1, 3, 4}})) << "a last face without -1 counts";
  EXPECT_EQ(target.materialIDs, (std::vector<int>{-1, -1}));
}
