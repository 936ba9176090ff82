// The index face set texture reading Wavefront OBJ files: texture
// coordinates per vertex with seams split, the MTL's picture, and why a read
// failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image/IFSTexture.h"
#include "engine/shape/IndexFaceSet.h"
#include "support/FileText.h"

namespace {
// Two triangles of a square; vertex 1 is met with coordinates (0, 0) and
// (0.5, 0.5), a seam.
const char* const SEAM_SQUARE =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0.5 0.5\n"
    "f 1/1 2/2 3/3\nf 1/5 3/3 4/4\n";

// Writes the text under tempPath(name) and hands back the path so a test can pass it straight to a
// read. A failed write is recorded without stopping the test, and the read that follows then
// reports the missing file.
std::string written(const std::string& name, const std::string& text) {
  const std::string path = tempPath(name);
  EXPECT_TRUE(writeFile(path, text));
  return path;
}

// The coordinate of a corner back in image-relative terms.
vemo_TexCoord imageRelative(const vemo_IFSTexture& texture, int face, int corner, double sx, double sy) {
  // Stored coordinates are scaled into the power-of-two buffer, and sx, sy are the image-to-buffer
  // ratios. Dividing undoes that scaling: with a 100 x 50 image in a 128 x 64 buffer, u 1 is
  // stored as 0.78125, and 0.78125 / (100 / 128) gives 1 back.
  const vemo_TexCoord stored = texture.getTextureCoord(face, corner);
  return {static_cast<float>(stored.s / sx), static_cast<float>(stored.t / sy)};
}
}  // namespace

// Each distinct pair of position and coordinate becomes its own vertex, numbered in order of first
// use. The second face's 1/5 is new and becomes vertex 3, 3/3 reuses vertex 2, and 4/4 becomes
// vertex 4. Both members of a seam pair list each other.
TEST(OBJTextureTest, EachVertexAndCoordinatePairIsAVertexAndTheCopiesAreGrouped) {
  vemo_Image image(100, 50);  // buffer 128 x 64
  vemo_IFSTexture texture(&image);
  ASSERT_TRUE(texture.readOBJFile(written("seam.obj", SEAM_SQUARE))) << texture.getLastFailure();
  const vemo_IndexFaceSet& set = *texture.getIndexFaceSet();
  ASSERT_EQ(set.getVertexCount(), 5);
  ASSERT_EQ(set.getFaceCount(), 2);
  EXPECT_EQ(set.getFaceVertices(0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(set.getFaceVertices(1), (std::vector<int>{3, 2, 4}));
  EXPECT_EQ(set.getVertexPosition(3), vemo_Vector(0, 0, 0));
  const std::vector<std::vector<int32_t>> groups = {{3}, {}, {}, {0}, {}};
  EXPECT_EQ(texture.getVertexGroups(), groups);
  // Image-relative values per face and corner, as the vt lines name them.
  const float expected[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0.5f, 0.5f}, {1, 1}, {0, 1}}};
  for (int face = 0; face < 2; ++face)
    for (int corner = 0; corner < 3; ++corner) {
      const vemo_TexCoord st = imageRelative(texture, face, corner, 100.0 / 128, 50.0 / 64);
      EXPECT_FLOAT_EQ(st.s, expected[face][corner][0]) << face << " " << corner;
      EXPECT_FLOAT_EQ(st.t, expected[face][corner][1]) << face << " " << corner;
    }
  // Moving vertex 0 must carry its seam partner 3 along, since both stand for file vertex 1.
  ASSERT_TRUE(texture.moveVPosition(0, vemo_Vector(0, 0, 2)));
  EXPECT_EQ(set.getVertexPosition(3), vemo_Vector(0, 0, 2)) << "the seam copy moves along";
}

TEST(OBJTextureTest, WithoutAnImageTheMaterialsPictureIsRead) {
  vemo_Image picture(64, 32);
  picture.fillColor(200, 10, 10, 255);
  ASSERT_TRUE(picture.writePNG(tempPath("skin.png"), true));
  const std::string prefix = tempPath("");
  // The MTL names the picture relative to the folder: only the part of tempPath after its last
  // slash is written. The -s option ahead of the name must be skipped for the file to be found.
  written("skin.mtl", "newmtl skin\nKd 1 1 1\nmap_Kd -s 1 1 1 " + prefix.substr(prefix.find_last_of('/') + 1) +
                          "skin.png\n");
  const std::string mtlName = tempPath("skin.mtl").substr(prefix.find_last_of('/') + 1);
  const std::string obj = written("skinned.obj", "mtllib " + mtlName + "\nusemtl skin\n" + SEAM_SQUARE);
  vemo_IFSTexture texture;
  ASSERT_TRUE(texture.readOBJFile(obj)) << texture.getLastFailure();
  ASSERT_TRUE(texture.usesOwnImage());
  EXPECT_EQ(texture.getImageSize()->w, 64);
  // Pixel (3, 3) has the fill colour, so the PNG, not an empty image, became the texture's own
  // image.
  EXPECT_EQ(texture.getImage()->getR(3, 3), 200);
  // The 64 x 32 picture's scale is 1 across and 0.5 down. Face 0 corner 2 uses vt 3, which is (1,
  // 1).
  const vemo_TexCoord st = imageRelative(texture, 0, 2, 1.0, 0.5);
  EXPECT_FLOAT_EQ(st.s, 1.0f);
  EXPECT_FLOAT_EQ(st.t, 1.0f);
}

