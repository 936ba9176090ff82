// The .x text reader and the skin animation on small files written here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/file/BVHMotion.h"
#include "engine/file/D3DXParser.h"
#include "engine/shape/D3DXAnimation.h"
#include "engine/shape/IndexFaceSet.h"
#include "support/ErrorCapture.h"
#include "tests/engine/file/FaceCollector.h"
#include "support/FileText.h"

namespace {
// The identity written in the file's form: sixteen comma-separated numbers closed by ";;".
const char* const IDENTITY = "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;";
// Row-vector form, as the file stores it: the translation is the last row.
const char* const SHIFT_X2 = "1,0,0,0,0,1,0,0,0,0,1,0,2,0,0,1;;";

// Builds a Frame chunk whose FrameTransformMatrix comes first, with any inner text placed before
// the closing brace. Nesting calls therefore builds a frame hierarchy, and a mesh passed in
// belongs to this frame.
std::string frame(const std::string& name, const std::string& matrix, const std::string& inside = "") {
  return "Frame " + name + " {\n FrameTransformMatrix {\n  " + matrix + "\n }\n" + inside + "}\n";
}

// Two triangles over four vertices; vertex 0 at (1, 1, 1).
std::string mesh(const std::string& inside = "") {
  // The inner text goes in before the closing brace, so chunks such as SkinWeights,
  // MeshTextureCoords or MeshMaterialList become children of this mesh. Face 1 is (0, 1, 2), the
  // face the material and skin checks look at.
  return "Mesh body {\n 4;\n 1.0;1.0;1.0;,\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n 2;\n 3;1,2,3;,\n 3;0,1,2;;\n" + inside +
         "}\n";
}

// Puts the text-format header in front; RefusalsReportTheirCodes shows the binary, compressed and
// unknown format fields being refused.
std::string xfile(const std::string& body) { return "xof 0303txt 0032\n" + body; }

// Vertex 0 half on Shifted (a translation by (2, 0, 0)) and half on Still
// (the identity); the other vertices wholly on Still.
std::string twoBones() {
  // Each SkinWeights gives the bone name, the vertex count, the vertex indices, their weights and
  // an offset matrix. With identity offsets, a bone's global matrix moves its vertices directly.
  // Vertex 0's weights add to 1 across the two chunks.
  const std::string skins =
      " SkinWeights {\n  \"Shifted\";\n  1;\n  0;\n  0.5;\n  " + std::string(IDENTITY) +
      "\n }\n SkinWeights {\n  \"Still\";\n  4;\n  0,1,2,3;\n  0.5,1,1,1;\n  " + IDENTITY + "\n }\n";
  // Frames are numbered in order of appearance: Root is 0, Shifted 1 and Still 2. The influence
  // checks rely on this order.
  return xfile(frame("Root", IDENTITY, frame("Shifted", SHIFT_X2) + frame("Still", IDENTITY) + mesh(skins)));
}

void expectNear(const vemo_Vector& v, double x, double y, double z) {
  EXPECT_NEAR(v.x, x, 1e-6);
  EXPECT_NEAR(v.y, y, 1e-6);
  EXPECT_NEAR(v.z, z, 1e-6);
}

// Points the parser at the face set and at that set's own animation, so frames, skin and keys land
// where applyAnimation reads them. An option of -1 keeps every material. The empty object name
// reads the only mesh these files hold.
bool readInto(vemo_IndexFaceSet& faceSet, const std::string& text, int option = -1, const std::string& object = "") {
  vemo_D3DXParser parser;
  parser.setTarget(&faceSet);
  parser.setAnimation(faceSet.getOwnAnimation());
  return parser.readD3DXData(text.data(), text.size(), object, option);
}
}  // namespace

