/*
 * Tests the sprite model, a textured rectangle with an emissive material under a parent model of
 * its own. The rectangle is sized from an image file or set explicitly, and fitToWindow places and
 * scales the parent in front of the camera so that one unit is one pixel. The arithmetic tests use
 * a window that is only sized and never shown. The window fixture draws a half-size colour picture
 * and a full-size depth picture as overlays, then compares read-back pixels with a pattern that
 * encodes each pixel's position. It checks this after the camera moves and after a picture is
 * rewritten in place.
 */
#include <gtest/gtest.h>

#include <FL/Fl_Window.H>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/draw/TextureDraw.h"
#include "engine/image/Image.h"
#include "engine/scene/Projection.h"
#include "engine/window/Window.h"
#include "support/Display.h"
#include "util/ApplicationWindow.h"
#include "util/SpriteModel.h"

namespace {
const double PI = 3.141592653589793;
const int WINDOW_W = 960, WINDOW_H = 544;

// Every pixel's colour says where it is: red the column, green the row from
// the top, blue the high bits of both.
vemo_Image patternPicture(int w, int h) {
  vemo_Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setRGB(x, y, x & 255, y & 255, ((x >> 8) << 6) | ((y >> 8) << 7));
  return image;
}

// A failed write is a non-fatal failure, so callers still get the path back.
std::string writePicture(const vemo_Image& image, const char* name) {
  std::string path = std::string(VEMO_TEST_BINARY_DIR) + "/" + name;
  EXPECT_TRUE(image.writeBMP(path.c_str(), false));
  return path;
}

// A window that is only sized, never shown, for the scale arithmetic.
struct SizedWindow {
  // fitToWindow needs only this window's 960 x 544 size.
  vemo_Window window{0, 0, WINDOW_W, WINDOW_H, "sprite"};
};

// The parent's effective scale per axis is its axis scale times its uniform scale; z must stay 1
// and no rotation may be set.
void expectParent(vemout_SpriteModel& sprite, double x, double y, double z, double sx, double sy) {
  vemo_Model& parent = sprite.getSpriteParent();
  EXPECT_NEAR(parent.getPosition().x, x, 1e-9);
  EXPECT_NEAR(parent.getPosition().y, y, 1e-9);
  EXPECT_NEAR(parent.getPosition().z, z, 1e-9);
  EXPECT_NEAR(parent.getScale(AXIS_X) * parent.getScale(), sx, 1e-9);
  EXPECT_NEAR(parent.getScale(AXIS_Y) * parent.getScale(), sy, 1e-9);
  EXPECT_NEAR(parent.getScale(AXIS_Z) * parent.getScale(), 1.0, 1e-12);
  EXPECT_NEAR(parent.getAngle().h, 0.0, 1e-12);
  EXPECT_NEAR(parent.getAngle().p, 0.0, 1e-12);
  EXPECT_NEAR(parent.getAngle().b, 0.0, 1e-12);
}
}  // namespace

TEST(SpriteModel, StartsAsAnEmissiveRectangleUnderItsParent) {
  vemout_SpriteModel sprite;
  EXPECT_EQ(sprite.getShape(), &sprite.getTexture());
  EXPECT_EQ(sprite.getDrawMode(), DRAW_TEXTURE);
  EXPECT_EQ(sprite.getParent(), &sprite.getSpriteParent());
  EXPECT_EQ(sprite.getTexture().getTextureMode(), TEX_MODE_MODULATE);
  EXPECT_EQ(sprite.getTexture().getFilterMode(), TEX_FILTER_LINEAR);
  EXPECT_EQ(sprite.getImage(), nullptr);
  float w = 0, h = 0;
  sprite.getTexture().getTextureSize(w, h);
  // Before any image the rectangle is 2 x 2.
  EXPECT_FLOAT_EQ(w, 2.0f);
  EXPECT_FLOAT_EQ(h, 2.0f);
  ASSERT_TRUE(sprite.hasOwnMaterial());
  vemo_Material* m = sprite.getMaterial();
  for (int c = 0; c < 3; ++c) {
    EXPECT_FLOAT_EQ(m->getAmbientColor()->col[c], 0.0f);
    EXPECT_FLOAT_EQ(m->getDiffuseColor()->col[c], 0.0f);
    // With ambient and diffuse zero and emission one, under MODULATE the texels reach the screen
    // untinted by lights.
    EXPECT_FLOAT_EQ(m->getEmissionColor()->col[c], 1.0f);
  }
  EXPECT_FLOAT_EQ(m->getAlpha(), 1.0f);
}

