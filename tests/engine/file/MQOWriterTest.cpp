/*
 * Checks the Metasequoia text files that face sets and solids write: the exact header, vertex and
 * face chunks, the material lines derived from each palette entry, and whether loading a file back
 * keeps positions, normals and materials. Each test saves to a temporary path, reads the whole
 * text back with readFile, and either compares it exactly or counts substrings, then removes the
 * file. The last test expects a failed save to return false and to leave any file that already
 * existed empty.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/file/MQOOut.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/Material.h"
#include "engine/solid/Solid.h"
#include "support/FileText.h"

namespace {
std::string temp(const char* name) { return tempPath(name); }

// Counts overlapping occurrences too, since each search resumes one character after the last
// match: count("aaa", "aa") is 2.
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

vemo_Material diffuse(double r, double g, double b) {
  vemo_Material m;
  m.setDiffuseColor(r, g, b);
  return m;
}
}  // namespace

TEST(MQOWriterTest, FaceSetWithoutPaletteHasNoMaterialChunk) {
  vemo_IndexFaceSet set;
  const std::vector<vemo_Vector> v = {{0, 0, 0}, {1, 0, 0}, {0, 1.5, -2}};
  // Face indices here are 1-based; with no palette appended the file gets no Material chunk and
  // the face writes M(-1).
  ASSERT_TRUE(set.buildFromFaces(v, {{1, 2, 3}}, nullptr, 1));
  const std::string path = temp("tri.mqo");
  ASSERT_TRUE(set.saveMQO(path));
  // The face (1, 2, 3) appears zero-based and in reverse order as V(2 1 0), and coordinates carry
  // four decimals.
  EXPECT_EQ(readFile(path),
            "Metasequoia Document\n"
            "Format Text Ver 1.0\n"
            "\n"
            "Object \"obj1\" {\n"
            "\tvertex 3 {\n"
            "\t\t0.0000 0.0000 0.0000\n"
            "\t\t1.0000 0.0000 0.0000\n"
            "\t\t0.0000 1.5000 -2.0000\n"
            "\t}\n"
            "\tface 1 {\n"
            "\t\t3 V(2 1 0) M(-1)\n"
            "\t}\n"
            "}\n"
            "Eof\n");
  std::remove(path.c_str());
}

TEST(MQOWriterTest, MaterialLinesNormaliseTheDiffuseColour) {
  vemo_IndexFaceSet set;
  set.buildBlock(1, 1, 1);
  vemo_Material full = diffuse(0.5, 0.25, 0);
  full.setAlpha(0.5);
  full.setAmbientColor(0.1, 0.3, 0.2);
  full.setEmissionColor(0, 0, 0.25);
  full.setSpecularColor(0.7, 0.1, 0.1);
  full.setShininess(12.5);
  set.appendMaterial(full);
  set.appendMaterial(diffuse(0, 0, 0));
  // Channels this small are written like pure black, as the expected mate2 line shows.
  set.appendMaterial(diffuse(0.00005, 0.00001, 0));
  // Face 2 takes palette entry 2 and face 5 takes entry 1; the block's other four faces keep no
  // material and write M(-1).
  set.setFaceMaterialID(0, 2);
  set.setFaceMaterialID(5, 1);
  const std::string path = temp("materials.mqo");
  ASSERT_TRUE(set.saveMQO(path));
  const std::string text = readFile(path);
  // mate0's col is the diffuse colour divided by its largest channel, (0.5, 0.25, 0) / 0.5 = (1,
  // 0.5, 0), with alpha last and that largest channel as dif; amb, emi and spc each carry the
  // largest channel of their colour: 0.3, 0.25 and 0.7.
  EXPECT_NE(text.find("Material 3 {\n"
                      "\t\"mate0\" col(1.000 0.500 0.000 0.500) dif(0.500) amb(0.300) emi(0.250) spc(0.700) "
                      "power(12.50)\n"
                      "\t\"mate1\" col(1.000 1.000 1.000 1.000) dif(0.000) amb(0.300) emi(0.000) spc(0.200) "
                      "power(17.00)\n"
                      "\t\"mate2\" col(1.000 1.000 1.000 1.000) dif(0.000) amb(0.300) emi(0.000) spc(0.200) "
                      "power(17.00)\n"
                      "}\n"
                      "Object \"obj1\" {\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(count(text, "\t\t4 V("), 6u);
  EXPECT_EQ(count(text, " M(2)\n"), 1u);
  EXPECT_EQ(count(text, " M(1)\n"), 1u);
  EXPECT_EQ(count(text, " M(-1)\n"), 4u);
  std::remove(path.c_str());
}

TEST(MQOWriterTest, FaceSetRoundTripKeepsGeometryAndMaterials) {
  vemo_IndexFaceSet set;
  set.buildBlock(2, 1, 0.5);
  set.appendMaterial(diffuse(0.5, 0.25, 0));
  set.appendMaterial(diffuse(0, 0.75, 0));
  for (int f = 0; f < set.getFaceCount(); ++f) set.setFaceMaterialID(f, f % 2);
  set.updateFaceNormals();
  const std::string path = temp("block.mqo");
  ASSERT_TRUE(set.saveMQO(path));
  vemo_IndexFaceSet back;
  ASSERT_TRUE(back.loadMQO(path, "obj1", 1, 1, 1));
  ASSERT_EQ(back.getVertexCount(), 8);
  // Each quadrilateral comes back as two triangles with its material and its
  // outward normal.
  ASSERT_EQ(back.getFaceCount(), 12);
  for (int f = 0; f < 12; ++f) {
    SCOPED_TRACE(f);
    // Triangle f comes from quadrilateral f / 2, so triangles 2 and 3 both carry quadrilateral 1's
    // material, which is 1.
    EXPECT_EQ(back.getFaceMaterialID(f), (f / 2) % 2);
    const vemo_Vector a = set.getFaceNormal(f / 2), b = back.getFaceNormal(f);
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_NEAR(a.z, b.z, 1e-6);
  }
  for (int v = 0; v < 8; ++v) {
    const vemo_Vector a = set.getVertexPosition(v), b = back.getVertexPosition(v);
    // The tolerance matches the four decimals the writer prints.
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
  }
  ASSERT_EQ(back.getPaletteSize(), 2);
  EXPECT_EQ(back.getMaterialMode(), SHAPE_MATERIAL_ELEMENTS);
  // The expected diffuse is col times dif from the written line, 1.000 × 0.500 and 0.500 × 0.500,
  // good to the three decimals printed.
  const vemo_Color* d = back.getPaletteMaterial(0)->getDiffuseColor();
  EXPECT_NEAR(d->col[0], 0.5, 1e-3);
  EXPECT_NEAR(d->col[1], 0.25, 1e-3);
  EXPECT_NEAR(d->col[2], 0.0, 1e-3);
  std::remove(path.c_str());
}

TEST(MQOWriterTest, SolidVerticesAreNumberedAcrossIDGaps) {
  vemo_Solid solid;
  const std::vector<vemo_Vector> v = {{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 1, 0}};
  ASSERT_TRUE(solid.buildFromFaces(v, {{1, 3, 4}, {1, 4, 3}}, nullptr, 1));
  // Dropping vertex 2, the unused (9, 9, 9), leaves IDs 1, 3 and 4.
  ASSERT_TRUE(solid.dropVertex(2));
  const std::string path = temp("gaps.mqo");
  ASSERT_TRUE(solid.saveMQO(path));
  const std::string text = readFile(path);
  EXPECT_NE(text.find("\tvertex 3 {\n\t\t0.0000 0.0000 0.0000\n\t\t1.0000 0.0000 0.0000\n\t\t0.0000 1.0000 0.0000\n"),
            std::string::npos)
      << text;
  // IDs 1, 3 and 4 are numbered 0, 1 and 2 in the file, so face (1, 3, 4) is written reversed as
  // V(2 1 0).
  EXPECT_NE(text.find("\tface 2 {\n\t\t3 V(2 1 0) M(-1)\n\t\t3 V(1 2 0) M(-1)\n\t}\n"), std::string::npos) << text;
  std::remove(path.c_str());
}

TEST(MQOWriterTest, SolidPentagonIsWrittenAsItsTesselation) {
  vemo_Solid solid;
  const std::vector<vemo_Vector> v = {{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 0}, {-1, 2, 0}};
  ASSERT_TRUE(solid.buildFromFaces(v, {{1, 2, 3, 4, 5}, {1, 5, 4, 3, 2}}, nullptr, 1));
  vemo_Loop first = solid.nextLoop(vemo_Loop());
  vemo_Loop second = solid.nextLoop(first);
  // The two loops get different tesselate modes; the checks below expect saving to leave both
  // modes as set.
  first.setLoopTesselateMode(0);
  second.setLoopTesselateMode(1);
  const std::string path = temp("pentagon.mqo");
  ASSERT_TRUE(solid.saveMQO(path));
  const std::string text = readFile(path);
  EXPECT_NE(text.find("\tface 6 {\n"), std::string::npos) << text;
  EXPECT_EQ(count(text, "\t\t3 V("), 6u);
  EXPECT_EQ(first.getLoopTesselateMode(), 0);
  EXPECT_EQ(second.getLoopTesselateMode(), 1);

  // The triangles cover the pentagon: their areas add up to its area, 8.
  vemo_IndexFaceSet back;
  ASSERT_TRUE(back.loadMQO(path, "obj1", 1, 0, 0));
  ASSERT_EQ(back.getFaceCount(), 6);
  // By the shoelace formula the pentagon's area is (0 + 4 + 7 + 5 + 0) / 2 = 8; the first three
  // triangles are summed as one loop's cover.
  double area = 0;
  for (int f = 0; f < 3; ++f) {
    const std::vector<int> c = back.getFaceVertices(f);
    const vemo_Vector a = back.getVertexPosition(c[0]), b = back.getVertexPosition(c[1]), d = back.getVertexPosition(c[2]);
    area += ((b - a) % (d - a)).length() / 2;
  }
  EXPECT_NEAR(area, 8.0, 1e-4);
  std::remove(path.c_str());
}

TEST(MQOWriterTest, FailuresWithoutShapeDatabaseOrFile) {
  const std::string path = temp("failed.mqo");
  {
    // Writing old content first lets the check see that the failed save truncated the file.
    std::ofstream(path) << "old content";
    vemo_Solid solid;
    solid.setDataBase(nullptr);
    EXPECT_FALSE(solid.saveMQO(path));
    EXPECT_EQ(readFile(path), "");
  }
  {
    std::ofstream(path) << "old content";
    vemo_MQOOut none;
    EXPECT_FALSE(none.writeMQOFile(path));
    EXPECT_EQ(readFile(path), "");
  }
  vemo_IndexFaceSet set;
  set.buildBlock(1, 1, 1);
  EXPECT_FALSE(set.saveMQO(temp("no-such-folder/x.mqo")));
  std::remove(path.c_str());
}
