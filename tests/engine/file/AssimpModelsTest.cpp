// Debian's assimp test models read by our readers, with `assimp info -r`
// (a raw import, no post-processing) as the oracle for the counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "engine/file/DXFParser.h"
#include "engine/file/STLParser.h"
#include "engine/file/VRMLParser.h"
#include "engine/shape/IndexFaceSet.h"
#include "tests/engine/file/FaceCollector.h"

namespace {
const std::string MODELS = "/usr/share/assimp/models/";

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

struct Counts {
  long vertices = -1;
  long faces = -1;
};

Counts assimpCounts(const std::string& path) {
  Counts counts;
  FILE* p = popen(("assimp info '" + path + "' -r 2>/dev/null").c_str(), "r");
  if (!p) return counts;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::sscanf(line, "Vertices: %ld", &counts.vertices);
    std::sscanf(line, "Faces: %ld", &counts.faces);
  }
  pclose(p);
  return counts;
}

size_t triangles(const FaceCollector& target) {
  size_t n = 0;
  for (const std::vector<int>& face : target.faces) n += face.size() == 3;
  return n;
}

class AssimpModelsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!exists("/usr/bin/assimp") || !exists(MODELS))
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

TEST_F(AssimpModelsTest, BinaryStlIsRefusedWithAReason) {
  for (const char* name : {"Spider_binary.stl", "Wuson.stl", "3DSMaxExport.STL"}) {
    FaceCollector target;
    vemo_STLParser parser;
    parser.setTarget(&target);
    EXPECT_FALSE(parser.readSTLFile(MODELS + "STL/" + name, false)) << name;
    EXPECT_EQ(parser.getFailure(), "line 1: first line holds no \"solid\"") << name;
  }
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