TEST(SpriteModel, ImageFileSizesTheRectangle) {
  vemout_SpriteModel sprite;
  // A failed load leaves the size at 2 x 2.
  EXPECT_FALSE(sprite.setSpriteImage("/nonexistent/vga.bmp"));
  float w = 0, h = 0;
  sprite.getTexture().getTextureSize(w, h);
  EXPECT_FLOAT_EQ(w, 2.0f);

  std::string path = writePicture(patternPicture(320, 240), "sprite-qvga.bmp");
  ASSERT_TRUE(sprite.setSpriteImage(path));
  ASSERT_NE(sprite.getImage(), nullptr);
  EXPECT_EQ(sprite.getImage()->getWidth(), 320);
  // The pattern's red is the column, so column 200 reads 200.
  EXPECT_EQ(sprite.getImage()->getR(200, 3), 200);
  sprite.getTexture().getTextureSize(w, h);
  EXPECT_FLOAT_EQ(w, 320.0f);
  EXPECT_FLOAT_EQ(h, 240.0f);

  // A negative size takes that axis from the image: (-1, 100) gives 320 x 100, then (50, -5) gives
  // 50 x 240 even though the height had been 100.
  sprite.setSpriteSize(-1, 100);
  sprite.getTexture().getTextureSize(w, h);
  EXPECT_FLOAT_EQ(w, 320.0f);
  EXPECT_FLOAT_EQ(h, 100.0f);
  sprite.setSpriteSize(50, -5);
  sprite.getTexture().getTextureSize(w, h);
  EXPECT_FLOAT_EQ(w, 50.0f);
  EXPECT_FLOAT_EQ(h, 240.0f);
  std::remove(path.c_str());
}

TEST(SpriteModel, FitsThePerspectiveSoThatUnitsArePixels) {
  SizedWindow sized;
  vemo_Scene scene;
  vemo_Model camera;
  scene.setCamera(&camera);
  vemout_SpriteModel sprite;
  sprite.fitToWindow(&sized.window, &scene);
  EXPECT_EQ(sprite.getSpriteParent().getParent(), &camera);
  // The expected scale is the view's height at distance 2, 2 · 2 · tan 20°, spread over the
  // window's 544 rows.
  const double s = std::tan(20.0 * PI / 180.0) * 2.0 * 2.0 / 544.0;
  EXPECT_NEAR(s, 0.0026763, 1e-7);
  expectParent(sprite, 0, 0, -2, s, s);

  scene.setProjection(nullptr);
  vemo_Perspective wide(PI / 2, 3.0, 500.0);
  scene.setProjection(&wide);
  sprite.fitToWindow(&sized.window, &scene);
  // tan(π/4) = 1, so at distance 4 the view is 8 units high, or 8/544 per pixel. In these cases
  // the parent sits at near + 1: 3 + 1 = 4 here, 2 + 1 = 3 for the frustum below, and 0.5 + 1 =
  // 1.5 for the ortho.
  expectParent(sprite, 0, 0, -4, 1.0 * 4.0 * 2.0 / 544.0, 1.0 * 4.0 * 2.0 / 544.0);
}

TEST(SpriteModel, FitsFrustumAndOrthoPerAxis) {
  SizedWindow sized;
  vemo_Scene scene;
  vemo_Model camera;
  scene.setCamera(&camera);
  vemout_SpriteModel sprite;

  vemo_Frustum frustum(-1.0, 3.0, -0.5, 1.5, 2.0, 100.0);
  scene.setProjection(&frustum);
  sprite.fitToWindow(&sized.window, &scene);
  // d = 3: left -1.5, right 4.5, bottom -0.75, top 2.25.
  expectParent(sprite, 1.5, 0.75, -3.0, 6.0 / 960.0, 3.0 / 544.0);

  vemo_Ortho ortho(-480.0, 480.0, -272.0, 272.0, 0.5, 100.0);
  scene.setProjection(&ortho);
  sprite.fitToWindow(&sized.window, &scene);
  // The ortho box is already 960 x 544 units, one per pixel, so the scale is 1.
  expectParent(sprite, 0, 0, -1.5, 1.0, 1.0);
}

