/*
 * Tests the sphere model: its defaults, the vertex and face counts it builds for a given level,
 * and that models held by value in a vector each keep their shape pointer on their own face set.
 * It also draws a red sphere in a real window and checks the centre and corner pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/image/Image.h"
#include "engine/shape/PresetMaterials.h"
#include "engine/window/Window.h"
#include "support/Display.h"
#include "util/ApplicationWindow.h"
#include "util/SphereModel.h"

TEST(SphereModel, StartsEmptyAndOwnsItsSphere) {
  vemout_SphereModel model;
  EXPECT_EQ(model.getShape(), &model.getFaceSet());
  EXPECT_EQ(model.getDrawMode(), DRAW_FACE);
  EXPECT_TRUE(model.isSmoothShading());
  EXPECT_EQ(model.getFaceSet().getVertexCount(), 0);
  model.setSphere(8, 1.0);
  // Level 8 must give 482 vertices and 960 faces; levels 1 and 2 give 6 and 26 vertices, as
  // checked below.
  EXPECT_EQ(model.getFaceSet().getVertexCount(), 482);
  EXPECT_EQ(model.getFaceSet().getFaceCount(), 960);
  EXPECT_DOUBLE_EQ(model.getRadius(), 1.0);
}

TEST(SphereModel, ModelsInAnArrayAreIndependent) {
  // Each element must draw its own face set, never another element's.
  std::vector<vemout_SphereModel> joints(20);
  for (size_t i = 0; i < joints.size(); ++i) joints[i].setSphere(1 + static_cast<int>(i % 3), 0.5 + i);
  for (size_t i = 0; i < joints.size(); ++i) {
    EXPECT_EQ(joints[i].getShape(), &joints[i].getFaceSet());
    // Vertex 0 lies at a height equal to the radius, 0.5 + i.
    EXPECT_NEAR(joints[i].getFaceSet().getVertexPosition(0).y, 0.5 + i, 1e-5);
  }
  EXPECT_EQ(joints[0].getFaceSet().getVertexCount(), 6);
  EXPECT_EQ(joints[1].getFaceSet().getVertexCount(), 26);
}

TEST(SphereModel, RedSphereInTheDefaultSceneCoversTheWindowCentre) {
  VEMO_REQUIRE_DISPLAY();
  vemout_ApplicationWindow app;
  vemout_SphereModel sphere;
  sphere.setSphere(8, 10.0);
  sphere.setMaterial(PresetMaterial13);
  app.getScene().setBackgroundColor(0.5f, 0.8f, 1.0f);
  app.getScene().addModel(&sphere);
  app.open();
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(app.update());
  vemo_Window* window = app.getRenderWindow();
  ASSERT_TRUE(window->hasDrawn());
  vemo_Image image;
  ASSERT_TRUE(window->snapImage(&image, 1));
  const int cx = image.getWidth() / 2, cy = image.getHeight() / 2;
  EXPECT_GT(image.getR(cx, cy), image.getG(cx, cy) + 50);
  EXPECT_GT(image.getR(cx, cy), image.getB(cx, cy) + 50);
  // The corner shows the background: 1.0 · 255 = 255 blue and 0.8 · 255 = 204 green.
  EXPECT_NEAR(image.getB(3, 3), 255, 1);
  EXPECT_NEAR(image.getG(3, 3), 204, 1);
  // The sphere is destroyed before app, since locals die in reverse order, so it leaves the scene
  // first.
  app.getScene().removeModel(&sphere);
}
