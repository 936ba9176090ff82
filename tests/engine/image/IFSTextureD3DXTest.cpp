// The index face set texture reading a text .x file: texture coordinates per
// corner (v counted from the image's top in the file) and the animation posed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/image/IFSTexture.h"
#include "engine/image/Image.h"
#include "engine/shape/D3DXAnimation.h"
#include "support/FileText.h"

namespace {
// One triangle in a frame shifted by (0, 0, 5) (row-vector matrix), with
// texture coordinates (0, 0), (1, 0), (0.25, 1).
const char* const TRIANGLE =
    "xof 0303txt 0032\n"
    "Frame Holder {\n FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,0,0,5,1;;\n }\n"
    " Mesh tri {\n  3;\n  0;0;0;,\n  1;0;0;,\n  0;1;0;;\n  1;\n  3;0,1,2;;\n"
    "  MeshTextureCoords {\n   3;\n   0;0;,\n   1;0;,\n   0.25;1;;\n  }\n }\n}\n";

std::string writeTemp(const std::string& name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  writeFile(path, text);
  return path;
}
}  // namespace

TEST(IFSTextureD3DX, CoordinatesAndRestPoseFromTheFile) {
  const std::string path = writeTemp("ifs_triangle.x", TRIANGLE);
  vemo_Image image(64, 64);
  vemo_IFSTexture texture(&image);
  ASSERT_TRUE(texture.readD3DXFile(path, "", -1));
  vemo_IndexFaceSet* faceSet = texture.getIndexFaceSet();
  ASSERT_EQ(faceSet->getFaceCount(), 1);
  const float expected[3][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {0.25f, 0.0f}};
  for (int corner = 0; corner < 3; ++corner) {
    const vemo_TexCoord t = texture.getTextureCoord(0, corner);
    EXPECT_FLOAT_EQ(t.s, expected[corner][0]) << corner;
    EXPECT_FLOAT_EQ(t.t, expected[corner][1]) << corner;
  }
  // applyAnimation(-1) followed the read: the mesh sits in its frame's rest pose.
  EXPECT_EQ(faceSet->getAnimation()->getFrameCount(), 1);
  EXPECT_NEAR(faceSet->getVertexPosition(1).x, 1.0, 1e-6);
  EXPECT_NEAR(faceSet->getVertexPosition(1).z, 5.0, 1e-6);
  EXPECT_FALSE(texture.readD3DXFile(path + ".missing", "", -1));
  std::remove(path.c_str());
}