TEST(SpriteModel, WithoutALinkOrAViewVolumeNothingChanges) {
  SizedWindow sized;
  vemo_Scene scene;
  vemout_SpriteModel sprite;
  // Without a window or a scene nothing is linked or moved.
  sprite.fitToWindow(&sized.window, nullptr);
  sprite.fitToWindow(nullptr, &scene);
  EXPECT_EQ(sprite.getSpriteParent().getParent(), nullptr);
  expectParent(sprite, 0, 0, 0, 1, 1);

  // A link without a camera of its own uses its default camera.
  sprite.fitToWindow(&sized.window, &scene);
  EXPECT_EQ(sprite.getSpriteParent().getParent(), scene.getCamera());

  vemout_SpriteModel flatSprite;
  // Near 0 gives no view volume, so the parent is linked to the camera but keeps position 0 and
  // scale 1.
  vemo_Frustum flat(-1.0, 1.0, -1.0, 1.0, 0.0, 10.0);
  scene.setProjection(&flat);
  flatSprite.fitToWindow(&sized.window, &scene);
  EXPECT_EQ(flatSprite.getSpriteParent().getParent(), scene.getCamera());
  expectParent(flatSprite, 0, 0, 0, 1, 1);
}

// The viewer's layout: the colour picture at half size in the upper left
// corner, the depth picture at full size below it, both overlays.
class SpriteWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!lockDisplay()) GTEST_FAIL() << "no DISPLAY: run the tests under xvfb-run";
    app = std::make_unique<vemout_ApplicationWindow>();
    Fl_Window* outer = app->getOuterWindow();
    outer->resize(outer->x(), outer->y(), WINDOW_W, WINDOW_H);
    app->getRenderWindow()->setWindowGeometry(0, 0, WINDOW_W, WINDOW_H);
    app->getScene().setBackgroundColor(0.5f, 0.8f, 1.0f);
    app->open();
    colourPath = writePicture(colourPicture, "sprite-vga.bmp");
    depthPath = writePicture(depthPicture, "sprite-depth.bmp");
    ASSERT_TRUE(colour.setSpriteImage(colourPath));
    ASSERT_TRUE(depth.setSpriteImage(depthPath));
    // Nearest filtering keeps the full-size depth picture exact, while the colour picture keeps
    // linear filtering so that half size averages 2 x 2 texels.
    depth.getTexture().setFilterMode(TEX_FILTER_NEAREST);
    colour.fitToWindow(app->getRenderWindow(), &app->getScene());
    depth.fitToWindow(app->getRenderWindow(), &app->getScene());
    // With the window centre at (480, 272), the 320 x 240 half-size picture centred at (-320, 152)
    // covers columns 0 to 319 and rows 0 to 239. The 320 x 240 depth picture centred at (-320,
    // -88) covers rows 240 to 479.
    colour.setScale(0.5);
    colour.glPlaceAt(-320, 152, 0);
    depth.glPlaceAt(-320, -88, 0);
    app->getScene().addOverlayModel(&colour);
    app->getScene().addOverlayModel(&depth);
  }

  void TearDown() override {
    // The sprites leave the scene before the window and its scene go with app.reset().
    app->getScene().removeModel(&colour);
    app->getScene().removeModel(&depth);
    app.reset();
    std::remove(colourPath.c_str());
    std::remove(depthPath.c_str());
  }

  vemo_Image frame() {
    // Several updates run before the read-back so that the overlays are drawn.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(app->update());
    vemo_Image image;
    EXPECT_TRUE(app->getRenderWindow()->snapImage(&image, 1));
    EXPECT_EQ(image.getWidth(), WINDOW_W);
    EXPECT_EQ(image.getHeight(), WINDOW_H);
    return image;
  }

  // Window pixels x 0 ... 319, y 0 ... 239 show the 2 x 2 averages of the
  // colour picture (the linear filter halfway between texels).
  ::testing::AssertionResult colourAtHalfSize(const vemo_Image& image) {
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x)
        for (int c = 0; c < 3; ++c) {
          int sum = 0;
          for (int k = 0; k < 4; ++k) {
            // k from 0 to 3 picks texels (0, 0), (1, 0), (0, 1) and (1, 1) of the 2 x 2 block.
            const int px = 2 * x + k % 2, py = 2 * y + k / 2;
            sum += c == 0 ? colourPicture.getR(px, py) : c == 1 ? colourPicture.getG(px, py) : colourPicture.getB(px, py);
          }
          const int got = c == 0 ? image.getR(x, y) : c == 1 ? image.getG(x, y) : image.getB(x, y);
          // Comparing 4 · got with the sum of four texels allows a difference of one per channel.
          if (std::abs(4 * got - sum) > 4)
            return ::testing::AssertionFailure() << "window pixel " << x << ", " << y << " channel " << c << " is "
                                                 << got << ", expected " << sum / 4.0;
        }
    return ::testing::AssertionSuccess();
  }

  // Window pixels x 0 ... 319, y 240 ... 479 show the depth picture exactly.
  ::testing::AssertionResult depthAtFullSize(const vemo_Image& image) {
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x)
        if (image.getR(x, y + 240) != depthPicture.getR(x, y) || image.getG(x, y + 240) != depthPicture.getG(x, y) ||
            image.getB(x, y + 240) != depthPicture.getB(x, y))
          return ::testing::AssertionFailure()
                 << "window pixel " << x << ", " << y + 240 << " is " << image.getR(x, y + 240) << " "
                 << image.getG(x, y + 240) << " " << image.getB(x, y + 240);
    return ::testing::AssertionSuccess();
  }

  static void expectBackground(const vemo_Image& image, int x, int y) {
    // A background of 0.5 reads 127 or 128, since 0.5 · 255 = 127.5.
    EXPECT_NEAR(image.getR(x, y), 127, 1) << x << ", " << y;
    EXPECT_NEAR(image.getG(x, y), 204, 1) << x << ", " << y;
    EXPECT_NEAR(image.getB(x, y), 255, 1) << x << ", " << y;
  }

  void expectLayout(const vemo_Image& image) {
    EXPECT_TRUE(colourAtHalfSize(image));
    EXPECT_TRUE(depthAtFullSize(image));
    // These points lie just right of and below each picture, plus one far from both.
    for (auto [x, y] : {std::pair{320, 0}, {320, 239}, {320, 479}, {0, 480}, {319, 481}, {700, 300}})
      expectBackground(image, x, y);
  }

  std::unique_ptr<vemout_ApplicationWindow> app;
  vemo_Image colourPicture = patternPicture(640, 480);
  vemo_Image depthPicture = patternPicture(320, 240);
  std::string colourPath, depthPath;
  vemout_SpriteModel colour, depth;
};

