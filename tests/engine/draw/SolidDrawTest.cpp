/*
 * Tests how solids and line shapes are drawn and picked: face colours and loop order, loop, edge
 * and vertex picking, edge widths, curved edges and vertex sizes. Each test builds a shape, wraps
 * it in a model and adds the model to the fixture's scene. It renders with drawAndSnap and checks
 * pixels at window or world positions. pickAt returns every hit of one model as a (kind, ID) pair,
 * and has searches those pairs. Several tests remove the fixture's light model so that faces show
 * their ambient colour. Each test ends by detaching the scene from the window.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "DrawFixture.h"
#include "engine/draw/DrawSupport.h"
#include "engine/scene/PickData.h"
#include "engine/shape/Curve.h"
#include "engine/shape/Line.h"
#include "engine/solid/Solid.h"

namespace {

class SolidDraw : public DrawFixture {
protected:
  // The hits of this model at a world position, as (kind, ID) pairs.
  std::vector<std::pair<int, int>> pickAt(const vemo_Model* model, const vemo_Vector& world) {
    // Rounds to the nearest pixel the same way as in the point-set tests; the projection has to
    // succeed first.
    vemo_Vector w;
    EXPECT_TRUE(window->getWindowPosition(world, &w));
    vemo_PickData data;
    window->pick(&data, 3, static_cast<int>(w.x + 0.5), static_cast<int>(w.y + 0.5));
    std::vector<std::pair<int, int>> hits;
    for (int i = 0; i < data.getSize(); ++i)
      if (data.getModel(i) == model) hits.emplace_back(data.getKind(i), data.getID(i));
    return hits;
  }

  // Linear search; a hit only counts when both the kind and the ID match.
  static bool has(const std::vector<std::pair<int, int>>& hits, int kind, int id) {
    for (const auto& h : hits)
      if (h.first == kind && h.second == id) return true;
    return false;
  }

  // Allows 2 levels of difference per channel.
  static bool is(const Rgb& c, int r, int g, int b) {
    return std::abs(c.r - r) <= 2 && std::abs(c.g - g) <= 2 && std::abs(c.b - b) <= 2;
  }

  // Lines are smoothed: their edge pixels blend with the background.
  static bool mostlyYellow(const Rgb& c) { return c.r > 120 && c.g > 120 && c.b < 40; }
  // Same thresholds as mostlyYellow, with red swapped for blue.
  static bool mostlyCyan(const Rgb& c) { return c.r < 40 && c.g > 120 && c.b > 120; }

  // Rows of mostly yellow pixels crossing the column at the window's centre.
  int thickness(const vemo_Image& image) {
    int rows = 0;
    for (int y = 0; y < HEIGHT; ++y) rows += mostlyYellow(pixel(image, WIDTH / 2, y));
    return rows;
  }
};

TEST_F(SolidDraw, FlatLitBlockShowsItsFrontLoop) {
  vemo_Solid block;
  block.buildBlock(40, 40, 40);
  vemo_Model model(&block);
  // A solid model draws faces by default, without any setDrawMode call.
  EXPECT_EQ(model.getDrawMode(), DRAW_FACE);
  model.setMaterial(PresetMaterial13);
  scene.addModel(&model);
  window->setScene(&scene);
  vemo_Image image = drawAndSnap();
  const Rgb centre = pixel(image, WIDTH / 2, HEIGHT / 2);
  // The lit front face must be clearly red: red has to exceed green by more than 50 levels.
  EXPECT_GT(centre.r, centre.g + 50);
  // A corner pixel away from the block must stay black.
  EXPECT_TRUE(is(pixel(image, 5, 5), 0, 0, 0)) << "the background";
  window->setScene(nullptr);
}

TEST_F(SolidDraw, PerLoopMaterialsAndReverseOrder) {
  // Two coplanar squares on top of each other, one loop each; with the depth
  // test the loop drawn first keeps the pixels.
  vemo_Solid s;
  // Both faces use the same four corners, so the faces fully overlap at equal depth.
  const std::vector<vemo_Vector> square = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
  std::vector<vemo_Vector> both = square;
  both.insert(both.end(), square.begin(), square.end());
  vemo_Material green, blue;
  green.setAmbientAndDiffuse(0.0f, 1.0f, 0.0f);
  blue.setAmbientAndDiffuse(0.0f, 0.0f, 1.0f);
  s.appendMaterial(green);
  s.appendMaterial(blue);
  const std::vector<int> ids = {0, 1};
  // Face corners are 1-based indices into both, so {1, 2, 3, 4} and {5, 6, 7, 8} are the two
  // copies of the square, and ids gives loop 1 material 0 and loop 2 material 1.
  ASSERT_TRUE(s.buildFromFaces(both, {{1, 2, 3, 4}, {5, 6, 7, 8}}, &ids, 0));
  vemo_Model model(&s);
  model.setMaterialMode(MODEL_MATERIAL_SHAPE);
  scene.addModel(&model);
  window->setScene(&scene);
  scene.removeModel(&lightModel);  // unlit: faces in their ambient colour

  vemo_Image image = drawAndSnap();
  EXPECT_TRUE(is(pixel(image, WIDTH / 2, HEIGHT / 2), 0, 255, 0)) << "loop 1 in palette material 0, unlit";
  // Reverse order draws loop 2 first, so at equal depth its blue keeps the pixels.
  model.setReverseDraw(true);
  image = drawAndSnap();
  EXPECT_TRUE(is(pixel(image, WIDTH / 2, HEIGHT / 2), 0, 0, 255)) << "loop 2 first";
  // Loop 2 is skipped, so even in reverse order loop 1's green is the colour left.
  s.getLoop(2).setMaterialMode(0);
  image = drawAndSnap();
  EXPECT_TRUE(is(pixel(image, WIDTH / 2, HEIGHT / 2), 0, 255, 0)) << "a loop of material mode 0 is not drawn";
  window->setScene(nullptr);
}

TEST_F(SolidDraw, PickingFindsAVertexAnEdgeAndALoopOfASolid) {
  vemo_Solid block;
  block.buildBlock(20, 20, 20);
  vemo_Model model(&block);
  model.setDrawMode(DRAW_FACE | DRAW_LINE | DRAW_POINT);
  model.setPickable(true);
  scene.addModel(&model);
  window->setScene(&scene);
  // Draws once before picking.
  drawAndSnap();
  // Vertex 1 is (10, 10, 10); loop 1 is the +z face with vertices 1, 2, 4, 3.
  int edge12 = -1;
  // Walks every edge, starting from a default edge and stopping once nextEdge returns an edge that
  // tests false.
  for (vemo_Edge e = block.nextEdge(vemo_Edge()); e; e = block.nextEdge(e)) {
    const int a = e.getLH().getV().getID(), b = e.getRH().getV().getID();
    // An edge can point either way, so both orders of the end-vertex IDs are accepted.
    if ((a == 1 && b == 2) || (a == 2 && b == 1)) edge12 = e.getID();
  }
  // Fails when no edge joins vertices 1 and 2; it also requires that edge's ID to be above 0.
  ASSERT_GT(edge12, 0);
  EXPECT_TRUE(has(pickAt(&model, {10, 10, 10}), OBJ_PICK_VERTEX, 1));
  // The point lies halfway along the top edge of the +z face, away from both end vertices, so the
  // edge is hit.
  EXPECT_TRUE(has(pickAt(&model, {0, 10, 10}), OBJ_PICK_EDGE, edge12));
  // An inside point of the +z face, away from its edges and vertices.
  const auto front = pickAt(&model, {3, 2, 10});
  EXPECT_TRUE(has(front, OBJ_PICK_FACE, 1));
  EXPECT_FALSE(has(front, OBJ_PICK_FACE, 2)) << "the back loop is culled";
  window->setScene(nullptr);
}

TEST_F(SolidDraw, LineShapesUseTheirEdgeWidthOrTheModels) {
  vemo_Line line;
  line.addLine({-40, 0, 0}, {40, 0, 0});
  vemo_Model model(&line);
  // A line model draws lines by default.
  EXPECT_EQ(model.getDrawMode(), DRAW_LINE);
  model.setLineColor(1.0f, 1.0f, 0.0f);
  model.setLineWidth(5.0);
  scene.addModel(&model);
  window->setScene(&scene);
  scene.removeModel(&lightModel);  // unlit: faces in their ambient colour
  vemo_Image image = drawAndSnap();
  EXPECT_TRUE(mostlyYellow(pixelAt(image, {20, 0, 0})));
  EXPECT_GE(thickness(image), 4) << "an edge width of -1 takes the model's 5";
  // Edges are numbered from 1; a width set on the edge overrides the model's width of 5.
  line.getEdge(1).setLineWidth(1.0);
  image = drawAndSnap();
  EXPECT_LE(thickness(image), 2) << "the edge's own width";
  EXPECT_GE(thickness(image), 1);
  window->setScene(nullptr);
}

// A half circle of radius 30 over the X axis.
class Arc : public vemo_Curve {
public:
  // As t goes from 0 to 1, the position sweeps from (30, 0, 0) through (0, 30, 0) to (-30, 0, 0).
  vemo_Vector positionAt(double t) const override {
    return {30 * std::cos(M_PI * t), 30 * std::sin(M_PI * t), 0};
  }
  // The exact derivative of positionAt with respect to t, including the factor pi from the chain
  // rule.
  vemo_Vector derivativeAt(double t) const override {
    return {-30 * M_PI * std::sin(M_PI * t), 30 * M_PI * std::cos(M_PI * t), 0};
  }
};

TEST_F(SolidDraw, AnEdgeWithACurveIsDrawnAlongTheCurve) {
  vemo_Line line;
  // The segment's end points are the arc's positions at t = 0 and t = 1, so the curved edge starts
  // and ends where the segment would.
  line.addLine({30, 0, 0}, {-30, 0, 0});
  // A second edge with no curve, used to check that only edge 1 follows the arc.
  line.addLine({-30, -20, 0}, {30, -20, 0});
  Arc arc;
  arc.setDivision(32);
  line.getEdge(1).setCurve(&arc);
  vemo_Model model(&line);
  model.setLineColor(0.0f, 1.0f, 1.0f);
  model.setLineWidth(3.0);
  scene.addModel(&model);
  window->setScene(&scene);
  scene.removeModel(&lightModel);  // unlit: faces in their ambient colour
  vemo_Image image = drawAndSnap();
  EXPECT_TRUE(mostlyCyan(pixelAt(image, {0, 30, 0}))) << "the top of the arc";
  // The straight segment would pass through the origin; with the curve attached, that pixel must
  // stay black.
  EXPECT_TRUE(is(pixelAt(image, {0, 0, 0}), 0, 0, 0)) << "not the straight segment";
  EXPECT_TRUE(mostlyCyan(pixelAt(image, {0, -20, 0}))) << "the next edge still drawn as a segment";
  // 32 divisions give 33 sample positions, counting both ends.
  EXPECT_EQ(arc.getSamplePositions().size(), 33u);
  window->setScene(nullptr);
}

TEST_F(SolidDraw, SolidVerticesWithTheirOwnSizesAndColours) {
  vemo_Solid s;
  // The two point vertices are looked up by getVertex(1) and getVertex(2) below, so their IDs
  // start at 1.
  s.addPointVertex({-20, 0, 0});
  s.addPointVertex({20, 0, 0});
  vemo_Material red;
  red.setAmbientColor(1.0f, 0.0f, 0.0f);
  s.appendMaterial(red);
  // Only vertex 2 gets material 0 (red) and a point size of 9; vertex 1 keeps the model's white
  // and the model's size of 1.
  s.getVertex(2).setMaterialID(0);
  s.getVertex(2).setPointSize(9.0);
  vemo_Model model(&s);
  model.setDrawMode(DRAW_POINT);
  model.setPointColor(1.0f, 1.0f, 1.0f);
  model.setPointSize(1.0);
  model.setMaterialMode(MODEL_MATERIAL_SHAPE);
  scene.addModel(&model);
  window->setScene(&scene);
  vemo_Image image = drawAndSnap();
  EXPECT_TRUE(is(pixelAt(image, {-20, 0, 0}), 255, 255, 255)) << "no material: the model colour";
  EXPECT_TRUE(is(pixelAt(image, {20, 0, 0}), 255, 0, 0));
  // A position 0.4 units off the vertex centre still falls inside the 9-pixel point.
  EXPECT_TRUE(is(pixelAt(image, {20.4, 0.4, 0}), 255, 0, 0)) << "its own point size";
  window->setScene(nullptr);
}

}  // namespace
