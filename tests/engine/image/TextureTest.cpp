/*
 * Checks the texture kinds: the rectangle's defaults, forwarding to a borrowed image, and the
 * switch to an own image on every read. It also covers the triangle and mesh setters, each failure
 * of which is recorded and compared through ErrorCapture. Index face set textures keep one
 * coordinate per vertex, scaled by image size over power-of-two buffer size, and tie seam copies
 * together through vertex groups. Moving a vertex and averaging normals work across those groups.
 * The last tests cover copying and initTexture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "engine/image/IFSTexture.h"
#include "engine/image/MeshTexture.h"
#include "engine/image/RectTexture.h"
#include "engine/image/TriTexture.h"
#include "engine/shape/IndexFaceSet.h"
#include "support/ErrorCapture.h"

namespace {
// Float comparison within a few units in the last place, so values such as 0.3125 that are exact
// in binary compare equal.
void expectCoord(const vemo_TexCoord& c, float s, float t) {
  EXPECT_FLOAT_EQ(c.s, s);
  EXPECT_FLOAT_EQ(c.t, t);
}

// Doubles compared component by component.
void expectVector(const vemo_Vector& v, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(v.x, x);
  EXPECT_DOUBLE_EQ(v.y, y);
  EXPECT_DOUBLE_EQ(v.z, z);
}

// Two triangles sharing the edge 1-2 of a unit square.
void buildSquare(vemo_IndexFaceSet& faceSet) {
  // The triangles are 0 1 2 and 2 1 3, two faces of three corners over four vertices. Vertex 1 and
  // 2 are shared, so a coordinate set for one face shows in the other.
  std::vector<vemo_Vector> corners{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  int indices[] = {0, 1, 2, 2, 1, 3};
  ASSERT_TRUE(faceSet.buildFromArrays(2, 3, indices, 4, corners.data(), 0));
}
}  // namespace

TEST(TextureTest, NewRectangleHasTheDefaults) {
  vemo_RectTexture rect;
  EXPECT_EQ(rect.getObjectType(), OBJ_RECT_TEXTURE);
  EXPECT_EQ(rect.getImage(), nullptr);
  EXPECT_EQ(rect.getBufferSize(), nullptr);
  EXPECT_EQ(rect.getImageSize(), nullptr);
  EXPECT_EQ(rect.getBufPointer(), nullptr);
  float w = 0, h = 0;
  rect.getTextureSize(w, h);
  // An unconfigured rectangle spans 2 by 2 and maps the whole texture from (0, 0) to (1, 1).
  EXPECT_FLOAT_EQ(w, 2.0f);
  EXPECT_FLOAT_EQ(h, 2.0f);
  expectCoord(rect.getTextureCoord(0), 0, 0);
  expectCoord(rect.getTextureCoord(1), 1, 1);
  float s = 0, t = 0;
  rect.getRepeatParam(s, t);
  EXPECT_FLOAT_EQ(s, 1.0f);
  EXPECT_FLOAT_EQ(t, 1.0f);
  EXPECT_FALSE(rect.getRepeatMode());
  EXPECT_EQ(rect.getTextureMode(), TEX_MODE_MODULATE);
  EXPECT_EQ(rect.getFilterMode(), TEX_FILTER_NEAREST);
  EXPECT_EQ(rect.getMaterialMode(), 2);
  EXPECT_EQ(rect.getColorID(), -1);
  // A materials container exists even before any material is appended.
  EXPECT_NE(rect.getMaterials(), nullptr);
}

TEST(TextureTest, EachKindCarriesItsTag) {
  vemo_TriTexture tri;
  vemo_MeshTexture mesh;
  vemo_IFSTexture ifs;
  EXPECT_EQ(tri.getObjectType(), OBJ_TRI_TEXTURE);
  EXPECT_EQ(mesh.getObjectType(), OBJ_MESH_TEXTURE);
  EXPECT_EQ(ifs.getObjectType(), OBJ_IFS_TEXTURE);
  EXPECT_NE(ifs.getIndexFaceSet(), nullptr);
  EXPECT_TRUE(ifs.getConnectMode());
}

TEST(TextureTest, ForwardersFollowTheImageAndAreSafeWithout) {
  vemo_RectTexture rect;
  rect.setUpdate(true);
  rect.setTexID(7);
  rect.fillColor(1, 2, 3, 4);
  // Without an image the forwarders change nothing: the update flag stays false and the ID stays
  // 0.
  EXPECT_FALSE(rect.getUpdate());
  EXPECT_EQ(rect.getTexID(), 0u);

  vemo_Image image(320, 240);
  vemo_RectTexture shown(&image);
  EXPECT_EQ(shown.getImage(), &image);
  EXPECT_FALSE(shown.usesOwnImage());
  EXPECT_EQ(shown.getImageSize()->w, 320);
  // Each buffer side is rounded up to a power of two: 320 becomes 512 and 240 becomes 256.
  EXPECT_EQ(shown.getBufferSize()->w, 512);
  EXPECT_EQ(shown.getBufferSize()->h, 256);
  EXPECT_EQ(shown.getBufPointer(), image.getBufPointer());
  shown.setUpdate(false);
  EXPECT_FALSE(image.getUpdate());
  shown.setTexID(9);
  EXPECT_EQ(image.getTexID(), 9u);
  // The image's ID goes back to 0 before the fill is checked.
  image.setTexID(0);
  shown.fillColor(10, 20, 30, 40);
  EXPECT_EQ(image.getR(5, 5), 10);
  EXPECT_EQ(image.getA(319, 239), 40);
}

TEST(TextureTest, TextureSizeRejectsNegativeSilently) {
  ErrorCapture capture;
  vemo_RectTexture rect;
  // Zero is a valid size.
  EXPECT_TRUE(rect.setTextureSize(0, 5));
  EXPECT_FALSE(rect.setTextureSize(-1, 5));
  EXPECT_FALSE(rect.setTextureSize(3, -0.001));
  // Tiny negatives within tolerance pass and are stored unchanged. Clear negatives such as -0.001
  // fail, and neither case records an error.
  EXPECT_TRUE(rect.setTextureSize(-0.000000001, 4));
  float w = 1, h = 1;
  rect.getTextureSize(w, h);
  EXPECT_FLOAT_EQ(w, -0.000000001f);
  EXPECT_FLOAT_EQ(h, 4.0f);
  EXPECT_TRUE(noErrors(capture));
}

TEST(TextureTest, RectangleCoordinatesAreCheckedWithTolerance) {
  ErrorCapture capture;
  vemo_RectTexture rect;
  // Just over 1 passes by tolerance, but 1.0001 fails.
  EXPECT_TRUE(rect.setTextureCoord(0, 0, 1.00000001, 1));
  EXPECT_TRUE(noErrors(capture));
  ASSERT_TRUE(rect.setTextureCoord(0.25, 0.5, 0.75, 1));
  EXPECT_FALSE(rect.setTextureCoord(0, 0, 1.0001, 1));
  // The error code names the overload: 1 for the four-number form, 2 for the TexCoord form. A
  // refused call keeps the coordinates set before it.
  EXPECT_TRUE(onlyError(capture, "vemo_RectTexture", "setTextureCoord", 1, "Texture Coord Error."));
  EXPECT_FALSE(rect.setTextureCoord(vemo_TexCoord{-0.01f, 0}, vemo_TexCoord{1, 1}));
  EXPECT_TRUE(onlyError(capture, "vemo_RectTexture", "setTextureCoord", 2, "Texture Coord Error."));
  expectCoord(rect.getTextureCoord(0), 0.25f, 0.5f);
  expectCoord(rect.getTextureCoord(1), 0.75f, 1.0f);
  EXPECT_TRUE(rect.setTextureCoord(vemo_TexCoord{0.5f, 0}, vemo_TexCoord{1, 0.5f}));
  expectCoord(rect.getTextureCoord(1), 1.0f, 0.5f);
}

TEST(TextureTest, RectangleCornerIdOutOfRange) {
  ErrorCapture capture;
  vemo_RectTexture rect;
  for (int id : {-1, 2}) {
    // Both -1 and 2 fall outside the two corners. The result is (0, 0), with one ID Error recorded
    // for each call.
    expectCoord(rect.getTextureCoord(id), 0, 0);
    EXPECT_TRUE(onlyError(capture, "vemo_RectTexture", "getTextureCoord", 1, "ID Error"));
  }
}

TEST(TextureTest, InitTextureKeepsGeometryAndOwnPixels) {
  vemo_RectTexture rect;
  vemo_Image other(64, 64);
  TempDir dir;
  vemo_Image picture = patternImage(70, 30, false);
  std::string path = dir.file("picture.bmp");
  ASSERT_TRUE(picture.writeBMP(path.c_str(), false));
  ASSERT_TRUE(rect.readBMP(path.c_str()));
  rect.setTextureSize(70, 30);
  rect.setRepeatMode(true);
  rect.setTextureMode(TEX_MODE_DECAL);
  rect.setFilterMode(TEX_FILTER_LINEAR);
  rect.appendMaterial(vemo_Material());
  rect.setColorID(0);
  rect.setAttrII(1, 2);

  // initTexture resets the modes, palette, colour ID and attributes and drops the image pointer.
  // The texture size and the repeat mode stay.
  rect.initTexture();
  EXPECT_EQ(rect.getImage(), nullptr);
  EXPECT_EQ(rect.getTextureMode(), TEX_MODE_MODULATE);
  EXPECT_EQ(rect.getFilterMode(), TEX_FILTER_NEAREST);
  EXPECT_EQ(rect.getMaterialMode(), 2);
  EXPECT_EQ(rect.getPaletteSize(), 0);
  EXPECT_EQ(rect.getColorID(), -1);
  EXPECT_FALSE(rect.hasAttrII(1));
  EXPECT_TRUE(rect.getRepeatMode());
  float w = 0, h = 0;
  rect.getTextureSize(w, h);
  EXPECT_FLOAT_EQ(w, 70.0f);
  // The pixels read earlier survive initTexture and come back once the own image is selected
  // again.
  rect.selectOwnImage();
  EXPECT_TRUE(samePixels(*rect.getImage(), imagePixels(picture), 70, 30));
}

TEST(TextureTest, ReadSwitchesToOwnImageEvenWhenItFails) {
  vemo_Image other(100, 100);
  vemo_RectTexture rect(&other);
  EXPECT_FALSE(rect.readBMP("/nonexistent/missing.bmp"));
  // Even a failed read leaves the texture on its own image, which is still empty, so there is no
  // buffer. setImage puts the borrowed image back before each next attempt.
  EXPECT_TRUE(rect.usesOwnImage());
  EXPECT_NE(rect.getImage(), &other);
  EXPECT_EQ(rect.getBufPointer(), nullptr);
  rect.setImage(&other);
  EXPECT_FALSE(rect.readPNG("/nonexistent/missing.png"));
  EXPECT_TRUE(rect.usesOwnImage());
  rect.setImage(&other);
  const uint8_t junk[4] = {1, 2, 3, 4};
  EXPECT_FALSE(rect.readBMPData(junk, sizeof junk));
  EXPECT_TRUE(rect.usesOwnImage());
}

TEST(TextureTest, ReadFillsTheOwnImageFromEveryFormat) {
  TempDir dir;
  vemo_Image picture = patternImage(40, 20, false);
  std::string bmp = dir.file("p.bmp"), png = dir.file("p.png");
  ASSERT_TRUE(picture.writeBMP(bmp.c_str(), false));
  ASSERT_TRUE(picture.writePNG(png.c_str(), false));
  vemo_TriTexture tri;
  // BMP from a file into the triangle kind, then PNG from memory into the mesh kind. Both must
  // match the written pattern.
  ASSERT_TRUE(tri.readBMP(bmp.c_str()));
  EXPECT_TRUE(samePixels(*tri.getImage(), imagePixels(picture), 40, 20));
  vemo_MeshTexture mesh;
  std::vector<uint8_t> bytes = readBytes(png);
  ASSERT_TRUE(mesh.readPNGData(bytes.data(), bytes.size()));
  EXPECT_TRUE(samePixels(*mesh.getImage(), imagePixels(picture), 40, 20));
}

TEST(TextureTest, TriangleIdsAndCoordinates) {
  ErrorCapture capture;
  vemo_TriTexture tri;
  EXPECT_TRUE(tri.setVertexPos(2, 1, 2, 3));
  EXPECT_TRUE(tri.setVertexPos(0, vemo_Vector(4, 5, 6)));
  EXPECT_TRUE(tri.setTextureCoord(1, 0.5, 1.0));
  EXPECT_TRUE(tri.setTextureCoord(2, vemo_TexCoord{0.25f, 0}));
  EXPECT_TRUE(noErrors(capture));
  // Corners are set in any order, and each overload stores the same values.
  expectVector(tri.getVertexPos(2), 1, 2, 3);
  expectVector(tri.getVertexPos(0), 4, 5, 6);
  expectCoord(tri.getTextureCoord(1), 0.5f, 1.0f);
  expectCoord(tri.getTextureCoord(2), 0.25f, 0);

  struct Case {
    bool result;
    const char* method;
    int code;
    const char* message;
  };
  // The braced list runs the calls left to right, so the records taken below line up with the
  // cases. Codes count per method, one for each overload and kind of check.
  const Case cases[] = {
      {tri.setVertexPos(3, 0, 0, 0), "setVertexPos", 1, "ID Error."},
      {tri.setVertexPos(-1, vemo_Vector()), "setVertexPos", 2, "ID Error."},
      {tri.setTextureCoord(3, 0.5, 0.5), "setTextureCoord", 1, "ID Error."},
      {tri.setTextureCoord(1, 0.5, 1.5), "setTextureCoord", 2, "Texture Coord Error."},
      {tri.setTextureCoord(-1, vemo_TexCoord{0, 0}), "setTextureCoord", 3, "ID Error."},
      {tri.setTextureCoord(1, vemo_TexCoord{-0.5f, 0}), "setTextureCoord", 4, "Texture Coord Error."},
  };
  std::vector<vemo_ErrorRecord> records = capture.take();
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_FALSE(cases[i].result) << i;
    EXPECT_EQ(records[i].className, "vemo_TriTexture") << i;
    EXPECT_EQ(records[i].methodName, cases[i].method) << i;
    EXPECT_EQ(records[i].errorCode, cases[i].code) << i;
    EXPECT_EQ(records[i].message, cases[i].message) << i;
  }
  // The refused calls left corner 1 as it was set above.
  expectCoord(tri.getTextureCoord(1), 0.5f, 1.0f);
  // Corner 3 is out of range: the zero vector comes back and an ID Error is recorded.
  expectVector(tri.getVertexPos(3), 0, 0, 0);
  EXPECT_TRUE(onlyError(capture, "vemo_TriTexture", "getVertexPos", 1, "ID Error."));
  expectCoord(tri.getTextureCoord(-1), 0, 0);
  EXPECT_TRUE(onlyError(capture, "vemo_TriTexture", "getTextureCoord", 1, "ID Error."));
}

TEST(TextureTest, MeshGrowsToTheHighestTriangleUsed) {
  ErrorCapture capture;
  vemo_MeshTexture mesh;
  // Naming triangle 0 makes the mesh one triangle long.
  EXPECT_TRUE(mesh.setVertexPos(0, 2, 1, 1, 1));
  EXPECT_EQ(mesh.getTriNum(), 1);
  EXPECT_TRUE(mesh.setTextureCoord(3, 1, 0.5, 0.25));
  // Naming triangle 3 grows it to four, three positions and three coordinates each, so 12 entries.
  // Triangle 2, never set, stays zero.
  EXPECT_EQ(mesh.getTriNum(), 4);
  EXPECT_EQ(mesh.getPositions().size(), 12u);
  EXPECT_EQ(mesh.getTexCoords().size(), 12u);
  expectVector(mesh.getVertexPos(0, 2), 1, 1, 1);
  expectVector(mesh.getVertexPos(2, 0), 0, 0, 0);
  expectCoord(mesh.getTextureCoord(3, 1), 0.5f, 0.25f);
  std::vector<vemo_Vector> corners{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  EXPECT_TRUE(mesh.setTriPos(5, corners));
  EXPECT_EQ(mesh.getTriNum(), 6);
  expectVector(mesh.getVertexPos(5, 2), 0, 0, 1);
  vemo_TexCoord coords[3] = {{0, 0}, {1, 0}, {0, 1}};
  EXPECT_TRUE(mesh.setTriTextureCoord(6, coords));
  EXPECT_EQ(mesh.getTriNum(), 7);
  expectCoord(mesh.getTextureCoord(6, 2), 0, 1);
  EXPECT_TRUE(noErrors(capture));

  // Shrinking to 2 keeps the first six positions, and 0 empties both arrays.
  EXPECT_TRUE(mesh.setTriNum(2));
  EXPECT_EQ(mesh.getPositions().size(), 6u);
  expectVector(mesh.getVertexPos(0, 2), 1, 1, 1);
  EXPECT_TRUE(mesh.setTriNum(0));
  EXPECT_TRUE(mesh.getPositions().empty());
  EXPECT_TRUE(mesh.getTexCoords().empty());
}

TEST(TextureTest, MeshRejectsBadIdsAndArrays) {
  ErrorCapture capture;
  vemo_MeshTexture mesh;
  ASSERT_TRUE(mesh.setTriNum(1));
  // A vector of 4 positions or 2 coordinates has the wrong count for a triangle. The fixed
  // three-element arrays can only fail on the ID.
  std::vector<vemo_Vector> four(4);
  std::vector<vemo_TexCoord> two(2);
  vemo_Vector three[3];
  vemo_TexCoord coords[3] = {};
  struct Case {
    bool result;
    const char* method;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {mesh.setTriNum(-1), "setTriNum", 1, "Triangle Number Error."},
      {mesh.setVertexPos(-1, 0, 0, 0, 0), "setVertexPos", 1, "ID Error."},
      {mesh.setVertexPos(0, 3, vemo_Vector()), "setVertexPos", 2, "ID Error."},
      {mesh.setTriPos(-1, four), "setTriPos", 1, "ID Error."},
      {mesh.setTriPos(0, four), "setTriPos", 2, "Vertex Number Error."},
      {mesh.setTriPos(-2, three), "setTriPos", 3, "Triangle ID Error."},
      {mesh.setTextureCoord(0, -1, 0.5, 0.5), "setTextureCoord", 1, "Triangle ID Error."},
      {mesh.setTextureCoord(0, 0, 0.5, 2.0), "setTextureCoord", 2, "Texture Coord Error."},
      {mesh.setTextureCoord(-1, 0, vemo_TexCoord{0, 0}), "setTextureCoord", 3, "Triangle ID Error."},
      {mesh.setTextureCoord(0, 0, vemo_TexCoord{2, 0}), "setTextureCoord", 4, "Texture Coord Error."},
      {mesh.setTriTextureCoord(-1, two), "setTriTextureCoord", 1, "Triangle ID Error."},
      {mesh.setTriTextureCoord(0, two), "setTriTextureCoord", 2, "Vertex Number Error."},
      {mesh.setTriTextureCoord(-1, coords), "setTriTextureCoord", 3, "Triangle ID Error."},
  };
  std::vector<vemo_ErrorRecord> records = capture.take();
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_FALSE(cases[i].result) << i;
    EXPECT_EQ(records[i].className, "vemo_MeshTexture") << i;
    EXPECT_EQ(records[i].methodName, cases[i].method) << i;
    EXPECT_EQ(records[i].errorCode, cases[i].code) << i;
    EXPECT_EQ(records[i].message, cases[i].message) << i;
  }
  // None of the refused calls grew the mesh.
  EXPECT_EQ(mesh.getTriNum(), 1);
  expectVector(mesh.getVertexPos(1, 0), 0, 0, 0);
  // With one triangle, triangle 1 is out of range.
  EXPECT_TRUE(onlyError(capture, "vemo_MeshTexture", "getVertexPos", 1, "Triangle ID Error."));
  expectCoord(mesh.getTextureCoord(0, 3), 0, 0);
  // Corner 3 is also reported as a Triangle ID Error.
  EXPECT_TRUE(onlyError(capture, "vemo_MeshTexture", "getTextureCoord", 1, "Triangle ID Error."));
}

TEST(TextureTest, MeshBuildsAFaceSetWithoutSharedVertices) {
  vemo_MeshTexture mesh;
  mesh.setTriPos(0, std::vector<vemo_Vector>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  mesh.setTriPos(1, std::vector<vemo_Vector>{{0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
  vemo_IndexFaceSet faceSet;
  // Every triangle gets three fresh vertices, so 2 triangles give 6. Face 1's corner 2 is vertex 1
  // * 3 + 2 = 5.
  mesh.putIndexFaceSet(&faceSet);
  EXPECT_EQ(faceSet.getFaceCount(), 2);
  EXPECT_EQ(faceSet.getVertexCount(), 6);
  EXPECT_EQ(faceSet.getFaceType(), FACE_TYPE_TRIANGLE);
  EXPECT_EQ(faceSet.getFaceVertex(1, 2), 5);
  expectVector(faceSet.getVertexPosition(5), 1, 1, 0);
  // initTexture empties the mesh.
  mesh.initTexture();
  EXPECT_EQ(mesh.getTriNum(), 0);
  EXPECT_TRUE(mesh.getPositions().empty());
}

TEST(TextureTest, FaceSetCoordinatesAreScaledIntoTheBuffer) {
  vemo_Image image(320, 240);
  vemo_IFSTexture ifs(&image);
  buildSquare(*ifs.getIndexFaceSet());
  // Face 1 corner 2 is vertex 3. The scale is 320 / 512 = 0.625 across and 240 / 256 = 0.9375
  // down.
  ifs.setTextureCoord(1, 2, vemo_TexCoord{1, 1});
  expectCoord(ifs.getTextureCoord(1, 2), 0.625f, 0.9375f);
  // The array grows to the face set's four vertices. Vertices never set read (0, 0).
  EXPECT_EQ(ifs.getTexCoordCount(), 4u);
  expectCoord(ifs.getTextureCoord(0, 0), 0, 0);
  ifs.setTextureCoord(0, 1, vemo_TexCoord{0.5f, 0.5f});
  // Vertex 1 is shared, so setting it through face 0 changes face 1 corner 1: 0.5 times 0.625 is
  // 0.3125, and 0.5 times 0.9375 is 0.46875.
  expectCoord(ifs.getTextureCoord(1, 1), 0.3125f, 0.46875f);
}

TEST(TextureTest, FaceSetCoordinatesNeedAnImageAndAVertex) {
  ErrorCapture capture;
  vemo_IFSTexture ifs;
  buildSquare(*ifs.getIndexFaceSet());
  // With no image, an empty image or a face beyond the face set, the setter keeps nothing and
  // records no error.
  ifs.setTextureCoord(0, 0, vemo_TexCoord{1, 1});
  EXPECT_EQ(ifs.getTexCoordCount(), 0u);
  vemo_Image empty;
  ifs.setImage(&empty);
  ifs.setTextureCoord(0, 0, vemo_TexCoord{1, 1});
  EXPECT_EQ(ifs.getTexCoordCount(), 0u);
  vemo_Image image(64, 64);
  ifs.setImage(&image);
  ifs.setTextureCoord(5, 0, vemo_TexCoord{1, 1});
  EXPECT_EQ(ifs.getTexCoordCount(), 0u);
  EXPECT_TRUE(noErrors(capture));
  // Face 2 and corner 3 are both out of range. Each returns (0, 0) with a Face ID Error.
  expectCoord(ifs.getTextureCoord(2, 0), 0, 0);
  EXPECT_TRUE(onlyError(capture, "vemo_IFSTexture", "getTextureCoord", 1, "Face ID Error."));
  expectCoord(ifs.getTextureCoord(0, 3), 0, 0);
  EXPECT_TRUE(onlyError(capture, "vemo_IFSTexture", "getTextureCoord", 1, "Face ID Error."));

  vemo_IFSTexture unbuilt(&image);
  // A texture with no faces at all answers (0, 0) without recording an error.
  expectCoord(unbuilt.getTextureCoord(0, 0), 0, 0);
  EXPECT_TRUE(noErrors(capture));
}

TEST(TextureTest, FaceSetCoordinateArrayCoversEveryVertex) {
  vemo_Image image(64, 64);
  vemo_IFSTexture ifs(&image);
  buildSquare(*ifs.getIndexFaceSet());
  ifs.setTextureCoord(0, 0, vemo_TexCoord{1, 1});
  // The 64-pixel sides need no padding, so the scale is 1 and (1, 1) is stored as is.
  const vemo_TexCoord* coords = ifs.getTexCoordArray(4);
  ASSERT_NE(coords, nullptr);
  EXPECT_EQ(ifs.getTexCoordCount(), 4u);
  expectCoord(coords[0], 1, 1);
  expectCoord(coords[3], 0, 0);
}

TEST(TextureTest, MoveVPositionMovesTheWholeGroup) {
  vemo_IFSTexture ifs;
  buildSquare(*ifs.getIndexFaceSet());
  // Without vertex groups the move fails.
  EXPECT_FALSE(ifs.moveVPosition(0, 5, 5, 5));
  // Groups are kept both ways: 0 lists 3, and 3 lists 0.
  ifs.setVertexGroups({{3}, {}, {}, {0}});
  // The trailing 1 makes the ID count from one. ID 1 is vertex 0, and its partner 3 moves with it,
  // while ID 0 below fails.
  EXPECT_TRUE(ifs.moveVPosition(1, vemo_Vector(2, 2, 0), 1));
  expectVector(ifs.getIndexFaceSet()->getVertexPosition(0), 2, 2, 0);
  expectVector(ifs.getIndexFaceSet()->getVertexPosition(3), 2, 2, 0);
  // Vertex 4 is past the four vertices.
  EXPECT_FALSE(ifs.moveVPosition(4, 0, 0, 0));
  EXPECT_FALSE(ifs.moveVPosition(0, 0, 0, 0, 1));
  ifs.setVertexGroups({{9}});
  // A group naming a vertex that does not exist makes the move fail.
  EXPECT_FALSE(ifs.moveVPosition(0, 1, 1, 1));
}

TEST(TextureTest, ConnectNormalsAveragesOverGroups) {
  vemo_IFSTexture ifs;
  vemo_IndexFaceSet* faceSet = ifs.getIndexFaceSet();
  buildSquare(*faceSet);
  // Every vertex gets a normal before three are overwritten.
  faceSet->updateVertexNormals();
  faceSet->setVertexNormal(0, vemo_Vector(1, 0, 0));
  faceSet->setVertexNormal(3, vemo_Vector(0, 1, 0));
  faceSet->setVertexNormal(1, vemo_Vector(0, 0, 1));
  ifs.setVertexGroups({{3}, {}, {}, {}});
  // Vertices 0 and 3 share (1, 0, 0) + (0, 1, 0), normalised to (r, r, 0) with r = 1 / sqrt 2.
  // Vertex 1 has no group and keeps its normal.
  ifs.connectNormals();
  double r = 1.0 / std::sqrt(2.0);
  for (int v : {0, 3}) {
    EXPECT_NEAR(faceSet->getVertexNormal(v).x, r, 1e-6);
    EXPECT_NEAR(faceSet->getVertexNormal(v).y, r, 1e-6);
    EXPECT_NEAR(faceSet->getVertexNormal(v).z, 0, 1e-6);
  }
  expectVector(faceSet->getVertexNormal(1), 0, 0, 1);
}

TEST(TextureTest, CopyTakesOwnImagesByValueAndSharesBorrowedOnes) {
  TempDir dir;
  vemo_Image picture = patternImage(64, 64, false);
  std::string path = dir.file("p.bmp");
  ASSERT_TRUE(picture.writeBMP(path.c_str(), false));
  vemo_IFSTexture source;
  buildSquare(*source.getIndexFaceSet());
  ASSERT_TRUE(source.readBMP(path.c_str()));
  source.setTextureCoord(0, 0, vemo_TexCoord{0.5f, 0.25f});
  source.setVertexGroups({{1}, {0}});

  vemo_IFSTexture copy;
  copy.copy(source);
  EXPECT_TRUE(copy.usesOwnImage());
  // An own image is copied by value: same pixels, a separate buffer. The face set, coordinates and
  // groups come along.
  EXPECT_NE(copy.getBufPointer(), source.getBufPointer());
  EXPECT_TRUE(samePixels(*copy.getImage(), imagePixels(picture), 64, 64));
  EXPECT_EQ(copy.getIndexFaceSet()->getFaceCount(), 2);
  expectCoord(copy.getTextureCoord(0, 0), 0.5f, 0.25f);
  EXPECT_EQ(copy.getVertexGroups().size(), 2u);

  vemo_Image shared(64, 64);
  source.setImage(&shared);
  vemo_IFSTexture borrower;
  borrower.copy(source);
  // A borrowed image is not duplicated: the copy points at the same image.
  EXPECT_EQ(borrower.getImage(), &shared);
}

TEST(TextureTest, UnavailableReadersFail) {
  vemo_IFSTexture ifs;
  vemo_MeshTexture mesh;
  // Each call here returns false: the files named are not present, and the data pointer is null
  // with size zero.
  EXPECT_FALSE(ifs.readMQOFile("model.mqo", "obj1", 0, 0));
  EXPECT_FALSE(ifs.readMQOData(nullptr, 0, "obj1", 0, 0));
  EXPECT_FALSE(ifs.readD3DXFile("model.x", "", 0));
  EXPECT_FALSE(mesh.readMQOFile("model.mqo", "obj1", 0));
}

TEST(TextureTest, IfsInitEmptiesCoordinatesButKeepsTheFaceSet) {
  vemo_Image image(64, 64);
  vemo_IFSTexture ifs(&image);
  buildSquare(*ifs.getIndexFaceSet());
  ifs.setTextureCoord(0, 0, vemo_TexCoord{1, 1});
  ifs.setVertexGroups({{1}});
  // initTexture clears the coordinates and groups and drops the image pointer. The face set keeps
  // its two faces.
  ifs.initTexture();
  EXPECT_EQ(ifs.getTexCoordCount(), 0u);
  EXPECT_TRUE(ifs.getVertexGroups().empty());
  EXPECT_EQ(ifs.getIndexFaceSet()->getFaceCount(), 2);
  EXPECT_EQ(ifs.getImage(), nullptr);
}