TEST(D3DXParser, MeshFramesAndSkin) {
  vemo_IndexFaceSet faceSet;
  ASSERT_TRUE(readInto(faceSet, twoBones()));
  EXPECT_EQ(faceSet.getVertexCount(), 4);
  EXPECT_EQ(faceSet.getFaceCount(), 2);
  // Face 1 is written "3;0,1,2", so a first index of 0 shows that the face set keeps the file's
  // indices counted from 0.
  EXPECT_EQ(faceSet.getFaceVertex(1, 0), 0);
  vemo_D3DXAnimation* animation = faceSet.getAnimation();
  ASSERT_EQ(animation->getFrameCount(), 3);
  EXPECT_EQ(animation->getFrame(0)->name, "Root");
  // The child frame holds the address of its parent's global matrix, not a value of its own.
  EXPECT_EQ(animation->getFrame(1)->parentGlobal, &animation->getFrame(0)->globalMatrix);
  ASSERT_EQ(animation->getInfluences(0).size(), 2u);
  // Influences follow the order of the SkinWeights chunks: Shifted's chunk comes first, and
  // Shifted is frame 1.
  EXPECT_EQ(animation->getInfluences(0)[0].frame, 1);
  EXPECT_DOUBLE_EQ(animation->getInfluences(0)[0].weight, 0.5);
}

// Hand computation: 0.5 * ((1, 1, 1) + (2, 0, 0)) + 0.5 * (1, 1, 1) = (2, 1, 1).
TEST(D3DXParser, TwoBoneSkinningMovesHalfTheShift) {
  vemo_IndexFaceSet faceSet;
  ASSERT_TRUE(readInto(faceSet, twoBones()));
  faceSet.applyAnimation(0.0);
  expectNear(faceSet.getVertexPosition(0), 2, 1, 1);
  // Vertex 2 at (1, 0, 0) rests wholly on the identity bone, so it stays where it is.
  expectNear(faceSet.getVertexPosition(2), 1, 0, 0);
  // Vertex 99 has no influences, so the result is (0, 0, 0) rather than the position passed in.
  expectNear(faceSet.getAnimation()->getAnimatedPosition(99, vemo_Vector(1, 1, 1)), 0, 0, 0);
}

TEST(D3DXParser, WithoutSkinWeightsTheMeshFollowsItsFrame) {
  vemo_IndexFaceSet faceSet;
  ASSERT_TRUE(readInto(faceSet, xfile(frame("Holder", SHIFT_X2, mesh())))) ;
  faceSet.applyAnimation(0.0);
  // With no SkinWeights, the mesh takes its enclosing frame's matrix: (1, 1, 1) + (2, 0, 0) = (3,
  // 1, 1).
  expectNear(faceSet.getVertexPosition(0), 3, 1, 1);
}

// Position keys (0, 0, 0) at 0 and (10, 0, 0) at 10; rotation and scale keys
// from 0 (or from 1, which leaves the frame without a start time).
std::string animated(const char* scaleStart) {
  // Key type 0 carries four-value rotations, type 1 three-value scales and type 2 three-value
  // positions. Each key is written as time; value count; values. The scale start time is spliced
  // in so that one test can move it off 0.
  const std::string keys = std::string("AnimationSet walk {\n Animation {\n  { Holder }\n") +
                           "  AnimationKey {\n   0;\n   1;\n   0;4;1,0,0,0;;;\n  }\n" +
                           "  AnimationKey {\n   1;\n   1;\n   " + scaleStart + ";3;1,1,1;;;\n  }\n" +
                           "  AnimationKey {\n   2;\n   2;\n   0;3;0,0,0;;,\n   10;3;10,0,0;;;\n  }\n }\n}\n";
  // Holder keeps the SHIFT_X2 file matrix, which serves as the rest pose outside the keyed times.
  return xfile(frame("Holder", SHIFT_X2, mesh()) + keys);
}

TEST(D3DXParser, KeysInterpolateAfterTheStartAndRestBefore) {
  vemo_IndexFaceSet faceSet;
  ASSERT_TRUE(readInto(faceSet, animated("0")));
  // At time 5 the position key is half way, at (5, 0, 0). It replaces the file shift instead of
  // adding to it: (1, 1, 1) + (5, 0, 0) = (6, 1, 1), not 8.
  faceSet.applyAnimation(5.0);
  expectNear(faceSet.getVertexPosition(0), 6, 1, 1);
  // Past the last key the position holds at (10, 0, 0), which gives x = 11.
  faceSet.applyAnimation(20.0);
  expectNear(faceSet.getVertexPosition(0), 11, 1, 1);
  // Before the first key the frame falls back to its file matrix with its shift of 2, which gives
  // x = 3.
  faceSet.applyAnimation(-1.0);
  expectNear(faceSet.getVertexPosition(0), 3, 1, 1);
}

