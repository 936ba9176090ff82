// Debian's assimp test motions and .x models read by our readers, with the
// assimp command line tool as the oracle for the counts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "engine/file/BVHMotion.h"
#include "engine/file/D3DXParser.h"
#include "engine/shape/D3DXAnimation.h"
#include "engine/shape/IndexFaceSet.h"
#include "support/ErrorCapture.h"
#include "support/FileText.h"
#include "tests/engine/file/FaceCollector.h"

namespace {
const std::string MODELS = "/usr/share/assimp/models/";

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Lines of a command's standard output.
std::vector<std::string> outputLines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return lines;
  char line[1024];
  while (std::fgets(line, sizeof line, p)) lines.emplace_back(line);
  pclose(p);
  return lines;
}

// `assimp info -r` draws its node tree one node a line, two drawing characters
// ("├╴", "│ ", "└╴", "  ") a level; name -> parent name, the top node's
// children under "".
std::vector<std::pair<std::string, std::string>> assimpNodeParents(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> parents;
  std::vector<std::string> open;  // the names along the current path, by depth
  bool inTree = false;
  for (std::string line : outputLines("assimp info '" + path + "' -r")) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line == "Node hierarchy:") {
      inTree = true;
      continue;
    }
    if (!inTree || line.empty()) continue;
    size_t at = 0, glyphs = 0;
    while (at < line.size() && (line[at] == ' ' || static_cast<unsigned char>(line[at]) == 0xE2)) {
      at += line[at] == ' ' ? 1 : 3;
      ++glyphs;
    }
    std::string name = line.substr(at);
    const size_t mesh = name.find(" (mesh");
    if (mesh != std::string::npos) name.erase(mesh);
    const size_t depth = glyphs / 2;
    open.resize(depth);
    parents.emplace_back(name, depth == 0 ? std::string("-") : depth == 1 ? std::string() : open[depth - 1]);
    open.push_back(name);
  }
  return parents;
}

// The .x file's mesh into the target and its frames into the animation.
bool readX(const std::string& path, FaceCollector& target, vemo_D3DXAnimation& animation) {
  vemo_D3DXParser parser;
  parser.setTarget(&target);
  parser.setAnimation(&animation);
  return parser.ReadData(path, "", -1);
}

struct MeshCounts {
  long vertices = 0;  // one per face corner in a raw import
  long bones = 0;
  long faces = 0;
  int meshes = 0;
};

// `assimp info -r` lists each mesh as "   i (name): [vertices / bones / faces | ...]".
MeshCounts assimpMeshes(const std::string& path, int firstMesh, int lastMesh) {
  MeshCounts counts;
  for (const std::string& line : outputLines("assimp info '" + path + "' -r")) {
    int index = -1;
    long v = 0, b = 0, f = 0;
    const size_t bracket = line.find("): [");
    if (bracket == std::string::npos || std::sscanf(line.c_str(), " %d (", &index) != 1) continue;
    if (std::sscanf(line.c_str() + bracket + 4, "%ld / %ld / %ld", &v, &b, &f) != 3) continue;
    if (index < firstMesh || index > lastMesh) continue;
    counts.vertices += v;
    counts.bones += b;
    counts.faces += f;
    ++counts.meshes;
  }
  return counts;
}

long assimpInfoValue(const std::string& path, const char* key) {
  long value = -1;
  const std::string format = std::string(key) + ": %ld";
  for (const std::string& line : outputLines("assimp info '" + path + "'"))
    std::sscanf(line.c_str(), format.c_str(), &value);
  return value;
}

// The first animation of `assimp dump`: duration in ticks, ticks per second,
// number of animated nodes.
struct DumpAnimation {
  double duration = -1.0;
  double ticksPerSecond = -1.0;
  long channels = -1;
};

