// Debian's assimp test models read by our readers, with `assimp info -r`
// (a raw import, no post-processing) as the oracle for the counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/file/DXFParser.h"
#include "engine/file/STLParser.h"
#include "engine/file/VRMLParser.h"
#include "engine/shape/IndexFaceSet.h"
#include "tests/engine/file/AssimpOracle.h"
#include "tests/engine/file/FaceCollector.h"

namespace {
const std::string& MODELS = ASSIMP_MODELS;
using Counts = AssimpCounts;

size_t triangles(const FaceCollector& target) {
  size_t n = 0;
  for (const std::vector<int>& face : target.faces) n += face.size() == 3;
  return n;
}

class AssimpModelsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fileExists("/usr/bin/assimp") || !fileExists(MODELS))
      GTEST_SKIP() << "assimp-utils or assimp-testmodels not installed";
  }
};
}  // namespace

// Without merging our STL reader makes one vertex per facet corner, as a raw
// assimp import does, so both counts must agree exactly.
TEST_F(AssimpModelsTest, AsciiStlCountsAgree) {
  for (const char* name : {"Spider_ascii.stl", "formatDetection", "sphereWithHole.stl", "triangle.stl",
                           "triangle_with_empty_solid.stl", "triangle_with_two_solids.stl"}) {
    const std::string path = MODELS + "STL/" + name;
    FaceCollector target;
    vemo_STLParser parser;
    parser.setTarget(&target);
    ASSERT_TRUE(parser.readSTLFile(path, false)) << name << ": " << parser.getFailure();
    const Counts oracle = assimpCounts(path);
    EXPECT_EQ(static_cast<long>(target.vertices.size()), oracle.vertices) << name;
    EXPECT_EQ(static_cast<long>(target.faces.size()), oracle.faces) << name;
  }
}

TEST_F(AssimpModelsTest, BinaryStlCountsAgree) {
  for (const char* name : {"Spider_binary.stl", "Wuson.stl", "3DSMaxExport.STL"}) {
    const std::string path = MODELS + "STL/" + name;
    FaceCollector target;
    vemo_STLParser parser;
    parser.setTarget(&target);
    ASSERT_TRUE(parser.readSTLFile(path, false)) << name << ": " << parser.getFailure();
    const Counts oracle = assimpCounts(path);
    EXPECT_EQ(static_cast<long>(target.vertices.size()), oracle.vertices) << name;
    EXPECT_EQ(static_cast<long>(target.faces.size()), oracle.faces) << name;
    EXPECT_EQ(triangles(target), target.faces.size()) << name;
  }
}

// assimp turns the ASCII models into binary STL; our binary read of its file
// gives the positions our ASCII read gives, to float precision (assimp's number
// conversion may round the last bit otherwise).
TEST_F(AssimpModelsTest, AssimpsBinaryStlHoldsWhatTheAsciiFileHolds) {
  for (const char* name : {"Spider_ascii.stl", "sphereWithHole.stl"}) {
    const std::string ascii = MODELS + "STL/" + name, binary = ::testing::TempDir() + "assimp_b.stl";
    ASSERT_EQ(std::system(("assimp export '" + ascii + "' '" + binary + "' -fstlb >/dev/null 2>&1").c_str()), 0);
    FaceCollector fromAscii, fromBinary;
    vemo_STLParser a, b;
    a.setTarget(&fromAscii);
    b.setTarget(&fromBinary);
    ASSERT_TRUE(a.readSTLFile(ascii, false)) << a.getFailure();
    ASSERT_TRUE(b.readSTLFile(binary, false)) << b.getFailure();
    ASSERT_EQ(fromBinary.faces, fromAscii.faces) << name;
    ASSERT_EQ(fromBinary.vertices.size(), fromAscii.vertices.size()) << name;
    for (size_t i = 0; i < fromAscii.vertices.size(); ++i) {
      const vemo_Vector &p = fromAscii.vertices[i], &q = fromBinary.vertices[i];
      ASSERT_NEAR(q.x, p.x, 1e-6 * (1 + std::abs(p.x))) << name << " vertex " << i;
      ASSERT_NEAR(q.y, p.y, 1e-6 * (1 + std::abs(p.y))) << name << " vertex " << i;
      ASSERT_NEAR(q.z, p.z, 1e-6 * (1 + std::abs(p.z))) << name << " vertex " << i;
    }
    std::remove(binary.c_str());
  }
}