TEST(D3DXParser, ScaleKeysFromALaterTimeKeepTheRestPose) {
  vemo_IndexFaceSet faceSet;
  ASSERT_TRUE(readInto(faceSet, animated("1")));
  // Even at time 5, where the position keys alone would give (6, 1, 1), the frame keeps its file
  // matrix.
  faceSet.applyAnimation(5.0);
  expectNear(faceSet.getVertexPosition(0), 3, 1, 1);
}

// A quarter turn about +Z, taking x to y: the file writes the matrix for row
// vectors and the key (w, x, y, z) as the quaternion of that row-vector
// matrix read as a column matrix, (h, 0, 0, -h); both must pose alike.
TEST(D3DXParser, RotationKeysAgreeWithTheFileMatrices) {
  const double h = std::sqrt(0.5);
  // The row-vector matrix of the quarter turn: its first row sends x to (0, 1, 0).
  const std::string turn = "0,1,0,0,-1,0,0,0,0,0,1,0,0,0,0,1;;";
  // Scale keys of 1 and a zero position key leave the rotation as the only thing posing the frame
  // at time 0.
  const std::string keys = "AnimationSet a {\n Animation {\n  { Holder }\n  AnimationKey {\n   0;\n   1;\n   0;4;" +
                           std::to_string(h) + ",0,0,-" + std::to_string(h) +
                           ";;;\n  }\n  AnimationKey {\n   1;\n   1;\n   0;3;1,1,1;;;\n  }\n"
                           "  AnimationKey {\n   2;\n   1;\n   0;3;0,0,0;;;\n  }\n }\n}\n";
  vemo_IndexFaceSet faceSet;
  ASSERT_TRUE(readInto(faceSet, xfile(frame("Holder", turn, mesh()) + keys)));
  // Time -1 lies before every key, so this pose comes from the file matrix.
  faceSet.applyAnimation(-1.0);
  const vemo_Vector rest = faceSet.getVertexPosition(2);
  faceSet.applyAnimation(0.0);
  const vemo_Vector keyed = faceSet.getVertexPosition(2);
  expectNear(keyed, rest.x, rest.y, rest.z);
  // Vertex 2 is (1, 0, 0), and a quarter turn that takes x to y puts it at (0, 1, 0).
  expectNear(keyed, 0, 1, 0);
}

TEST(D3DXParser, MaterialFilterKeepsOneMaterialRenumbered) {
  // Two materials, then two face entries: face 0 uses material 0 and face 1 uses material 1.
  const std::string list = " MeshMaterialList {\n  2;\n  2;\n  0,\n  1;;\n  { Red }\n  { Blue }\n }\n";
  FaceCollector target;
  vemo_D3DXParser parser;
  parser.setTarget(&target);
  const std::string text = xfile(frame("Holder", IDENTITY, mesh(list)));
  // Option 1 keeps only the faces of material 1, which here is face 1, (0, 1, 2).
  ASSERT_TRUE(parser.readD3DXData(text.data(), text.size(), "", 1)) << parser.getFailure();
  ASSERT_EQ(target.faces.size(), 1u);
  EXPECT_EQ(target.vertices.size(), 3u);
  // The kept face's vertices are renumbered densely and passed counted from 1, with original
  // vertex 0 at (1, 1, 1) first.
  EXPECT_EQ(target.faces[0], (std::vector<int>{1, 2, 3}));
  expectNear(target.vertices[0], 1, 1, 1);
  // A second read with -1 replaces the collected lists rather than adding to them: the result is 2
  // faces and 4 vertices, not 3 and 7.
  ASSERT_TRUE(parser.readD3DXData(text.data(), text.size(), "", -1));
  EXPECT_EQ(target.faces.size(), 2u);
  EXPECT_EQ(target.vertices.size(), 4u);
}

