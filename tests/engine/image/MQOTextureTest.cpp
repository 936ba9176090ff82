// The texture shapes reading MQO documents written here by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/image/IFSTexture.h"
#include "engine/image/MeshTexture.h"
#include "engine/shape/IndexFaceSet.h"

namespace {
// Two quadrilaterals folded along the shared edge 1-2 (x = 1), each with the
// texture's left or right half; the shared corners meet two coordinates.
const char* const FOLD =
    "Metasequoia Document\n"
    "Format Text Ver 1.0\n"
    "Object \"fold\" {\n"
    "\tvertex 6 {\n"
    "\t\t0 0 0\n\t\t1 0 0\n\t\t1 1 0\n\t\t0 1 0\n\t\t2 0 1\n\t\t2 1 1\n"
    "\t}\n"
    "\tface 2 {\n"
    "\t\t4 V(0 3 2 1) M(0) UV(0 1 0 0 0.5 0 0.5 1)\n"
    "\t\t4 V(1 2 5 4) M(1) UV(0.25 1 0.25 0 1 0 1 1)\n"
    "\t}\n"
    "}\n"
    "Eof\n";

const uint8_t* bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }
}  // namespace

TEST(MQOTextureTest, IfsTextureSplitsTheSeamAndGroupsTheCopies) {
  vemo_Image image(64, 64);
  vemo_IFSTexture texture(&image);
  ASSERT_TRUE(texture.readMQOData(bytes(FOLD), std::strlen(FOLD), "fold", -1, 1));
  const vemo_IndexFaceSet& set = *texture.getIndexFaceSet();
  // Vertices 1 and 2 of the file carry u 0.5 in the first face and 0.25 in
  // the second: two copies appended after the six originals.
  ASSERT_EQ(set.getVertexCount(), 8);
  ASSERT_EQ(set.getFaceCount(), 4);
  const std::vector<std::vector<int32_t>>& groups = texture.getVertexGroups();
  ASSERT_EQ(groups.size(), 8u);
  int grouped = 0;
  for (size_t v = 0; v < groups.size(); ++v) {
    for (int32_t copy : groups[v]) {
      ++grouped;
      const vemo_Vector a = set.getVertexPosition(int(v)), b = set.getVertexPosition(copy);
      EXPECT_DOUBLE_EQ(a.x, b.x);
      EXPECT_DOUBLE_EQ(a.y, b.y);
      EXPECT_DOUBLE_EQ(a.z, b.z);
    }
  }
  EXPECT_EQ(grouped, 2);
  // Stored as (u, 1 - v) per corner: every corner on x = 0 has s 0, every
  // corner of the second face at x = 2 has s 1.
  for (int f = 0; f < 4; ++f)
    for (int k = 0; k < 3; ++k) {
      const vemo_Vector p = set.getVertexPosition(set.getFaceVertex(f, k));
      const vemo_TexCoord c = texture.getTextureCoord(f, k);
      const float s = p.x == 0.0 ? 0.0f : p.x == 2.0 ? 1.0f : f < 2 ? 0.5f : 0.25f;
      EXPECT_FLOAT_EQ(c.s, s);
      EXPECT_FLOAT_EQ(c.t, p.y == 0.0 ? 0.0f : 1.0f);
    }
  // Connect mode averages the normals over each group: the fold's copies
  // share one normal between the two faces' directions.
  for (size_t v = 0; v < groups.size(); ++v)
    for (int32_t copy : groups[v]) {
      const vemo_Vector a = set.getVertexNormal(int(v)), b = set.getVertexNormal(copy);
      EXPECT_NEAR(a.x, b.x, 1e-6);
      EXPECT_NEAR(a.z, b.z, 1e-6);
      EXPECT_NEAR(a.length(), 1.0, 1e-6);
    }
  // Moving an original moves its copy with it.
  ASSERT_FALSE(groups[1].empty());
  EXPECT_TRUE(texture.moveVPosition(1, vemo_Vector(1, 0, 5)));
  EXPECT_DOUBLE_EQ(set.getVertexPosition(groups[1][0]).z, 5.0);
}

TEST(MQOTextureTest, IfsTextureOptionsFilterAndKeepTheSeam) {
  struct Case {
    int filter;
    int split;
    int vertices;
    int faces;
  };
  const Case cases[] = {{-1, 0, 6, 4}, {0, 1, 4, 2}, {1, 1, 4, 2}, {2, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    vemo_Image image(64, 64);
    vemo_IFSTexture texture(&image);
    ASSERT_TRUE(texture.readMQOData(bytes(FOLD), std::strlen(FOLD), "fold", c.filter, c.split));
    EXPECT_EQ(texture.getIndexFaceSet()->getVertexCount(), c.vertices);
    EXPECT_EQ(texture.getIndexFaceSet()->getFaceCount(), c.faces);
    for (const std::vector<int32_t>& group : texture.getVertexGroups()) EXPECT_TRUE(group.empty());
  }
}

TEST(MQOTextureTest, IfsTextureFailsOnDamageAndKeepsItsFaceSet) {
  vemo_IFSTexture texture;
  const std::string damaged = std::string(FOLD).replace(std::string(FOLD).find("4 V(0 3 2 1)"), 12, "4 V(0 3 2 9)");
  ASSERT_TRUE(texture.readMQOData(bytes(FOLD), std::strlen(FOLD), "fold", -1, 1));
  EXPECT_FALSE(texture.readMQOData(bytes(damaged.c_str()), damaged.size(), "fold", -1, 1));
  EXPECT_EQ(texture.getIndexFaceSet()->getVertexCount(), 8);
  EXPECT_FALSE(texture.readMQOFile(::testing::TempDir() + "missing.mqo", "fold", -1, 1));
}

TEST(MQOTextureTest, MeshTextureGetsOneTrianglePerFaceFromAFile) {
  const std::string path = ::testing::TempDir() + "fold.mqo";
  std::ofstream(path) << FOLD;
  vemo_MeshTexture mesh;
  mesh.setTriNum(9);
  ASSERT_TRUE(mesh.readMQOFile(path, "fold", 1));
  ASSERT_EQ(mesh.getTriNum(), 4);
  // The first quadrilateral 0 3 2 1 is stored 2 3 0 1 and split into the
  // triangles 2 3 0 and 2 0 1.
  const double x[2][3] = {{1, 0, 0}, {1, 0, 1}};
  const float s[2][3] = {{0.5f, 0, 0}, {0.5f, 0, 0.5f}};
  const float t[2][3] = {{1, 1, 0}, {1, 0, 0}};
  for (int tri = 0; tri < 2; ++tri)
    for (int v = 0; v < 3; ++v) {
      EXPECT_DOUBLE_EQ(mesh.getVertexPos(tri, v).x, x[tri][v]);
      EXPECT_FLOAT_EQ(mesh.getTextureCoord(tri, v).s, s[tri][v]);
      EXPECT_FLOAT_EQ(mesh.getTextureCoord(tri, v).t, t[tri][v]);
    }
  EXPECT_DOUBLE_EQ(mesh.getVertexPos(3, 0).z, 1.0);
  vemo_MeshTexture other;
  EXPECT_TRUE(other.readMQOFile(path, "no such object", 1));
  EXPECT_EQ(other.getTriNum(), 0);
  std::remove(path.c_str());
}