DumpAnimation assimpFirstAnimation(const std::string& path) {
  DumpAnimation animation;
  const std::string xml = tempPath("motion_dump.xml");
  outputLines("assimp dump '" + path + "' '" + xml + "' -s");
  FILE* f = std::fopen(xml.c_str(), "r");
  if (!f) return animation;
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    const char* at = std::strstr(line, "<Animation ");
    if (at && animation.duration < 0) {
      const char* duration = std::strstr(at, "duration=\"");
      const char* ticks = std::strstr(at, "tick_cnt=\"");
      if (duration) animation.duration = std::atof(duration + 10);
      if (ticks) animation.ticksPerSecond = std::atof(ticks + 10);
    }
    const char* list = std::strstr(line, "<NodeAnimList num=\"");
    if (list && animation.channels < 0) {
      animation.channels = std::atol(list + 19);
      break;
    }
  }
  std::fclose(f);
  std::remove(xml.c_str());
  return animation;
}

class MotionModelsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!exists("/usr/bin/assimp") || !exists(MODELS + "BVH") || !exists(MODELS + "X"))
      GTEST_SKIP() << "assimp-utils or assimp-testmodels not installed";
  }
};
}  // namespace

// assimp makes a node per joint and end site, an animation channel per joint
// that has channels, and counts the animation's duration in frames from 0.
TEST_F(MotionModelsTest, BvhJointsFramesAndFrameTimesAgree) {
  for (const char* name : {"01_01.bvh", "01_03.bvh", "Boxing_Toes.bvh"}) {
    const std::string path = MODELS + "BVH/" + name;
    vemo_BVHMotion motion;
    ASSERT_TRUE(motion.readBVHFile(path)) << name << ": " << motion.getFailure();
    EXPECT_EQ(motion.getJointCount(), assimpInfoValue(path, "Nodes")) << name;
    const DumpAnimation oracle = assimpFirstAnimation(path);
    ASSERT_GT(oracle.ticksPerSecond, 0.0) << name;
    EXPECT_EQ(motion.getFrameCount(), std::lround(oracle.duration) + 1) << name;
    EXPECT_NEAR(motion.getFrameTime(), 1.0 / oracle.ticksPerSecond, 1e-6) << name;
    int animated = 0;
    for (int j = 0; j < motion.getJointCount(); ++j) animated += motion.makeFrameAnimation(j) != nullptr;
    EXPECT_EQ(animated, oracle.channels) << name;
  }
}

// One Mesh block per file here. assimp splits a mesh by material into several
// and makes one vertex per face corner; we keep the whole block with the
// file's own vertex list. So: our faces = the sum of assimp's faces, our face
// corners = the sum of assimp's vertices, and frames carrying skin weights =
// assimp's bones less the SkinWeights blocks that name no frame of the file
// (assimp keeps those as bones; we have no frame to bind them to).
TEST_F(MotionModelsTest, TextXMeshCountsAgree) {
  const struct {
    const char* file;
    const char* object;
    int firstMesh, lastMesh;
    int unboundSkins;
  } cases[] = {
      {"test.x", "", 0, 0, 0},
      {"TestFormatDetection", "", 0, 0, 0},
      {"test_cube_text.x", "", 0, 0, 0},
      {"anim_test.x", "", 0, 0, 2},  // "joint3" and "joint4" have no Frame
      {"kwxport_test_cubewithvcolors.x", "", 0, 2, 0},
      {"Testwuson.X", "", 0, 0, 0},
      // Three Mesh blocks, each in a frame named like assimp's mesh.
      {"BCN_Epileptic.X", "Torso", 0, 0, 0},
      {"BCN_Epileptic.X", "Head", 1, 1, 0},
      {"BCN_Epileptic.X", "Legs", 2, 2, 0},
  };
  for (const auto& c : cases) {
    const std::string path = MODELS + "X/" + c.file;
    FaceCollector target;
    vemo_D3DXAnimation animation;
    vemo_D3DXParser parser;
    parser.setTarget(&target);
    parser.setAnimation(&animation);
    ASSERT_TRUE(parser.ReadData(path, c.object, -1)) << c.file << ": " << parser.getFailure();
    const MeshCounts oracle = assimpMeshes(path, c.firstMesh, c.lastMesh);
    ASSERT_EQ(oracle.meshes, c.lastMesh - c.firstMesh + 1) << c.file;
    EXPECT_EQ(static_cast<long>(target.faces.size()), oracle.faces) << c.file << " " << c.object;
    EXPECT_EQ(static_cast<long>(target.cornerCount()), oracle.vertices) << c.file << " " << c.object;
    int skinned = 0;
    for (int f = 0; f < animation.getFrameCount(); ++f) skinned += animation.getFrame(f)->skinData != nullptr;
    if (oracle.bones > 0) {
      EXPECT_EQ(skinned, oracle.bones - c.unboundSkins) << c.file << " " << c.object;
    }
  }
}