TEST(D3DXParser, ObjectNameChoosesTheMesh) {
  const std::string text =
      xfile(frame("First", IDENTITY, mesh()) +
            frame("Second", IDENTITY,
                  "Mesh other {\n 3;\n 0;0;0;,\n 5;0;0;,\n 0;5;0;;\n 1;\n 3;0,1,2;;\n}\n"));
  FaceCollector target;
  vemo_D3DXParser parser;
  parser.setTarget(&target);
  // The name may match the enclosing frame ("Second") or the mesh itself ("other"). Both pick the
  // three-vertex mesh.
  ASSERT_TRUE(parser.readD3DXData(text.data(), text.size(), "Second", -1));
  EXPECT_EQ(target.vertices.size(), 3u);
  ASSERT_TRUE(parser.readD3DXData(text.data(), text.size(), "other", -1));
  EXPECT_EQ(target.vertices.size(), 3u);
  ErrorCapture capture;
  // A name that matches nothing fails with code 8, the same code given when a file has no Mesh at
  // all.
  EXPECT_FALSE(parser.readD3DXData(text.data(), text.size(), "Third", -1));
  EXPECT_TRUE(onlyError(capture, "vemo_D3DXParser", "ReadData", 8, ""));
}

TEST(D3DXParser, RefusalsReportTheirCodes) {
  const struct {
    std::string text;
    int code;
    const char* reason;
  } cases[] = {
      {"xof 0303bin 0032\n", 9, "binary .x files are not read"},
      {"xof 0303bzip0032\n", 9, "compressed .x files are not read"},
      {"xof 0303txx 0032\n", 9, "format \"0303txx\" is not text"},
      {"solid x\n", 9, "no \"xof\" header"},
      {"", 9, "empty file"},
      {xfile("}\n"), 7, "line 2: \"}\" without open chunk"},
      {xfile(frame("A", IDENTITY)), 8, "no Mesh"},
      {xfile(frame("A", "1,0,0;;", mesh())), 1, "line 5: unreadable FrameTransformMatrix"},
      {xfile(frame("A", IDENTITY, mesh(" MeshTextureCoords {\n  2;\n  0;0;;\n }\n"))), 3,
       "line 18: unreadable MeshTextureCoords"},
      {xfile(frame("A", IDENTITY, mesh(" MeshMaterialList {\n  1;\n  2;\n  0,3;;\n }\n"))), 4,
       "line 19: unreadable MeshMaterialList"},
      {xfile(frame("A", IDENTITY, mesh(" SkinWeights {\n  \"A\";\n  1;\n  9;\n  1;\n  " + std::string(IDENTITY) +
                                       "\n }\n"))),
       5, "line 21: unreadable SkinWeights"},
      {xfile(frame("A", IDENTITY, mesh()) +
             "AnimationSet s {\n Animation {\n  { A }\n  AnimationKey {\n   4;\n   1;\n   0;16;" + IDENTITY +
             "\n  }\n }\n}\n"),
       6, "line 24: unreadable AnimationKey"},
  };
  // Every refusal must leave exactly one ReadData report with the case's code, a failure text that
  // names the line where one applies, and no build of the target. The MeshMaterialList case gives
  // face material 3 when one material exists. The SkinWeights case names vertex 9 of four. The
  // AnimationKey case uses key type 4.
  for (const auto& c : cases) {
    FaceCollector target;
    vemo_D3DXParser parser;
    parser.setTarget(&target);
    ErrorCapture capture;
    EXPECT_FALSE(parser.readD3DXData(c.text.data(), c.text.size(), "", -1)) << c.text;
    EXPECT_TRUE(onlyError(capture, "vemo_D3DXParser", "ReadData", c.code, "")) << c.text;
    EXPECT_EQ(parser.getFailure(), c.reason) << c.text;
    EXPECT_EQ(target.builds, 0);
  }
}

