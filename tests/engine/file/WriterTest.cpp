/*
 * Checks the STL, VRML and DXF writers of index face sets and solids. Shapes are written, read
 * back through each format's reader and compared by corner positions. Exact text layouts are
 * matched for VRML points, indices, materials and animation blocks, and for DXF 3DFACE corners.
 * Failures are checked for paths that cannot be opened, a missing shape and a face DXF cannot
 * hold.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/file/DXFOut.h"
#include "engine/file/STLOut.h"
#include "engine/file/VRMLOut.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/Material.h"
#include "engine/solid/Solid.h"
#include "support/FileText.h"

namespace {
std::string temp(const char* name) { return ::testing::TempDir() + name; }

// A square pyramid: four triangles and a quadrilateral base, closed.
void pyramid(std::vector<vemo_Vector>& v, std::vector<std::vector<int>>& f) {
  // Corners are 0-based here, while faces below index them from 1.
  v = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 1.5}};
  // Base 1, 4, 3, 2 runs clockwise seen from above, so its normal points down; side 1, 2, 5 has
  // the normal (0, -3, 2), pointing out of the front. The shape has 5 vertices, 8 edges and 5
  // faces, and 5 - 8 + 5 = 2 as for any closed shape of this kind.
  f = {{1, 4, 3, 2}, {1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}};
}

// The same faces over the same corner positions; merging readers number the
// vertices in order of first appearance, so indices may differ.
void expectSameGeometry(const vemo_IndexFaceSet& a, const vemo_IndexFaceSet& b) {
  // Faces are compared in order and corner by corner, so a reader must keep both the face order
  // and each face's first corner; 1e-5 allows for the rounding of printed decimals.
  ASSERT_EQ(a.getVertexCount(), b.getVertexCount());
  ASSERT_EQ(a.getFaceCount(), b.getFaceCount());
  for (int f = 0; f < a.getFaceCount(); ++f) {
    const std::vector<int> fa = a.getFaceVertices(f), fb = b.getFaceVertices(f);
    ASSERT_EQ(fa.size(), fb.size());
    for (size_t k = 0; k < fa.size(); ++k) {
      const vemo_Vector p = a.getVertexPosition(fa[k]), q = b.getVertexPosition(fb[k]);
      EXPECT_NEAR(p.x, q.x, 1e-5);
      EXPECT_NEAR(p.y, q.y, 1e-5);
      EXPECT_NEAR(p.z, q.z, 1e-5);
    }
  }
}
}  // namespace

TEST(WriterTest, FaceSetRoundTripsThroughEachFormat) {
  vemo_IndexFaceSet cube;
  std::vector<vemo_Vector> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::vector<std::vector<int>> f = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
  ASSERT_TRUE(cube.buildFromFaces(v, f, nullptr, 1));
  const std::string stl = temp("rt.stl"), wrl = temp("rt.wrl"), dxf = temp("rt.dxf");
  ASSERT_TRUE(cube.saveSTL(stl));
  ASSERT_TRUE(cube.saveVRML(wrl, nullptr, false));
  ASSERT_TRUE(cube.saveDXF(dxf, false));
  vemo_IndexFaceSet fromStl, fromVrml, fromDxf;
  // STL and DXF store every corner once per facet, so merging must be on for the vertex counts to
  // match the cube's 8.
  ASSERT_TRUE(fromStl.loadSTL(stl, true, 0.0));
  ASSERT_TRUE(fromVrml.loadVRML(wrl, false, false));
  ASSERT_TRUE(fromDxf.loadDXF(dxf, true));
  expectSameGeometry(cube, fromStl);
  expectSameGeometry(cube, fromVrml);
  expectSameGeometry(cube, fromDxf);
  for (const std::string& path : {stl, wrl, dxf}) std::remove(path.c_str());
}

TEST(WriterTest, SolidRoundTripsWithPolygonsAndNormals) {
  std::vector<vemo_Vector> v;
  std::vector<std::vector<int>> f;
  pyramid(v, f);
  vemo_Solid solid;
  ASSERT_TRUE(solid.buildFromFaces(v, f, nullptr, 1));
  const std::string stl = temp("solid.stl"), wrl = temp("solid.wrl");
  ASSERT_TRUE(solid.saveSTL(stl));
  ASSERT_TRUE(solid.saveVRML(wrl, nullptr, false));
  const std::string text = readFile(stl);
  // The base is written with the downward normal (0, 0, -1) in scientific notation.
  EXPECT_NE(text.find(" facet normal 0.000000e+00 0.000000e+00 -1.000000e+00\n  outer loop\n"), std::string::npos);
  for (const std::string& path : {stl, wrl}) {
    vemo_Solid back;
    ASSERT_TRUE(path == stl ? back.loadSTL(path, true, 0.0) : back.loadVRML(path, false, true)) << path;
    // Reading back must restore the pyramid's 5 vertices, 8 edges and 5 loops, one per face, from
    // both formats.
    EXPECT_EQ(back.countVertices(), 5);
    EXPECT_EQ(back.countLoops(), 5);
    EXPECT_EQ(back.countEdges(), 8);
    std::remove(path.c_str());
  }
}

TEST(WriterTest, VrmlLayoutOfATriangleWithoutMaterial) {
  vemo_IndexFaceSet tri;
  ASSERT_TRUE(tri.buildFromFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}, nullptr, 1));
  const std::string path = temp("tri.wrl");
  ASSERT_TRUE(vemo_VRMLOut(&tri).writeVRMLFile(path, nullptr, true));
  const std::string text = readFile(path);
  // With no material given, no appearance node is written.
  EXPECT_EQ(text.find("appearance"), std::string::npos);
  EXPECT_NE(text.find("\t\t\t\t\tpoint [\n\t\t\t\t\t\t0.000000 0.000000 0.000000,\n\t\t\t\t\t\t1.000000 0.000000 "
                      "0.000000,\n\t\t\t\t\t\t0.000000 1.000000 0.000000\n\t\t\t\t\t]\n"),
            std::string::npos);
  // The face was given 1-based as 1, 2, 3 but is written 0-based, and -1 ends it.
  EXPECT_NE(text.find("coordIndex [\n\t\t\t\t\t\t0, 1, 2, -1\n\t\t\t\t]\n"), std::string::npos);
  EXPECT_EQ(text.substr(0, 27), "#VRML V2.0 utf8\n\nTransform ");
  std::remove(path.c_str());
}

TEST(WriterTest, VrmlMaterialAndAnimationBlocks) {
  vemo_IndexFaceSet tri;
  ASSERT_TRUE(tri.buildFromFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}, nullptr, 1));
  vemo_Material m;
  m.setAmbientColor(0.3, 0.6, 0.9);
  m.setDiffuseColor(0.5, 0.25, 0.0);
  // The file carries shininess 64 as 0.5, inside VRML's 0 to 1 range, and the ambient color
  // becomes a single ambientIntensity of 0.6; reading back gives 0.5 again.
  m.setShininess(64.0);
  const std::string path = temp("anim.wrl");
  // Two keys with six key values give two frames of three points each, which the file routes
  // through an interpolator to the coordinates.
  ASSERT_TRUE(tri.saveVRML(path, {0.0, 1.0}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}, {0, 2, 0}}, &m,
                           false));
  const std::string text = readFile(path);
  EXPECT_NE(text.find("\t\t\t\t\tambientIntensity\t0.600000\n\t\t\t\t\tdiffuseColor\t0.500000 0.250000 0.000000\n"),
            std::string::npos);
  EXPECT_NE(text.find("\t\t\t\t\tshininess\t0.500000\n"), std::string::npos);
  EXPECT_NE(text.find("\t\t\tkey [\n\t\t\t\t0.000000,\n\t\t\t\t1.000000\n\t\t\t]\n"), std::string::npos);
  EXPECT_NE(text.find("]\n}\nROUTE CI.value_changed TO C.point\nROUTE TS.fraction_changed TO CI.set_fraction\n"),
            std::string::npos);
  vemo_IndexFaceSet back;
  ASSERT_TRUE(back.loadVRML(path, true, false));
  EXPECT_EQ(back.getVertexCount(), 3) << "the interpolator's key values are not points of the shape";
  EXPECT_FLOAT_EQ(back.getPaletteMaterial(0)->getShininess(), 0.5f);
  std::remove(path.c_str());
}

TEST(WriterTest, SolidQuadSplitsWithTriFlag) {
  vemo_Solid square;
  ASSERT_TRUE(square.buildFromFaces({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3, 4}}, nullptr, 0));
  const std::string path = temp("square.wrl");
  struct Case {
    bool triFlag;
    const char* indices;
  } cases[] = {{true, "\t\t\t\t\t\t0, 1, 3, -1,\n\t\t\t\t\t\t3, 1, 2, -1"}, {false, "\t\t\t\t\t\t0, 1, 2, 3, -1"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(square.saveVRML(path, nullptr, c.triFlag));
    const std::string text = readFile(path);
    const size_t loop = text.find("coordIndex [\n");
    ASSERT_NE(loop, std::string::npos);
    // 13 is the length of "coordIndex [\n", so first starts at the first index.
    std::string first = text.substr(loop + 13);
    first = first.substr(0, first.find("\n\t\t\t\t]"));
    // Both loops of the open square are written; the first is the one built from the face.
    EXPECT_EQ(first.substr(0, std::string(c.indices).size()), c.indices) << c.triFlag;
  }
  std::remove(path.c_str());
}

TEST(WriterTest, DxfCornerCodes) {
  vemo_IndexFaceSet tri;
  ASSERT_TRUE(tri.buildFromFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}, nullptr, 1));
  const std::string path = temp("tri.dxf");
  // Codes 12, 22 and 32 give the third corner; in the full layout a triangle's fourth corner,
  // codes 13 to 33, repeats the third.
  const std::string corner2 = " 12\n0.000000\n 22\n1.000000\n 32\n0.000000\n";
  ASSERT_TRUE(tri.saveDXF(path, false));
  EXPECT_EQ(readFile(path), " 0\nSECTION\n 2\nENTITIES\n 999\nCreated By Velmoro ToolKit\n 0\n3DFACE\n 8\nlayer1\n"
                         " 10\n0.000000\n 20\n0.000000\n 30\n0.000000\n 11\n1.000000\n 21\n0.000000\n 31\n0.000000\n" +
                             corner2 + " 13\n0.000000\n 23\n1.000000\n 33\n0.000000\n 0\nENDSEC\n 0\nEOF\n");
  ASSERT_TRUE(tri.saveDXF(path, true));
  // With true, the repeated fourth corner is left out and the third corner comes straight before
  // ENDSEC.
  EXPECT_NE(readFile(path).find(corner2 + " 0\nENDSEC\n"), std::string::npos);
  std::remove(path.c_str());
}

TEST(WriterTest, FailuresWithoutShapeOrFile) {
  vemo_IndexFaceSet tri;
  ASSERT_TRUE(tri.buildFromFaces({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}}, nullptr, 1));
  const std::string bad = "/nonexistent-dir/x";
  EXPECT_FALSE(tri.saveSTL(bad));
  EXPECT_FALSE(tri.saveDXF(bad, true));
  EXPECT_FALSE(tri.saveVRML(bad, nullptr, true));
  EXPECT_FALSE(vemo_STLOut(static_cast<vemo_Solid*>(nullptr)).writeSTLFile(temp("none.stl")));
  std::vector<vemo_Vector> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5, 1.5, 0}, {0, 1, 0}};
  vemo_Solid pentagon;
  ASSERT_TRUE(pentagon.buildFromFaces(v, {{1, 2, 3, 4, 5}}, nullptr, 0));
  const std::string path = temp("pentagon.dxf");
  // A 3DFACE holds at most four corners, so saving the five-cornered face fails, and the file is
  // not finished with ENDSEC.
  EXPECT_FALSE(pentagon.saveDXF(path, false));
  EXPECT_EQ(readFile(path).find("ENDSEC"), std::string::npos);
  std::remove(path.c_str());
}