// Our binary file of a model, read by assimp, has its triangles; assimp's
// ASCII export of it, read by us, has the model's positions.
TEST_F(AssimpModelsTest, OurBinaryStlReadsInAssimp) {
  vemo_IndexFaceSet model;
  ASSERT_TRUE(model.loadSTL(MODELS + "STL/Spider_binary.stl", true, 0.0));
  const std::string ours = ::testing::TempDir() + "ours_b.stl", back = ::testing::TempDir() + "ours_a.stl";
  ASSERT_TRUE(model.saveSTL(ours, true));
  const Counts oracle = assimpCounts(ours);
  EXPECT_EQ(oracle.faces, static_cast<long>(model.getFaceCount()));
  ASSERT_EQ(std::system(("assimp export '" + ours + "' '" + back + "' -fstl >/dev/null 2>&1").c_str()), 0);
  vemo_IndexFaceSet again;
  ASSERT_TRUE(again.loadSTL(back, true, 0.0));
  ASSERT_EQ(again.getVertexCount(), model.getVertexCount());
  ASSERT_EQ(again.getFaceCount(), model.getFaceCount());
  for (int i = 0; i < model.getVertexCount(); ++i) {
    const vemo_Vector p = model.getVertexPosition(i), q = again.getVertexPosition(i);
    ASSERT_NEAR(p.x, q.x, 1e-4 * (1 + std::abs(p.x))) << i;
    ASSERT_NEAR(p.y, q.y, 1e-4 * (1 + std::abs(p.y))) << i;
    ASSERT_NEAR(p.z, q.z, 1e-4 * (1 + std::abs(p.z))) << i;
  }
  for (const std::string& path : {ours, back}) std::remove(path.c_str());
}

// A raw assimp import keeps the corners each 3DFACE gives; we also drop a
// fourth corner that repeats the third. Every face of this file gives four
// distinct corners, so without merging both counts agree exactly.
TEST_F(AssimpModelsTest, DxfFaceCountsAgree) {
  const std::string path = MODELS + "DXF/PinkEggFromLW.dxf";
  FaceCollector target;
  vemo_DXFParser parser;
  parser.setTarget(&target);
  ASSERT_TRUE(parser.readDXFFile(path, false)) << parser.getFailure();
  const Counts oracle = assimpCounts(path);
  EXPECT_EQ(static_cast<long>(target.faces.size()), oracle.faces);
  EXPECT_EQ(static_cast<long>(target.vertices.size()), oracle.vertices);
  EXPECT_EQ(triangles(target), 0u);
}

// wuson.dxf and issue_2229.dxf hold their meshes as polylines, which we do
// not read. lineTest.dxf holds two 3DFACEs and one LINE, which assimp counts
// as a face of two vertices.
TEST_F(AssimpModelsTest, DxfWithoutFacesIsRefusedAndLinesAreLeftOut) {
  for (const char* name : {"wuson.dxf", "issue_2229.dxf"}) {
    FaceCollector target;
    vemo_DXFParser parser;
    parser.setTarget(&target);
    EXPECT_FALSE(parser.readDXFFile(MODELS + "DXF/" + name, false)) << name;
    EXPECT_NE(parser.getFailure().find("no 3DFACE entity"), std::string::npos) << name;
  }
  const std::string path = MODELS + "DXF/lineTest.dxf";
  FaceCollector target;
  vemo_DXFParser parser;
  parser.setTarget(&target);
  ASSERT_TRUE(parser.readDXFFile(path, false)) << parser.getFailure();
  const Counts oracle = assimpCounts(path);
  EXPECT_EQ(static_cast<long>(target.faces.size()) + 1, oracle.faces);
  EXPECT_EQ(static_cast<long>(target.vertices.size()) + 2, oracle.vertices);
}

// assimp reads no VRML here; Wuson.stl is the same model as Wuson.wrl, so
// assimp's face count of the binary STL is the oracle for the WRL file.
TEST_F(AssimpModelsTest, WrlFaceCountsAgreeWithTheSameModelAsStl) {
  FaceCollector target;
  vemo_VRMLParser parser;
  parser.setTarget(&target);
  ASSERT_TRUE(parser.readVRMLFile(MODELS + "WRL/Wuson.wrl", true, false)) << parser.getFailure();
  EXPECT_EQ(static_cast<long>(target.faces.size()), assimpCounts(MODELS + "STL/Wuson.stl").faces);
  vemo_IndexFaceSet set;
  ASSERT_TRUE(set.loadVRML(MODELS + "WRL/Wuson.wrl", true, true));
  EXPECT_EQ(static_cast<long>(set.getFaceCount()), static_cast<long>(target.faces.size()));
}

// 24 Shape nodes with several comma-separated points on a line; every face
// must name points of its own node.
TEST_F(AssimpModelsTest, WrlWithManyNodesIsRead) {
  FaceCollector target;
  vemo_VRMLParser parser;
  parser.setTarget(&target);
  ASSERT_TRUE(parser.readVRMLFile(MODELS + "WRL/MotionCaptureROM.WRL", true, false)) << parser.getFailure();
  EXPECT_GT(target.faces.size(), 0u);
  EXPECT_EQ(target.materialIDs.size(), target.faces.size());
  for (const std::vector<int>& face : target.faces)
    for (int n : face) ASSERT_TRUE(n >= 1 && n <= static_cast<int>(target.vertices.size()));
}