TEST(D3DXParser, MeshShapeFailuresReportTheShapeParserFirst) {
  const struct {
    std::string text;
    std::vector<std::pair<std::string, int>> records;
  } cases[] = {
      {xfile(mesh()), {{"SetFrameMatrix", 1}, {"ReadMeshData", 1}}},
      {xfile(frame("A", IDENTITY, "Mesh m {\n 3;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n 1;\n 5;0,1,2,0,1;;\n}\n")),
       {{"ReadMeshData", 3}}},
      {xfile(frame("A", IDENTITY, "Mesh m {\n 3;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n 1;\n 3;0,1,3;;\n}\n")),
       {{"ReadMeshData", 3}}},
      {xfile(frame("A", IDENTITY, "Mesh m {\n 99999999;\n 0;0;0;;\n}\n")), {{"ReadMeshData", 2}}},
      {xfile(frame("A", IDENTITY, "Mesh m {\n 3;\n 0;0;0;,\n 1;0;0;;\n}\n")), {{"ReadMeshData", 2}}},
  };
  // Reports from vemo_D3DXShapeParser come first, in the listed order, and one code 2 report from
  // vemo_D3DXParser closes the list. A mesh outside any frame fails SetFrameMatrix before
  // ReadMeshData. A five-index face and an index of 3 on three vertices give code 3. A vertex
  // count larger than the vertices present gives code 2.
  for (const auto& c : cases) {
    FaceCollector target;
    vemo_D3DXParser parser;
    parser.setTarget(&target);
    ErrorCapture capture;
    EXPECT_FALSE(parser.readD3DXData(c.text.data(), c.text.size(), "", -1));
    const std::vector<vemo_ErrorRecord> records = capture.take();
    // The +1 counts the closing vemo_D3DXParser report.
    ASSERT_EQ(records.size(), c.records.size() + 1) << c.text;
    for (size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(records[i].className, "vemo_D3DXShapeParser");
      EXPECT_EQ(records[i].methodName, c.records[i].first);
      EXPECT_EQ(records[i].errorCode, c.records[i].second);
    }
    EXPECT_EQ(records.back().className, "vemo_D3DXParser");
    EXPECT_EQ(records.back().errorCode, 2);
  }
}

TEST(D3DXParser, MixedFaceSizesAreSplitIntoTriangles) {
  const std::string text = xfile(frame(
      "A", IDENTITY, "Mesh m {\n 5;\n 0;0;0;,\n 1;0;0;,\n 1;1;0;,\n 0;1;0;,\n 2;2;0;;\n 2;\n 4;0,1,2,3;,\n 3;1,4,2;;\n}\n"));
  vemo_IndexFaceSet faceSet;
  ASSERT_TRUE(readInto(faceSet, text));
  // The quad 0, 1, 2, 3 splits into two triangles and the triangle stays as it is, which makes 3
  // faces.
  EXPECT_EQ(faceSet.getFaceCount(), 3);
  EXPECT_EQ(faceSet.getFaceType(), 1);
}

// The BVH joints drive the frames of the same names: Holder follows the
// root's x position and its quarter turn about Z. Hand computation for
// vertex 0 at (1, 1, 1): frame 1 gives Rz(90) (1, 1, 1) + (10, 0, 0) = (9, 1, 1);
// half way, Rz(45) (1, 1, 1) + (5, 0, 0) = (5, sqrt 2, 1).
TEST(D3DXParser, BVHMotionDrivesFramesByJointName) {
  // The root has four channels: x, y and z position, then a z rotation. Frame 0 is all zero; frame
  // 1 moves x to 10 and turns 90 degrees. Each frame lasts 0.5.
  const std::string bvh = "HIERARCHY\nROOT Holder\n{\n OFFSET 0 0 0\n CHANNELS 4 Xposition Yposition Zposition Zrotation\n"
                          " End Site\n {\n  OFFSET 0 1 0\n }\n}\nMOTION\nFrames: 2\nFrame Time: 0.5\n0 0 0 0\n10 0 0 90\n";
  vemo_BVHMotion motion;
  ASSERT_TRUE(motion.readBVHData(bvh.data(), bvh.size()));
  vemo_IndexFaceSet faceSet;
  ASSERT_TRUE(readInto(faceSet, animated("0")));
  // A null motion is refused.
  EXPECT_FALSE(faceSet.getAnimation()->setBVHMotion(nullptr));
  ASSERT_TRUE(faceSet.getAnimation()->setBVHMotion(&motion));
  // Time 0.5 divided by the frame time of 0.5 is frame 1. Neither the file shift of 2 nor the .x
  // position keys show in the result.
  faceSet.applyAnimation(0.5);
  expectNear(faceSet.getVertexPosition(0), 9, 1, 1);
  // Time 0.25 is half way between frames 0 and 1, so both the position and the angle are halved.
  faceSet.applyAnimation(0.25);
  expectNear(faceSet.getVertexPosition(0), 5, std::sqrt(2.0), 1);
}