TEST_F(SpriteWindowTest, PicturesArePixelExactAndStayWhenTheCameraTurns) {
  expectLayout(frame());
  vemo_Model& camera = app->getCameraModel();
  // The overlays follow the camera, so moving and turning it must leave both pictures where they
  // are.
  camera.glPlaceAt(150, 80, -40);
  camera.glFocus(0, 30, 0);
  camera.loOrient(0.0, 0.0, 0.3);
  camera.glRotateWithVec(0, 0, 0, AXIS_Y, 0.7);
  expectLayout(frame());
}

TEST_F(SpriteWindowTest, NewCameraFramesReachTheScreenThroughTheSameObject) {
  expectLayout(frame());
  vemo_Image* image = colour.getImage();
  const uint32_t name = image->getTexID();
  // The texture name and the texture memory are recorded so that the rewrite can be shown to
  // update them in place.
  const int bytes = app->getRenderWindow()->getTextureMemory();
  ASSERT_NE(name, 0u);
  // A producer writes a new frame through the raw buffer.
  uint8_t* p = image->getBufPointer();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t* px = p + image->getPixelOffset(x, y);
      // Every pixel becomes (255, 0, 64), so averages of the half-size picture stay exactly that
      // colour.
      px[0] = 255, px[1] = 0, px[2] = 64;
    }
  image->markChanged();
  vemo_Image shown = frame();
  for (auto [x, y] : {std::pair{0, 0}, {319, 239}, {160, 120}}) {
    EXPECT_EQ(shown.getR(x, y), 255);
    EXPECT_EQ(shown.getG(x, y), 0);
    EXPECT_EQ(shown.getB(x, y), 64);
  }
  // The same texture name and unchanged memory mean the new frame was uploaded into the existing
  // texture.
  EXPECT_EQ(image->getTexID(), name);
  EXPECT_EQ(app->getRenderWindow()->getTextureMemory(), bytes);
  EXPECT_TRUE(depthAtFullSize(shown));
}
