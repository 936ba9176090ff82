#include <gtest/gtest.h>

#include <FL/Fl_Window.H>

#include <memory>

#include "engine/text/TextImage.h"
#include "engine/window/Window.h"
#include "support/Display.h"
#include "support/FontOracle.h"
#include "util/ApplicationWindow.h"
#include "util/SpriteModel.h"

namespace {
const int WINDOW_W = 960, WINDOW_H = 544;
}  // namespace

// A text image shown pixel for pixel in the upper left corner of a window,
// through the rectangle texture of a sprite, and read back from the window.
class TextImageWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    font = japaneseFont();
    if (font.empty()) GTEST_SKIP() << "IPA Gothic not found through fontconfig";
    if (!lockDisplay()) GTEST_FAIL() << "no DISPLAY: run the tests under xvfb-run";
    app = std::make_unique<vemout_ApplicationWindow>();
    Fl_Window* outer = app->getOuterWindow();
    outer->resize(outer->x(), outer->y(), WINDOW_W, WINDOW_H);
    app->getRenderWindow()->setWindowGeometry(0, 0, WINDOW_W, WINDOW_H);
    app->getScene().setBackgroundColor(0.5f, 0.8f, 1.0f);
    app->open();
    sprite.getTexture().setFilterMode(TEX_FILTER_NEAREST);
    sprite.fitToWindow(app->getRenderWindow(), &app->getScene());
    app->getScene().addOverlayModel(&sprite);
  }

  void TearDown() override {
    if (!app) return;
    app->getScene().removeModel(&sprite);
    sprite.getTexture().setImage(nullptr);
    app.reset();
  }

  // Shows the image with its top-left pixel at the window's top-left pixel;
  // even sizes keep the rectangle's edges on pixel boundaries.
  void show(vemo_TextImage& image) {
    const int w = image.getWidth(), h = image.getHeight();
    sprite.getTexture().setImage(&image);
    sprite.setSpriteSize(w, h);
    sprite.glPlaceAt(-WINDOW_W / 2 + w / 2, WINDOW_H / 2 - h / 2, 0);
  }

  vemo_Image frame() {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(app->update());
    vemo_Image image;
    EXPECT_TRUE(app->getRenderWindow()->snapImage(&image, 1));
    return image;
  }

  std::string font;
  std::unique_ptr<vemout_ApplicationWindow> app;
  vemout_SpriteModel sprite;
};

TEST_F(TextImageWindowTest, TextReachesTheWindowPixelForPixel) {
  vemo_TextImage text;
  ASSERT_TRUE(text.openFont(font.c_str()));
  text.setFontSize(24);
  text.setResolution(96);
  text.setForegroundColor(1.0f, 1.0f, 0.0f, 1.0f);
  text.setBackgroundColor(0.0f, 0.0f, 0.5f, 1.0f);
  text.setMargins(4, 4, 6, 6);
  vemo_UniStr str = units(u"テキスト画像\n文字の表示");
  ASSERT_TRUE(text.loadUniStr(&str));
  // Round the size up to even numbers with the bottom and right margins.
  text.setMargins(4, 4 + text.getHeight() % 2, 6, 6 + text.getWidth() % 2);
  ASSERT_TRUE(text.loadUniStr(nullptr));
  ASSERT_EQ(text.getWidth() % 2, 0);
  ASSERT_EQ(text.getHeight() % 2, 0);
  show(text);

  vemo_Image shown = frame();
  ASSERT_EQ(shown.getWidth(), WINDOW_W);
  int inked = 0;
  for (int y = 0; y < text.getHeight(); ++y)
    for (int x = 0; x < text.getWidth(); ++x) {
      ASSERT_EQ(shown.getR(x, y), text.getR(x, y)) << x << ", " << y;
      ASSERT_EQ(shown.getG(x, y), text.getG(x, y)) << x << ", " << y;
      ASSERT_EQ(shown.getB(x, y), text.getB(x, y)) << x << ", " << y;
      inked += text.getR(x, y) == 255;
    }
  EXPECT_GT(inked, 100);
  // Beyond the picture the window's background shows.
  EXPECT_NEAR(shown.getR(text.getWidth() + 1, 2), 127, 1);
  EXPECT_NEAR(shown.getB(2, text.getHeight() + 1), 255, 1);

  // Revealing glyph by glyph re-uploads the changed pixels.
  text.setRevealMode(REVEAL_CHAR);
  ASSERT_TRUE(text.loadUniStr(nullptr));
  shown = frame();
  EXPECT_EQ(shown.getR(text.getCharX(0) + text.getCharWidth(0) / 2, text.getCharY(0) + text.getCharHeight(0) / 2), 0);
  int firstInk = 0;
  ASSERT_TRUE(text.revealStep());
  shown = frame();
  for (int y = text.getCharY(0); y < text.getCharY(0) + text.getCharHeight(0); ++y)
    for (int x = text.getCharX(0); x < text.getCharX(0) + text.getCharWidth(0); ++x) {
      ASSERT_EQ(shown.getR(x, y), text.getR(x, y)) << x << ", " << y;
      firstInk += shown.getR(x, y) == 255;
    }
  EXPECT_GT(firstInk, 10);
}