TEST(D3DXParser, LoadD3DXReadsAFileAndCloneGetsItsOwnAnimation) {
  const std::string path = ::testing::TempDir() + "motion_two_bones.x";
  const std::string text = twoBones();
  ASSERT_TRUE(writeFile(path, text));
  vemo_IndexFaceSet source;
  source.buildSphere(2, 1.0);
  vemo_D3DXAnimation* shared = source.getAnimation();
  vemo_IndexFaceSet clone;
  clone.cloneShape(&source);
  ASSERT_TRUE(clone.loadD3DX(path, "", -1));
  // Loading a file into the clone turns it into a shape of its own with a fresh animation. The
  // source's animation is left with no frames.
  EXPECT_FALSE(clone.isClone());
  EXPECT_NE(clone.getAnimation(), shared);
  EXPECT_EQ(source.getAnimation()->getFrameCount(), 0);
  EXPECT_EQ(clone.getAnimation()->getFrameCount(), 3);
  EXPECT_FALSE(clone.loadD3DX(path + ".missing", "", -1));
  std::remove(path.c_str());
}

TEST(D3DXParser, ShapeParserPrintsItsLists) {
  const std::string text = xfile(frame(
      "A", IDENTITY,
      "Mesh m {\n 3;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n 1;\n 3;0,1,2;;\n MeshTextureCoords {\n  1;\n  0.5;0.25;;\n }\n"
      " MeshMaterialList {\n  1;\n  1;\n  0;;\n }\n}\n"));
  FaceCollector target;
  vemo_D3DXParser parser;
  parser.setTarget(&target);
  ASSERT_TRUE(parser.readD3DXData(text.data(), text.size(), "", -1));
  ErrorCapture capture;
  // print sends each line through error reporting, and ErrorCapture collects each line as a
  // record.
  parser.getShapeParser().print();
  std::vector<std::string> messages;
  for (const vemo_ErrorRecord& record : capture.take()) messages.push_back(record.message);
  // Faces print counted from 1. The texture v of 0.25 prints as 0.75, that is 1 - 0.25.
  const std::vector<std::string> expected = {
      "vsize = 3", "v[0]\t= (0.000000, 0.000000, 0.000000)", "v[1]\t= (1.000000, 0.000000, 0.000000)",
      "v[2]\t= (0.000000, 1.000000, 0.000000)", "fSize = 1", "f[0]\t= (1, 2, 3)", "tSize = 1",
      "t[0]\t= (0.500000, 0.750000)", "mSize = 1", "m[0]\t = 0"};
  EXPECT_EQ(messages, expected);
}

namespace {
// The names of a node's children in order.
std::vector<std::string> childNames(const vemo_TreeData* node) {
  std::vector<std::string> names;
  for (const vemo_TreeData* child : node->getChildren()) names.push_back(child->getName());
  return names;
}
}  // namespace