TEST(OBJTextureTest, AMissingPictureFailsTheReadAndSaysWhich) {
  const std::string prefix = tempPath("");
  const std::string folder = prefix.substr(0, prefix.find_last_of('/') + 1);
  written("lost.mtl", "newmtl lost\nmap_Kd absent.png\n");
  const std::string mtlName = tempPath("lost.mtl").substr(folder.size());
  const std::string obj = written("lost.obj", "mtllib " + mtlName + "\nusemtl lost\n" + SEAM_SQUARE);
  vemo_IFSTexture texture;
  EXPECT_FALSE(texture.readOBJFile(obj));
  // The message chains the OBJ path, the map_Kd step, the path resolved in the OBJ's folder and
  // the system's error text.
  EXPECT_EQ(texture.getLastFailure(),
            obj + ": its map_Kd picture: cannot open " + folder + "absent.png: No such file or directory");
  EXPECT_EQ(texture.getIndexFaceSet()->getFaceCount(), 2) << "the geometry was read";

  written("targa.mtl", "newmtl targa\nmap_Kd wood.tga\n");
  const std::string targa =
      written("targa.obj", "mtllib " + tempPath("targa.mtl").substr(folder.size()) + "\nusemtl targa\n" + SEAM_SQUARE);
  // The same texture is reused: the extension alone refuses the .tga before any reading.
  EXPECT_FALSE(texture.readOBJFile(targa));
  EXPECT_EQ(texture.getLastFailure(),
            targa + ": its map_Kd picture: " + folder + "wood.tga: only PNG, JPEG and BMP pictures are read");

  vemo_IFSTexture bare;
  ASSERT_TRUE(bare.readOBJFile(written("bare.obj", SEAM_SQUARE))) << bare.getLastFailure();
  // Without an image or a named picture there is no buffer size to scale by, so no coordinates are
  // kept.
  EXPECT_EQ(bare.getTexCoordCount(), 0u) << "no image, no picture named: no coordinates";
  EXPECT_FALSE(bare.readOBJFile(written("bad.obj", "v 0 0 0\nf 1 2 3\n")));
  // Face indices are one-based and checked against the vertices read so far. The failure gives the
  // file and line.
  EXPECT_EQ(bare.getLastFailure(), tempPath("bad.obj") + ": line 2: face names vertex 2 of 1");
}

TEST(OBJTextureTest, SaveOBJWritesTheCoordinatesThatReadBack) {
  vemo_Image image(100, 50);
  vemo_IFSTexture texture(&image);
  ASSERT_TRUE(texture.readOBJFile(written("seam-in.obj", SEAM_SQUARE))) << texture.getLastFailure();
  const std::string path = tempPath("seam-out.obj");
  ASSERT_TRUE(texture.saveOBJ(path)) << texture.getLastFailure();
  // Coordinates are written image-relative, 0.5 rather than the scaled 0.390625, so a read with
  // the same image scales them back identically.
  EXPECT_NE(readFile(path).find("vt 0.5 0.5\n"), std::string::npos) << readFile(path);
  vemo_IFSTexture back(&image);
  ASSERT_TRUE(back.readOBJFile(path)) << back.getLastFailure();
  ASSERT_EQ(back.getIndexFaceSet()->getVertexCount(), 5);
  for (int face = 0; face < 2; ++face)
    for (int corner = 0; corner < 3; ++corner) {
      EXPECT_FLOAT_EQ(back.getTextureCoord(face, corner).s, texture.getTextureCoord(face, corner).s);
      EXPECT_FLOAT_EQ(back.getTextureCoord(face, corner).t, texture.getTextureCoord(face, corner).t);
    }
  // Reading the saved file rebuilds the same seam copies and groups.
  EXPECT_EQ(back.getVertexGroups(), texture.getVertexGroups());

  vemo_IFSTexture bare;
  ASSERT_TRUE(bare.readOBJFile(written("seam-bare.obj", SEAM_SQUARE)));
  ASSERT_TRUE(bare.saveOBJ(tempPath("seam-bare-out.obj")));
  // With no coordinates kept, no vt lines are written at all.
  EXPECT_EQ(readFile(tempPath("seam-bare-out.obj")).find("vt "), std::string::npos) << "no image: no coordinates";
}
