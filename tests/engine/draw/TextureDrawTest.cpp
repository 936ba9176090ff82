/*
 * Tests how image textures are uploaded, kept, updated and released as OpenGL texture objects, and
 * how textured shapes draw and pick. The fixture puts a rectangle texture in replace mode on a
 * pickable model in the scene. It also records the window's texture memory and the count of live
 * registry names, so each test can compare against them after drawing. paintPattern fills an image
 * so that every texel shows its column and row, and textureContent reads a texture object back
 * through OpenGL. With these, the tests check the texture object's size, its contents, and which
 * rows and columns an update sends. Other tests cover the registry after clears, destruction and
 * lost objects, plus the drawing and picking of rectangle, mesh, triangle and face-set textures.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "DrawFixture.h"
#include "engine/draw/TextureDraw.h"
#include "engine/image/IFSTexture.h"
#include "engine/image/MeshTexture.h"
#include "engine/image/RectTexture.h"
#include "engine/image/TriTexture.h"
#include "engine/scene/PickData.h"
#include "engine/shape/IndexFaceSet.h"
#include "support/ErrorCapture.h"

namespace {

// Every pixel's colour says where it is: red the column, green the row
// (from the top), blue the high bits of both.
void paintPattern(vemo_Image& image, int salt = 0) {
  // For x = 300, y = 10 and no salt, red is 300 & 255 = 44, green is 10 and blue is (1 << 4) | 0 =
  // 16; the salt only shifts red, so a changed upload shows up as a changed red value.
  for (int y = 0; y < image.getHeight(); ++y)
    for (int x = 0; x < image.getWidth(); ++x)
      image.setRGBA(x, y, (x + salt) & 255, y & 255, ((x >> 8) << 4) | (y >> 8), 255);
}

int liveTextures() {
  int live = 0;
  // Registry entries whose name is 0 are not counted.
  for (uint32_t name : vemo_draw::getTextureRegistry().names) live += name != 0;
  return live;
}

// A model that remembers the name the drawer reports after binding.
class BoundModel : public vemo_Model {
public:
  using vemo_Model::vemo_Model;
  // Stays -1 until the drawer reports a bind.
  int bound = -1;
  void onTextureBound(int name) override { bound = name; }
};

}  // namespace

// A rectangle texture facing the fixture's camera, drawn with the texture's
// own colours so pixels can be compared exactly.
class TextureDrawTest : public DrawFixture {
protected:
  void SetUp() override {
    DrawFixture::SetUp();
    // A black background makes any pixel the texture does not cover read as 0 in every channel.
    scene.setBackgroundColor(0.0f, 0.0f, 0.0f);
    // In replace mode the drawn pixels are the texture's own colours, so tests can compare them
    // exactly.
    rect.setTextureMode(TEX_MODE_REPLACE);
    rect.setTextureSize(40, 40);
    model.setShape(&rect);
    model.setPickable(true);
    scene.addModel(&model);
    window->setScene(&scene);
    // Taken after the scene is attached but before any image is drawn, so the tests can measure
    // what their own images add.
    baseBytes = window->getTextureMemory();
    baseLive = liveTextures();
  }

  void TearDown() override {
    // Detaches the scene before the base fixture tears down the window.
    window->setScene(nullptr);
    DrawFixture::TearDown();
  }

  // Level-0 size and pixels of a texture object of the window's context.
  std::vector<uint8_t> textureContent(uint32_t name, int& w, int& h) {
    // The GL calls below act on the current context, so the window's context has to be made
    // current first.
    window->make_current();
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> pixels(size_t(4) * w * h);
    // A pack alignment of 1 keeps the rows tightly packed, which matches the 4 * w * h bytes
    // allocated above.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Unbinds so the drawer does not find this test's binding left in place.
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
  }

  bool isTexture(uint32_t name) {
    window->make_current();
    return glIsTexture(name) == GL_TRUE;
  }

  // Red channel of texel (x, row) of a texture object, row 0 at the bottom.
  static int texelRed(const std::vector<uint8_t>& pixels, int w, int x, int row) {
    // Texels are 4 bytes in row-major order with red first, so texel (10, 420) of a 1024-wide
    // object starts at byte 4 * (420 * 1024 + 10).
    return pixels[4 * (size_t(row) * w + x)];
  }

  vemo_RectTexture rect;
  BoundModel model;
  int baseBytes = 0;
  int baseLive = 0;
};

TEST_F(TextureDrawTest, FirstDrawCreatesOneObjectOfTheBufferSize) {
  vemo_Image image(640, 480);
  paintPattern(image);
  rect.setImage(&image);
  drawAndSnap();
  const uint32_t name = image.getTexID();
  // The first draw creates an object and records its name in the image.
  ASSERT_NE(name, 0u);
  // Uploading clears the image's update flag.
  EXPECT_FALSE(image.getUpdate());
  EXPECT_EQ(model.bound, int(name));
  // A 640 x 480 image gets a 1024 x 512 buffer, and 1024 * 512 * 4 bytes = 2097152.
  EXPECT_EQ(window->getTextureMemory() - baseBytes, 2097152);
  EXPECT_EQ(liveTextures() - baseLive, 1);
  int w = 0, h = 0;
  std::vector<uint8_t> pixels = textureContent(name, w, h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 512);
  // Buffer row 0 holds the image's bottom row, uploaded without conversion.
  EXPECT_EQ(pixels[4 * (0 * 1024 + 5) + 1], 479 & 255);
  // Object row 479 holds image row 0, whose red at column 7 is 7.
  EXPECT_EQ(pixels[4 * (479 * 1024 + 7) + 0], 7);

  // A second draw with nothing changed reuses the same object and creates no new one.
  drawAndSnap();
  EXPECT_EQ(image.getTexID(), name);
  EXPECT_EQ(liveTextures() - baseLive, 1);
}

TEST_F(TextureDrawTest, ChangedPixelsShowOnTheNextFrameInTheSameObject) {
  vemo_Image image(64, 64);
  image.fillColor(255, 0, 0, 255);
  rect.setImage(&image);
  Rgb before = pixel(drawAndSnap(), WIDTH / 2, HEIGHT / 2);
  EXPECT_EQ(before.r, 255);
  EXPECT_EQ(before.g, 0);
  const uint32_t name = image.getTexID();

  image.fillColor(0, 255, 0, 255);
  // Marking the image changed makes the next draw upload again into the same object.
  image.markChanged();
  Rgb after = pixel(drawAndSnap(), WIDTH / 2, HEIGHT / 2);
  EXPECT_EQ(after.r, 0);
  EXPECT_EQ(after.g, 255);
  EXPECT_EQ(image.getTexID(), name);
  EXPECT_TRUE(isTexture(name));
  EXPECT_EQ(liveTextures() - baseLive, 1);
  EXPECT_FALSE(image.getUpdate());

  // Pixels written through the buffer without markChanged are not uploaded.
  uint8_t* p = image.getBufPointer();
  // Writes green 0 and blue 255 into each 4-byte RGBA pixel of the 64 x 64 buffer.
  for (int i = 0; i < 64 * 64; ++i, p += 4) p[1] = 0, p[2] = 255;
  Rgb unmarked = pixel(drawAndSnap(), WIDTH / 2, HEIGHT / 2);
  // The frame still shows the earlier green, because nothing marked the image changed.
  EXPECT_EQ(unmarked.g, 255);
  EXPECT_EQ(unmarked.b, 0);
}

TEST_F(TextureDrawTest, UpdateAreaUploadsOnlyThatRectangle) {
  vemo_Image image(640, 480);
  paintPattern(image);
  rect.setImage(&image);
  drawAndSnap();
  const uint32_t name = image.getTexID();

  paintPattern(image, 100);
  // The area starts at column 10, row 20 and is 30 wide and 40 high.
  image.setUpdateArea(10, 20, 30, 40);
  drawAndSnap();
  EXPECT_EQ(image.getTexID(), name);
  int w = 0, h = 0;
  std::vector<uint8_t> pixels = textureContent(name, w, h);
  // The area covers image rows 20 ... 59, that is texture rows 420 ... 459,
  // and columns 10 ... 39.
  for (int row : {419, 420, 459, 460})
    for (int x : {9, 10, 39, 40}) {
      const bool inside = row >= 420 && row <= 459 && x >= 10 && x <= 39;
      // Inside the area the salt 100 shows, so column 10 reads 110; outside it the first upload
      // stays, so column 10 reads 10.
      EXPECT_EQ(texelRed(pixels, w, x, row), inside ? x + 100 : x) << x << ", " << row;
    }
  // Object row 420 holds image row 479 - 420 = 59, so its green is 59.
  EXPECT_EQ(pixels[4 * (420 * 1024 + 10) + 1], 59);
  EXPECT_EQ(pixels[4 * (459 * 1024 + 10) + 1], 20);
}

// Every texel of the object after a re-upload: inside the sent area it is
// the image's pixel (buffer row 0 is the image's bottom row), elsewhere what
// the object held before, including the buffer's part beyond the image.
TEST_F(TextureDrawTest, ReuploadChangesTheAreaAndLeavesEveryOtherTexel) {
  struct Case {
    // A width of 0 means no area is marked, and the test marks the whole image changed instead.
    int x, y, w, h;        // the marked area, or none
    int left, top, right, bottom;  // the image pixels sent
  } cases[] = {{0, 0, 0, 0, 0, 0, 100, 80}, {10, 20, 30, 40, 10, 20, 40, 60}, {90, -5, 50, 10, 90, 0, 100, 5}};
  for (const Case& c : cases) {
    vemo_Image image(100, 80);
    paintPattern(image);
    rect.setImage(&image);
    drawAndSnap();
    const uint32_t name = image.getTexID();
    int w = 0, h = 0;
    const std::vector<uint8_t> before = textureContent(name, w, h);
    ASSERT_EQ(w, 128);
    ASSERT_EQ(h, 128);

    // New pixels in the image and, through the raw buffer, beyond it.
    paintPattern(image, 7);
    // Bytes 4 * 128 * 80 onwards are buffer rows 80 to 127, beyond the image's 80 rows; an upload
    // must not send them.
    std::memset(image.getBufPointer() + 4 * 128 * 80, 0x5A, 4 * 128 * 48);
    if (c.w > 0) image.setUpdateArea(c.x, c.y, c.w, c.h);
    else image.markChanged();
    drawAndSnap();
    EXPECT_EQ(image.getTexID(), name);
    const std::vector<uint8_t> after = textureContent(name, w, h);
    int wrong = 0;
    for (int row = 0; row < h; ++row)
      for (int x = 0; x < w; ++x) {
        // Object row 0 holds image row 79, so for rows 80 and above y is negative and those rows
        // are never sent.
        const int y = 79 - row;  // the image row this buffer row holds
        const bool sent = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        const size_t at = 4 * (size_t(row) * w + x);
        // The buffer's byte layout matches the object's, with a 128-texel row stride and bottom
        // rows first, so the same offset picks the expected texel.
        const uint8_t* want = sent ? image.getBufPointer() + at : before.data() + at;
        wrong += std::memcmp(after.data() + at, want, 4) != 0;
      }
    EXPECT_EQ(wrong, 0) << "area " << c.x << ", " << c.y << ", " << c.w << " x " << c.h;
    // Detaches the image before the loop's image goes out of scope.
    rect.setImage(nullptr);
  }
}

TEST_F(TextureDrawTest, UpdateAreaReachingOutOfTheImageIsClipped) {
  vemo_Image image(100, 80);
  paintPattern(image);
  rect.setImage(&image);
  drawAndSnap();
  const uint32_t name = image.getTexID();
  paintPattern(image, 1);
  // Clipped to columns 90 to 99 and image rows 0 to 4.
  image.setUpdateArea(90, -5, 50, 10);
  drawAndSnap();
  int w = 0, h = 0;
  std::vector<uint8_t> pixels = textureContent(name, w, h);
  // Image rows 0 ... 4 are texture rows 75 ... 79.
  EXPECT_EQ(texelRed(pixels, w, 95, 79), 96);
  EXPECT_EQ(texelRed(pixels, w, 95, 75), 96);
  // Object row 74 holds image row 5, outside the area, so it keeps 95.
  EXPECT_EQ(texelRed(pixels, w, 95, 74), 95);
  EXPECT_EQ(texelRed(pixels, w, 89, 79), 89);
  // Column 100 is beyond the image's width; it is not sent and keeps the 0 it holds.
  EXPECT_EQ(texelRed(pixels, w, 100, 79), 0);
  EXPECT_FALSE(image.getUpdate());

  // An area wholly outside the image sends nothing, yet the update flag is still cleared.
  image.setUpdateArea(200, 200, 10, 10);
  drawAndSnap();
  EXPECT_FALSE(image.getUpdate());
}

TEST_F(TextureDrawTest, ResizingTheBufferReplacesTheObject) {
  vemo_Image image(640, 480);
  paintPattern(image);
  rect.setImage(&image);
  drawAndSnap();
  const uint32_t oldName = image.getTexID();
  // Shrinking to 320 x 240 changes the buffer to 512 x 256, so the old object is deleted at once
  // and its bytes leave the total.
  ASSERT_TRUE(image.newImage(320, 240, true));
  EXPECT_EQ(image.getTexID(), 0u);
  EXPECT_FALSE(isTexture(oldName));
  EXPECT_EQ(window->getTextureMemory(), baseBytes);
  EXPECT_EQ(liveTextures(), baseLive);

  paintPattern(image);
  drawAndSnap();
  int w = 0, h = 0;
  textureContent(image.getTexID(), w, h);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 256);
  // 512 * 256 * 4 = 524288 bytes, which equals 2097152 - 1572864.
  EXPECT_EQ(window->getTextureMemory() - baseBytes, 2097152 - 1572864);

  // A size within the same buffer keeps the object and uploads the new pixels.
  const uint32_t name = image.getTexID();
  // A 300 x 200 image still fits the 512 x 256 buffer, so the object is kept.
  ASSERT_TRUE(image.newImage(300, 200, true));
  image.fillColor(0, 0, 255, 255);
  drawAndSnap();
  EXPECT_EQ(image.getTexID(), name);
  std::vector<uint8_t> pixels = textureContent(name, w, h);
  // Byte 2 is the blue of object texel 0, which holds the image's bottom-left pixel.
  EXPECT_EQ(pixels[2], 255);
}

TEST_F(TextureDrawTest, ObjectOfAnotherSizeIsRespecifiedInPlace) {
  vemo_Image image(64, 64);
  image.fillColor(0, 255, 0, 255);
  rect.setImage(&image);
  drawAndSnap();
  const uint32_t name = image.getTexID();
  window->make_current();
  glBindTexture(GL_TEXTURE_2D, name);
  std::vector<uint8_t> small(32 * 32 * 4, 0);
  // Changes the object's size behind the drawer's back, leaving it 32 x 32.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, small.data());
  glBindTexture(GL_TEXTURE_2D, 0);

  image.markChanged();
  Rgb c = pixel(drawAndSnap(), WIDTH / 2, HEIGHT / 2);
  EXPECT_EQ(c.g, 255);
  EXPECT_EQ(image.getTexID(), name);
  int w = 0, h = 0;
  textureContent(name, w, h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 64);
  // Respecified at the image's 64 x 64 under the same name, so it counts 4 * 64 * 64 = 16384
  // bytes.
  EXPECT_EQ(window->getTextureMemory() - baseBytes, 4 * 64 * 64);
}

TEST_F(TextureDrawTest, ClearTextureMemoryDeletesEveryObject) {
  vemo_Image first(640, 480), second(64, 64);
  rect.setImage(&first);
  vemo_RectTexture other(&second);
  vemo_Model otherModel(&other);
  scene.addModel(&otherModel);
  drawAndSnap();
  const uint32_t a = first.getTexID(), b = second.getTexID();
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  // 2097152 bytes for the 1024 x 512 buffer plus 16384 bytes for the 64 x 64 one.
  EXPECT_EQ(window->getTextureMemory() - baseBytes, 2097152 + 16384);

  window->clearTextureMemory();
  // The total drops to 0, not to baseBytes, so objects that existed before the test are deleted
  // too.
  EXPECT_EQ(window->getTextureMemory(), 0);
  EXPECT_TRUE(vemo_draw::getTextureRegistry().names.empty());
  EXPECT_EQ(first.getTexID(), 0u);
  EXPECT_EQ(second.getTexID(), 0u);
  EXPECT_FALSE(isTexture(a));
  EXPECT_FALSE(isTexture(b));

  // The colour is not marked changed; it shows anyway because the image no longer has an object
  // and the next draw has to upload.
  first.fillColor(255, 255, 0, 255);
  Rgb c = pixel(drawAndSnap(), WIDTH / 2, HEIGHT / 2);
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 255);
  EXPECT_NE(first.getTexID(), 0u);
  // An absolute total: only these two objects exist again.
  EXPECT_EQ(window->getTextureMemory(), 2097152 + 16384);
  scene.removeModel(&otherModel);
}

TEST_F(TextureDrawTest, DestroyingOrClearingADrawnImageReleasesItsObject) {
  auto image = std::make_unique<vemo_Image>(128, 128);
  rect.setImage(image.get());
  drawAndSnap();
  uint32_t name = image->getTexID();
  // 128 * 128 * 4 = 65536 bytes.
  EXPECT_EQ(window->getTextureMemory() - baseBytes, 65536);
  // The image's object is released while the image is destroyed, so the window's context has to be
  // current first.
  window->make_current();
  image.reset();
  rect.setImage(nullptr);
  EXPECT_FALSE(isTexture(name));
  EXPECT_EQ(window->getTextureMemory(), baseBytes);
  EXPECT_EQ(liveTextures(), baseLive);

  vemo_Image kept(64, 64);
  rect.setImage(&kept);
  drawAndSnap();
  name = kept.getTexID();
  window->make_current();
  // Clearing the image releases its object the same way destroying it does.
  kept.clearImage();
  EXPECT_EQ(kept.getTexID(), 0u);
  EXPECT_FALSE(isTexture(name));
  EXPECT_EQ(window->getTextureMemory(), baseBytes);
  // An empty image draws nothing and gets no object.
  drawAndSnap();
  EXPECT_EQ(kept.getTexID(), 0u);
  EXPECT_EQ(liveTextures(), baseLive);
}

TEST_F(TextureDrawTest, LostObjectIsReplacedAndItsOldEntryForgetsTheImage) {
  auto image = std::make_unique<vemo_Image>(64, 64);
  image->fillColor(255, 0, 0, 255);
  rect.setImage(image.get());
  drawAndSnap();
  // Keeps the name of the object that the test deletes next.
  const uint32_t lost = image->getTexID();
  // The object goes behind the registry's back, as with a context that died.
  window->make_current();
  // Deleted directly through GL, so the registry still lists this name.
  glDeleteTextures(1, &lost);
  Rgb c = pixel(drawAndSnap(), WIDTH / 2, HEIGHT / 2);
  EXPECT_EQ(c.r, 255);
  // The next draw finds the object gone and creates a new one, so red still shows.
  ASSERT_NE(image->getTexID(), 0u);
  const vemo_TextureRegistry& registry = vemo_draw::getTextureRegistry();
  ASSERT_EQ(registry.names.size(), size_t(baseLive) + 2);
  // The entry for the lost name stays, but with no image; the new name is appended as the last
  // entry.
  EXPECT_EQ(registry.images[registry.images.size() - 2], nullptr);
  EXPECT_EQ(registry.images.back(), image.get());

  window->make_current();
  image.reset();
  rect.setImage(nullptr);
  // Destroying the image removes only its own entry; the orphaned entry remains.
  EXPECT_EQ(registry.names.size(), size_t(baseLive) + 1);
  // The orphaned entry's 16384 bytes (64 * 64 * 4) are still counted.
  EXPECT_EQ(window->getTextureMemory() - baseBytes, 16384);
  // A full clear also removes the orphaned entry and its bytes.
  window->clearTextureMemory();
  EXPECT_EQ(window->getTextureMemory(), 0);
}

TEST_F(TextureDrawTest, ModelsSharingAnImageShareOneObject) {
  vemo_Image image(64, 64);
  image.fillColor(0, 0, 255, 255);
  rect.setImage(&image);
  // A second texture over the same image, made smaller and moved 25 units along x.
  vemo_RectTexture second(&image);
  second.setTextureSize(20, 20);
  BoundModel secondModel(&second);
  secondModel.glPlaceAt(25, 0, 0);
  scene.addModel(&secondModel);
  drawAndSnap();
  // One image gives one object, whichever textures or models draw it.
  EXPECT_EQ(liveTextures() - baseLive, 1);
  EXPECT_EQ(secondModel.bound, model.bound);
  scene.removeModel(&secondModel);
}

TEST_F(TextureDrawTest, RepeatModeTilesTheWholeBuffer) {
  vemo_Image image(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) image.setRGBA(x, y, x < 32 ? 255 : 0, 0, x < 32 ? 0 : 255, 255);
  rect.setImage(&image);
  rect.setTextureSize(64, 40);
  rect.setRepeatMode(true);
  // The tests check only the tiling along x.
  rect.setRepeatParam(2, 3);
  vemo_Image frame = drawAndSnap();
  vemo_Vector left, right;
  // Quarter points of the rectangle: red, blue, red, blue.
  const double xs[] = {-24, -8, 8, 24};
  for (int i = 0; i < 4; ++i) {
    vemo_Vector at;
    ASSERT_TRUE(window->getWindowPosition(vemo_Vector(xs[i], 0, 0), &at));
    Rgb c = pixel(frame, int(at.x), int(at.y));
    EXPECT_EQ(c.r, i % 2 == 0 ? 255 : 0) << i;
    EXPECT_EQ(c.b, i % 2 == 0 ? 0 : 255) << i;
  }
}

TEST_F(TextureDrawTest, PartOfTheImageBetweenCornerCoordinates) {
  vemo_Image image(100, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) image.setRGBA(x, y, x < 50 ? 255 : 0, x < 50 ? 0 : 255, 0, 255);
  rect.setImage(&image);
  // From u = 0.5 to 1, only the green right half of the image is mapped.
  ASSERT_TRUE(rect.setTextureCoord(0.5, 0, 1, 1));
  vemo_Image frame = drawAndSnap();
  // Samples from 50 pixels left of the centre to 50 right; every sample must be green.
  for (int x = WIDTH / 2 - 50; x <= WIDTH / 2 + 50; x += 25) {
    Rgb c = pixel(frame, x, HEIGHT / 2);
    EXPECT_EQ(c.g, 255) << x;
    EXPECT_EQ(c.r, 0) << x;
  }
}

TEST_F(TextureDrawTest, ImageFillingUnequalSharesOfItsBufferShowsEveryQuadrant) {
  // 100 x 40 fills 78 % of its 128 x 64 buffer's width but 62.5 % of its height.
  vemo_Image image(100, 40);
  // 100 x 40 gets a 128 x 64 buffer, so the texture coordinates must scale by 100 / 128 across and
  // 40 / 64 down, not by one shared factor.
  ASSERT_EQ(image.getBufferSize()->w, 128);
  ASSERT_EQ(image.getBufferSize()->h, 64);
  const Rgb colours[2][2] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};  // [bottom][right]
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) {
      // Image rows 20 and above are the lower half, because image rows count from the top.
      const Rgb& c = colours[y >= 20][x >= 50];
      image.setRGBA(x, y, c.r, c.g, c.b, 255);
    }
  rect.setImage(&image);
  rect.setTextureSize(50, 20);
  vemo_Image frame = drawAndSnap();
  for (int bottom = 0; bottom < 2; ++bottom)
    for (int right = 0; right < 2; ++right) {
      vemo_Vector at;
      // The 50 x 20 rectangle spans x from -25 to 25 and y from -10 to 10; positive world y is the
      // image's top half.
      ASSERT_TRUE(window->getWindowPosition(vemo_Vector(right ? 22 : -22, bottom ? -8 : 8, 0), &at));
      const Rgb c = pixel(frame, int(at.x), int(at.y));
      const Rgb& want = colours[bottom][right];
      EXPECT_EQ(c.r, want.r) << "bottom " << bottom << ", right " << right;
      EXPECT_EQ(c.g, want.g) << "bottom " << bottom << ", right " << right;
      EXPECT_EQ(c.b, want.b) << "bottom " << bottom << ", right " << right;
    }
}

TEST_F(TextureDrawTest, MaterialModeZeroDrawsNothingButIsPickable) {
  vemo_Image image(64, 64);
  image.fillColor(255, 255, 255, 255);
  rect.setImage(&image);
  rect.setMaterialMode(0);
  Rgb c = pixel(drawAndSnap(), WIDTH / 2, HEIGHT / 2);
  // Nothing is drawn, so the pixel stays black.
  EXPECT_EQ(c.r + c.g + c.b, 0);
  // A texture that is not drawn gets no texture object.
  EXPECT_EQ(image.getTexID(), 0u);
  vemo_PickData data;
  window->pick(&data, 3, WIDTH / 2, HEIGHT / 2);
  ASSERT_EQ(data.getSize(), 1);
  EXPECT_EQ(data.getModel(0), &model);
  EXPECT_EQ(data.getKind(0), OBJ_PICK_FACE);
  // The texture can still be picked; it reports one face hit with ID 0.
  EXPECT_EQ(data.getID(0), 0);
}

TEST_F(TextureDrawTest, TextureWithoutImageDrawsAndPicksNothing) {
  vemo_PickData data;
  drawAndSnap();
  window->pick(&data, 3, WIDTH / 2, HEIGHT / 2);
  // Without an image, the texture is neither drawn nor picked.
  EXPECT_EQ(data.getSize(), 0);
  vemo_Image tiny(10, 10);
  rect.setImage(&tiny);
  // Even a 10 x 10 image gets a buffer 64 wide.
  EXPECT_EQ(tiny.getBufferSize()->w, 64);
  // With a draw mode of 0 the model draws nothing, so no object is made.
  model.setDrawMode(0);
  drawAndSnap();
  EXPECT_EQ(tiny.getTexID(), 0u);
}

TEST_F(TextureDrawTest, MeshTrianglesArePickedByIndexAndDegenerateOnesSkipped) {
  ErrorCapture capture;
  vemo_Image image(64, 64);
  image.fillColor(255, 255, 255, 255);
  vemo_MeshTexture mesh(&image);
  mesh.setTextureMode(TEX_MODE_REPLACE);
  // Triangle 0 lies left of the centre, 1 is degenerate, 2 covers the centre.
  mesh.setTriPos(0, std::vector<vemo_Vector>{{-30, -10, 0}, {-20, -10, 0}, {-25, 10, 0}});
  // Three collinear points have no normal, so this triangle is reported and skipped.
  mesh.setTriPos(1, std::vector<vemo_Vector>{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}});
  mesh.setTriPos(2, std::vector<vemo_Vector>{{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}});
  model.setShape(&mesh);
  Rgb c = pixel(drawAndSnap(), WIDTH / 2, HEIGHT / 2);
  EXPECT_EQ(c.r, 255);
  // The degenerate triangle causes exactly one error.
  EXPECT_TRUE(onlyError(capture, "vemo_Window", "DrawMeshTextureObj", 1, "Normal Vector Error."));
  vemo_PickData data;
  window->pick(&data, 3, WIDTH / 2, HEIGHT / 2);
  ASSERT_EQ(data.getSize(), 1);
  // Picking reports the triangle's index in the mesh; the triangle at index 2 covers the centre.
  EXPECT_EQ(data.getID(0), 2);
  EXPECT_EQ(data.getKind(0), OBJ_PICK_FACE);
}

TEST_F(TextureDrawTest, DegenerateTriangleIsReportedAndNotDrawn) {
  ErrorCapture capture;
  vemo_Image image(64, 64);
  image.fillColor(255, 255, 255, 255);
  vemo_TriTexture tri(&image);
  tri.setTextureMode(TEX_MODE_REPLACE);
  model.setShape(&tri);
  // The triangle's positions are not set yet; it is reported as having no normal and is not drawn.
  Rgb c = pixel(drawAndSnap(), WIDTH / 2, HEIGHT / 2);
  EXPECT_EQ(c.r, 0);
  EXPECT_TRUE(onlyError(capture, "vemo_Window", "DrawTriTextureObj", 1, "Triangle Normal Vector Error."));

  tri.setVertexPos(0, -10, -10, 0);
  tri.setVertexPos(1, 10, -10, 0);
  tri.setVertexPos(2, 0, 10, 0);
  c = pixel(drawAndSnap(), WIDTH / 2, HEIGHT / 2);
  EXPECT_EQ(c.r, 255);
  // The error does not come back once the positions span a real triangle.
  EXPECT_TRUE(noErrors(capture));
}

TEST_F(TextureDrawTest, TriangleCoordinatesAreScaledToTheImage) {
  vemo_Image image(100, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 100; ++x) image.setRGBA(x, y, x >= 90 ? 255 : 0, 0, x >= 90 ? 0 : 255, 255);
  vemo_TriTexture tri(&image);
  tri.setTextureMode(TEX_MODE_REPLACE);
  tri.setVertexPos(0, -20, -20, 0);
  tri.setVertexPos(1, 20, -20, 0);
  tri.setVertexPos(2, 20, 20, 0);
  // All three corners sample the image's right edge, not the buffer's.
  for (int i = 0; i < 3; ++i) tri.setTextureCoord(i, 0.99, 0.5);
  model.setShape(&tri);
  Rgb c = pixel(drawAndSnap(), WIDTH / 2 + 10, HEIGHT / 2 + 5);
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.b, 0);
}

TEST_F(TextureDrawTest, FaceSetTextureLooksTheSameWithAndWithoutArrays) {
  vemo_Image image(128, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) image.setRGBA(x, y, x < 64 ? 255 : 0, y < 32 ? 255 : 0, 0, 255);
  vemo_IFSTexture ifs(&image);
  ifs.setTextureMode(TEX_MODE_REPLACE);
  std::vector<vemo_Vector> corners{{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
  int indices[] = {0, 1, 2, 3};
  // One face with 4 corner indices into 4 corner positions.
  ASSERT_TRUE(ifs.getIndexFaceSet()->buildFromArrays(1, 4, indices, 4, corners.data(), 0));
  const vemo_TexCoord coords[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Texture coordinates are set per face (0) and per corner k.
  for (int k = 0; k < 4; ++k) ifs.setTextureCoord(0, k, coords[k]);
  model.setShape(&ifs);
  vemo_Image withArrays = drawAndSnap();
  // Turned off for the second frame only, then turned back on so later drawing uses arrays again.
  window->getEngine().setArrayMode(false);
  vemo_Image immediate = drawAndSnap();
  window->getEngine().setArrayMode(true);
  // Upper-left quarter: red and green (image top rows have green); lower-right: black.
  for (const vemo_Image* frame : {&withArrays, &immediate}) {
    Rgb upperLeft = pixel(*frame, WIDTH / 2 - 30, HEIGHT / 2 - 30);
    Rgb lowerRight = pixel(*frame, WIDTH / 2 + 30, HEIGHT / 2 + 30);
    EXPECT_EQ(upperLeft.r, 255);
    EXPECT_EQ(upperLeft.g, 255);
    EXPECT_EQ(lowerRight.r, 0);
    EXPECT_EQ(lowerRight.g, 0);
  }
  vemo_PickData data;
  window->pick(&data, 3, WIDTH / 2, HEIGHT / 2);
  ASSERT_EQ(data.getSize(), 1);
  // The face set's single face picks as ID 0.
  EXPECT_EQ(data.getID(0), 0);
}

TEST_F(TextureDrawTest, ManyCreateDrawDestroyCyclesLeaveNothingBehind) {
  for (int cycle = 0; cycle < 1000; ++cycle) {
    // Widths of 64, 128 and 192 take turns, so buffer sizes differ from cycle to cycle; red also
    // changes with the cycle.
    auto image = std::make_unique<vemo_Image>(64 + cycle % 3 * 64, 64);
    image->fillColor(unsigned(cycle & 255), 0, 0, 255);
    auto texture = std::make_unique<vemo_RectTexture>(image.get());
    auto cycleModel = std::make_unique<vemo_Model>(texture.get());
    scene.addModel(cycleModel.get());
    window->redraw();
    // Makes FLTK carry out the redraw now, so the texture object exists before the check below.
    Fl::flush();
    ASSERT_NE(image->getTexID(), 0u) << cycle;
    // The image's object is released while the image is destroyed, so the window's context has to
    // be current for the whole teardown.
    window->make_current();
    // The model leaves the scene before it is destroyed, and it is destroyed before the texture
    // and the image it uses.
    scene.removeModel(cycleModel.get());
    cycleModel.reset();
    texture.reset();
    image.reset();
  }
  EXPECT_EQ(window->getTextureMemory(), baseBytes);
  EXPECT_EQ(liveTextures(), baseLive);
  // After 1000 cycles the registry holds no leftover entries, only the ones from before the test.
  EXPECT_EQ(vemo_draw::getTextureRegistry().names.size(), size_t(baseLive));
}