// Root holds Shifted and Still, Still holds Tip; the mesh sits in Root.
TEST(D3DXParser, TheFrameHierarchyIsATreeWalkableByNameAndParent) {
  const std::string text =
      xfile(frame("Root", IDENTITY, frame("Shifted", SHIFT_X2) + frame("Still", IDENTITY, frame("Tip", SHIFT_X2)) +
                                        mesh()));
  vemo_IndexFaceSet faceSet;
  ASSERT_TRUE(readInto(faceSet, text));
  const vemo_D3DXAnimation& animation = *faceSet.getAnimation();
  // The same tree reference is checked again after the second read below.
  const vemo_Tree& tree = animation.getFrameTree();
  // The tree's own root carries no frame; the file's Root frame is its only child.
  EXPECT_EQ(tree.getRoot()->getName(), "_D3DXAnimation_root");
  EXPECT_EQ(animation.getNodeFrame(tree.getRoot()), nullptr);
  EXPECT_EQ(childNames(tree.getRoot()), (std::vector<std::string>{"Root"}));
  EXPECT_EQ(childNames(tree.findByName("Root")), (std::vector<std::string>{"Shifted", "Still"}));
  const vemo_TreeData* tip = tree.findByName("Tip");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->getParent()->getName(), "Still");
  // Depth counts from the tree root: Root is 1, Still 2 and Tip 3.
  EXPECT_EQ(tip->getDepth(), 3);
  // Each node carries its frame, the same object the frame list holds.
  EXPECT_EQ(animation.getNodeFrame(tip), animation.getFrame(animation.findFrame("Tip")));
  // The file's thirteenth number, the x shift of 2, is found at m[3].
  EXPECT_DOUBLE_EQ(animation.getNodeFrame(tip)->transformMatrix.m[3], 2.0);
  vemo_Tree other("other");
  // The lookup goes by node, not by name: a Tip node from another tree has no frame.
  EXPECT_EQ(animation.getNodeFrame(other.addNode(other.getRoot(), "Tip")), nullptr);

  // A second read starts a new tree.
  ASSERT_TRUE(readInto(faceSet, twoBones()));
  // The tree holds the root plus Root, Shifted and Still; the old Tip is gone.
  EXPECT_EQ(tree.getNodeList().size(), 4u);
  EXPECT_EQ(tree.findByName("Tip"), nullptr);
  faceSet.getAnimation()->clear();
  // clear leaves only the root node.
  EXPECT_EQ(tree.getNodeList().size(), 1u);
}

TEST(D3DXParser, EveryChunkIsANodeOfTheChunkTree) {
  const std::string text = xfile("Header {\n 1;\n 0;\n 1;\n}\n" +
                                 frame("Root", SHIFT_X2, mesh(" MeshTextureCoords {\n  4;\n  0;0;,\n  1;0;,\n  1;1;,\n"
                                                              "  0;1;;\n }\n")));
  FaceCollector target;
  vemo_D3DXParser parser;
  parser.setTarget(&target);
  ASSERT_TRUE(parser.readD3DXData(text.data(), text.size(), "", -1));
  const vemo_Tree& tree = parser.getChunkTree();
  EXPECT_EQ(tree.getRoot()->getName(), "_D3DXParser_root");
  // Top-level chunks, Header included, become children of the parser root, named by their
  // template.
  EXPECT_EQ(childNames(tree.getRoot()), (std::vector<std::string>{"Header", "Frame"}));
  const vemo_TreeData* root = tree.getRoot()->getChildren()[1];
  EXPECT_EQ(childNames(root), (std::vector<std::string>{"FrameTransformMatrix", "Mesh"}));
  // Each chunk node holds a vemo_D3DXPropertyList with the template and object names and, for a
  // frame, its matrix, again with the x shift at m[3].
  const auto* frameProperties = dynamic_cast<const vemo_D3DXPropertyList*>(root->getObject());
  ASSERT_NE(frameProperties, nullptr);
  EXPECT_EQ(frameProperties->templateName, "Frame");
  EXPECT_EQ(frameProperties->objectName, "Root");
  EXPECT_DOUBLE_EQ(frameProperties->matrix.m[3], 2.0);
  EXPECT_FALSE(frameProperties->flag);
  const vemo_TreeData* meshNode = root->getChildren()[1];
  const auto* meshProperties = dynamic_cast<const vemo_D3DXPropertyList*>(meshNode->getObject());
  ASSERT_NE(meshProperties, nullptr);
  EXPECT_EQ(meshProperties->objectName, "body");
  EXPECT_TRUE(meshProperties->flag);
  // Only the nested chunk becomes a child of the mesh; its vertex and face lists do not become
  // nodes.
  EXPECT_EQ(childNames(meshNode), (std::vector<std::string>{"MeshTextureCoords"}));
}
