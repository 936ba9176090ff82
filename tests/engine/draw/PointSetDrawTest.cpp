/*
 * Tests how a point-set shape is drawn and picked, using a shared draw fixture. Each test builds a
 * vemo_Point over four points on the X axis and wraps it in a model with point drawing. It adds
 * the model to the fixture's scene, renders with drawAndSnap and checks the pixel colour at each
 * point's world position. pickAt projects a world position to the window and keeps only the vertex
 * hits of one model. Each test detaches the scene from the window at its end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DrawFixture.h"
#include "engine/draw/DrawSupport.h"
#include "engine/scene/PickData.h"
#include "engine/shape/Point.h"

namespace {

class PointSetDraw : public DrawFixture {
protected:
  // Element IDs of this model's point hits at a world position.
  std::vector<int> pickAt(const vemo_Model* model, const vemo_Vector& world) {
    vemo_Vector w;
    // The projection has to succeed, or the window position used for the pick below means nothing.
    EXPECT_TRUE(window->getWindowPosition(world, &w));
    vemo_PickData data;
    // Adding 0.5 before truncating rounds a positive coordinate to the nearest pixel, so 99.6
    // picks pixel 100 and not 99.
    window->pick(&data, 3, static_cast<int>(w.x + 0.5), static_cast<int>(w.y + 0.5));
    std::vector<int> ids;
    for (int i = 0; i < data.getSize(); ++i)
      if (data.getModel(i) == model && data.getKind(i) == OBJ_PICK_VERTEX) ids.push_back(data.getID(i));
    return ids;
  }

  // Allows 2 levels of difference per channel, so a full-intensity channel still matches when it
  // reads 253 to 255.
  static bool is(const Rgb& c, int r, int g, int b) {
    return std::abs(c.r - r) <= 2 && std::abs(c.g - g) <= 2 && std::abs(c.b - b) <= 2;
  }

  // Four points 20 units apart; a point's index in this vector is also the point ID that the tests
  // hide, remove, colour and pick.
  const std::vector<vemo_Vector> at = {{-30, 0, 0}, {-10, 0, 0}, {10, 0, 0}, {30, 0, 0}};
};

TEST_F(PointSetDraw, HiddenPointsAreNeitherDrawnNorPicked) {
  vemo_Point points(&at);
  points.setPointVisible(1, false);
  vemo_Model model(&points);
  model.setDrawMode(DRAW_POINT);
  model.setPointSize(8.0);
  model.setPointColor(0.0f, 1.0f, 0.0f);
  model.setPickable(true);
  scene.addModel(&model);
  window->setScene(&scene);
  // Array and non-array drawing take different paths, so the hidden point must be skipped in both.
  for (bool arrays : {true, false}) {
    window->setArrayMode(arrays);
    vemo_Image image = drawAndSnap();
    for (int id : {0, 2, 3}) EXPECT_TRUE(is(pixelAt(image, at[id]), 0, 255, 0)) << "point " << id << " arrays " << arrays;
    EXPECT_TRUE(is(pixelAt(image, at[1]), 0, 0, 0)) << "the hidden point, arrays " << arrays;
  }
  // A visible point picks as its own ID, while the hidden point gives no vertex hit at all.
  EXPECT_EQ(pickAt(&model, at[2]), std::vector<int>{2});
  EXPECT_TRUE(pickAt(&model, at[1]).empty());
  window->setScene(nullptr);
}

TEST_F(PointSetDraw, PointsWithGapsInTheirIDsAreDrawnOneByOne) {
  vemo_Point points(&at);
  // Leaves IDs 0, 1 and 3, a gap that the array path has to handle point by point.
  ASSERT_TRUE(points.removePoint(2));
  vemo_Model model(&points);
  model.setDrawMode(DRAW_POINT);
  model.setPointSize(8.0);
  model.setPointColor(1.0f, 1.0f, 0.0f);
  model.setPickable(true);
  scene.addModel(&model);
  window->setScene(&scene);
  window->setArrayMode(true);
  vemo_Image image = drawAndSnap();
  for (int id : {0, 1, 3}) EXPECT_TRUE(is(pixelAt(image, at[id]), 255, 255, 0)) << id;
  EXPECT_TRUE(is(pixelAt(image, at[2]), 0, 0, 0)) << "the removed point";
  EXPECT_EQ(pickAt(&model, at[3]), std::vector<int>{3});
  EXPECT_TRUE(pickAt(&model, at[2]).empty());
  window->setScene(nullptr);
}

TEST_F(PointSetDraw, PerPointColoursFallBackToTheModelColourOutsideThePalette) {
  vemo_Point points(&at);
  vemo_Material red, blue, green;
  red.setAmbientColor(1.0f, 0.0f, 0.0f);
  blue.setAmbientColor(0.0f, 0.0f, 1.0f);
  green.setAmbientColor(0.0f, 1.0f, 0.0f);
  points.appendMaterial(red);
  points.appendMaterial(blue);
  points.appendMaterial(green);
  // Points 0 and 1 take red (entry 0), point 3 takes blue (entry 1), and point 2 takes an index
  // past the last of the three entries.
  points.setPointColorID(0, 0);
  points.setPointColorID(1, 0);
  points.setPointColorID(2, 7);
  points.setPointColorID(3, 1);
  vemo_Model model(&points);
  model.setDrawMode(DRAW_POINT);
  model.setPointSize(8.0);
  model.setPointColor(1.0f, 1.0f, 1.0f);
  model.setMaterialMode(MODEL_MATERIAL_SHAPE);
  scene.addModel(&model);
  window->setScene(&scene);

  vemo_Image image = drawAndSnap();
  EXPECT_TRUE(is(pixelAt(image, at[0]), 255, 0, 0));
  EXPECT_TRUE(is(pixelAt(image, at[1]), 255, 0, 0));
  EXPECT_TRUE(is(pixelAt(image, at[2]), 255, 255, 255)) << "colour 7 is outside a palette of 3";
  EXPECT_TRUE(is(pixelAt(image, at[3]), 0, 0, 255));

  // With the whole-shape mode, every point takes palette entry 0 and the per-point IDs are
  // ignored.
  points.setMaterialMode(SHAPE_MATERIAL_WHOLE);
  image = drawAndSnap();
  for (const vemo_Vector& p : at) EXPECT_TRUE(is(pixelAt(image, p), 255, 0, 0)) << "palette material 0";
  // With no material, the points are not drawn at all and every sampled pixel stays background
  // black.
  points.setMaterialMode(SHAPE_MATERIAL_NONE);
  image = drawAndSnap();
  for (const vemo_Vector& p : at) EXPECT_TRUE(is(pixelAt(image, p), 0, 0, 0)) << "nothing drawn";
  window->setScene(nullptr);
}

}  // namespace