TEST_F(MotionModelsTest, AnimatedXFramesAgree) {
  for (const char* name : {"anim_test.x", "Testwuson.X", "BCN_Epileptic.X"}) {
    const std::string path = MODELS + "X/" + name;
    FaceCollector target;
    vemo_D3DXAnimation animation;
    ASSERT_TRUE(readX(path, target, animation)) << name;
    int animated = 0;
    for (int f = 0; f < animation.getFrameCount(); ++f) animated += animation.getFrame(f)->animation != nullptr;
    EXPECT_EQ(animated, assimpFirstAnimation(path).channels) << name;
  }
}

// The file's one-key animation of Torso is its bind pose: posed by the key
// (a quaternion) it must sit where its frame matrix puts it at rest.
TEST_F(MotionModelsTest, BindPoseKeyMatchesTheFrameMatrix) {
  FaceCollector target;
  vemo_D3DXAnimation animation;
  vemo_D3DXParser parser;
  parser.setTarget(&target);
  parser.setAnimation(&animation);
  ASSERT_TRUE(parser.ReadData(MODELS + "X/BCN_Epileptic.X", "Torso", -1));
  const int torso = animation.findFrame("Torso");
  ASSERT_GE(torso, 0);
  ASSERT_NE(animation.getFrame(torso)->animation, nullptr);
  animation.setTime(0.0);
  const vemo_GeneralMatrix posed = animation.getFrame(torso)->globalMatrix;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(posed.m[i], animation.getFrame(torso)->transformMatrix.m[i], 1e-5) << i;
}

TEST_F(MotionModelsTest, BinaryAndCompressedXAreRefusedWithAReason) {
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"test_cube_binary.x", "binary .x files are not read"},
      {"fromtruespace_bin32.x", "binary .x files are not read"},
      {"test_cube_compressed.x", "compressed .x files are not read"},
      {"OV_GetNextToken", "compressed .x files are not read"},
  };
  for (const auto& c : cases) {
    vemo_IndexFaceSet faceSet;
    faceSet.buildSphere(2, 1.0);
    ErrorCapture capture;
    vemo_D3DXParser parser;
    parser.setTarget(&faceSet);
    EXPECT_FALSE(parser.ReadData(MODELS + "X/" + c.file, "", -1)) << c.file;
    EXPECT_EQ(parser.getFailure(), c.reason) << c.file;
    EXPECT_TRUE(onlyError(capture, "vemo_D3DXParser", "ReadData", 9, "")) << c.file;
    EXPECT_EQ(faceSet.getVertexCount(), 26) << c.file;
  }
}

// Every frame sits in the frame tree under the frame assimp names as its
// parent node (assimp's top node standing for the tree's root).
TEST_F(MotionModelsTest, FrameTreeParentsAgree) {
  for (const char* name : {"anim_test.x", "Testwuson.X", "BCN_Epileptic.X"}) {
    SCOPED_TRACE(name);
    const std::string path = MODELS + "X/" + name;
    FaceCollector target;
    vemo_D3DXAnimation animation;
    ASSERT_TRUE(readX(path, target, animation));
    ASSERT_GT(animation.getFrameCount(), 1);
    const vemo_Tree& tree = animation.getFrameTree();
    int compared = 0;
    for (const auto& [node, parent] : assimpNodeParents(path)) {
      const vemo_TreeData* ours = tree.findByName(node);
      if (!ours) continue;
      const vemo_TreeData* ourParent = ours->getParent();
      EXPECT_EQ(ourParent == tree.getRoot() ? std::string() : ourParent->getName(), parent) << node;
      ++compared;
    }
    EXPECT_EQ(compared, animation.getFrameCount());
  }
}
