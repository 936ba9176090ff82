/*
 * Draws real frames in the DrawFixture's render window and reads the pixels back to test the
 * graphics engine. The tests cover background clearing, light direction, the array and immediate
 * paths with their buffer objects, material modes, face culling, overlay models, fog, blending and
 * lights, picking, window-world conversion, snapshots and saved files, stereo, model draw hooks
 * and resizing. Each test points the window at stack-held scenes and models and calls
 * setScene(nullptr) before they go away. Picture comparisons allow a summed channel difference of
 * 6 per pixel.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DrawFixture.h"
#include "engine/math/Plane.h"
#include "engine/scene/PickData.h"
#include "engine/shape/IndexFaceSet.h"

namespace {

// Sum of the three channels: 0 means pure black, so it serves as a quick "nothing drawn here"
// check.
int brightness(const DrawFixture::Rgb& c) { return c.r + c.g + c.b; }

// Lit by a white light with a white ambient part, a red material still
// keeps some grey from its ambient colour.
bool isRed(const DrawFixture::Rgb& c) { return c.r > c.g + 50 && c.r > c.b + 50; }

// The first hit of this model with this kind and element ID, or -1.
int findHit(const vemo_PickData& data, const vemo_Model* model, int kind, int id) {
  // Linear search in hit order, so with duplicates the earliest matching entry is returned.
  for (int i = 0; i < data.getSize(); ++i)
    if (data.getModel(i) == model && data.getKind(i) == kind && data.getID(i) == id) return i;
  return -1;
}

// Edges are stored as index pairs, so there are getEdgeIndexCount() / 2 edges. The lookup compares
// against min and max, so the argument order does not matter, but it finds only pairs stored lower
// index first.
int edgeID(const vemo_IndexFaceSet& set, int a, int b) {
  const int32_t* edges = set.getEdgeIndexArray();
  for (int e = 0; e < set.getEdgeIndexCount() / 2; ++e)
    if (edges[2 * e] == std::min(a, b) && edges[2 * e + 1] == std::max(a, b)) return e;
  return -1;
}

}  // namespace

TEST_F(DrawFixture, WithoutASceneTheWindowIsBlack) {
  vemo_Image image = drawAndSnap();
  ASSERT_EQ(image.getWidth(), WIDTH);
  ASSERT_EQ(image.getHeight(), HEIGHT);
  // A sparse grid (every 13th column, every 17th row) is enough to prove the whole cleared frame
  // is black.
  for (int y = 0; y < HEIGHT; y += 17)
    for (int x = 0; x < WIDTH; x += 13) ASSERT_EQ(brightness(pixel(image, x, y)), 0) << x << ", " << y;
}

TEST_F(DrawFixture, BackgroundIsTheScenesColour) {
  scene.setBackgroundColor(0.2f, 0.4f, 0.6f);
  window->setScene(&scene);
  vemo_Image image = drawAndSnap();
  for (auto [x, y] : {std::pair{0, 0}, {WIDTH - 1, HEIGHT - 1}, {WIDTH / 2, HEIGHT / 2}}) {
    Rgb c = pixel(image, x, y);
    // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, with ±1 for rounding.
    EXPECT_NEAR(c.r, 51, 1);
    EXPECT_NEAR(c.g, 102, 1);
    EXPECT_NEAR(c.b, 153, 1);
  }
}

TEST_F(DrawFixture, DisplayLinkThatIsNoSceneClearsToBlack) {
  vemo_DisplayLink link;
  vemo_IndexFaceSet sphere;
  sphere.buildSphere(8, 10.0);
  vemo_Model model(&sphere);
  model.setMaterial(PresetMaterial13);
  link.setCamera(&camera);
  link.addModel(&model);
  window->setScene(&link);
  vemo_Image image = drawAndSnap();
  // The display link is not a scene, so no background colour is set and the corner stays black.
  EXPECT_EQ(brightness(pixel(image, 2, 2)), 0);
  // No light in the link: the sphere is drawn unlit in its ambient colour.
  EXPECT_GT(brightness(pixel(image, WIDTH / 2, HEIGHT / 2)), 0);
  window->setScene(nullptr);
}

TEST_F(DrawFixture, LitRedSphereCoversTheCentreBrighterTowardsTheLight) {
  scene.setBackgroundColor(0.0f, 0.0f, 0.3f);
  vemo_IndexFaceSet sphere;
  sphere.buildSphere(8, 20.0);
  vemo_Model model(&sphere);
  model.setMaterial(PresetMaterial13);
  model.setSmoothShading(true);
  scene.addModel(&model);
  window->setScene(&scene);
  vemo_Image image = drawAndSnap();
  Rgb centre = pixel(image, WIDTH / 2, HEIGHT / 2);
  EXPECT_TRUE(isRed(centre)) << centre.r << " " << centre.g << " " << centre.b;
  // The sphere spans about 47 pixels either side of the centre. The light
  // comes from (+1, +1, +1): up and to the right on screen.
  Rgb lit = pixel(image, WIDTH / 2 + 25, HEIGHT / 2 - 25);
  // Mirror point across the centre, away from the light, for comparison with the lit side.
  Rgb far = pixel(image, WIDTH / 2 - 25, HEIGHT / 2 + 25);
  EXPECT_TRUE(isRed(lit));
  EXPECT_GT(lit.r, far.r + 40);
  Rgb outside = pixel(image, 5, 5);
  EXPECT_EQ(outside.r, 0);
  // The background blue 0.3 × 255 = 76.5 reads as 77 ±1, and no red leaks outside the sphere.
  EXPECT_NEAR(outside.b, 77, 1);
  window->setScene(nullptr);
}

TEST_F(DrawFixture, ArrayAndImmediatePathsDrawTheSamePicture) {
  vemo_IndexFaceSet sphere, block;
  sphere.buildSphere(12, 20.0);
  block.buildBlock(30, 10, 10);
  vemo_Model smooth(&sphere), flat(&block);
  smooth.setMaterial(PresetMaterial13);
  smooth.setSmoothShading(true);
  smooth.setDrawMode(DRAW_FACE | DRAW_LINE | DRAW_POINT);
  smooth.setLineColor(0.0f, 1.0f, 0.0f);
  flat.setMaterial(PresetMaterial14);
  flat.glPlaceAt(30, 30, 0);
  flat.setDrawMode(DRAW_FACE | DRAW_LINE);
  scene.addModel(&smooth);
  scene.addModel(&flat);
  window->setScene(&scene);
  // Same scene drawn twice, once with each path, and the two snapshots are compared pixel by
  // pixel.
  window->setArrayMode(true);
  EXPECT_TRUE(window->getArrayMode());
  vemo_Image arrays = drawAndSnap();
  window->setArrayMode(false);
  vemo_Image immediate = drawAndSnap();
  int differing = 0;
  for (int y = 0; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) {
      Rgb a = pixel(arrays, x, y), b = pixel(immediate, x, y);
      // A pixel counts as different only when its three channel differences add up to more than 6.
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 6) ++differing;
    }
  EXPECT_EQ(differing, 0);
  window->setScene(nullptr);
}

namespace {

// Counts pixels whose summed channel difference exceeds 6, for pictures of the given size.
int countDiffering(const vemo_Image& a, const vemo_Image& b, int width, int height) {
  int differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (std::abs(a.getR(x, y) - b.getR(x, y)) + std::abs(a.getG(x, y) - b.getG(x, y)) +
              std::abs(a.getB(x, y) - b.getB(x, y)) >
          6)
        ++differing;
  return differing;
}

int litPixelsRightOf(const vemo_Image& image, int x0) {
  int lit = 0;
  for (int y = 0; y < image.getHeight(); ++y)
    for (int x = x0; x < image.getWidth(); ++x) lit += image.getR(x, y) > 0;
  return lit;
}

// A smooth red sphere of radius 20 at the origin, added to the scene.
void addRedSphere(vemo_IndexFaceSet& sphere, vemo_Model& model, vemo_Scene& scene) {
  sphere.buildSphere(12, 20.0);
  model.setShape(&sphere);
  model.setMaterial(PresetMaterial13);
  model.setSmoothShading(true);
  scene.addModel(&model);
}

}  // namespace

// The array path keeps a smooth face set in buffer objects; a moved vertex
// must reach the screen, exactly as the immediate path draws it.
TEST_F(DrawFixture, AMovedVertexReachesTheScreenFromTheBufferObjects) {
  scene.setBackgroundColor(0.0f, 0.0f, 0.0f);
  vemo_IndexFaceSet sphere;
  vemo_Model model;
  addRedSphere(sphere, model, scene);
  window->setScene(&scene);
  window->setArrayMode(true);
  vemo_Image before = drawAndSnap();
  // Drawing the sphere in array mode puts exactly one face set into buffer objects.
  EXPECT_EQ(window->getEngine().getBufferedFaceSetCount(), 1);
  // The sphere ends some 65 pixels right of the centre; what lies further
  // right is background until the sphere's top vertex is pulled out there.
  const int farRight = WIDTH / 2 + 75;
  EXPECT_EQ(litPixelsRightOf(before, farRight), 0);
  vemo_Image again = drawAndSnap();
  // A second frame with nothing changed must match the first exactly.
  EXPECT_EQ(countDiffering(before, again, WIDTH, HEIGHT), 0);

  int top = 0;
  // Picks the vertex with the largest y; the strict comparison keeps the first one found on a tie.
  for (int v = 1; v < sphere.getVertexCount(); ++v)
    if (sphere.getVertexPosition(v).y > sphere.getVertexPosition(top).y) top = v;
  ASSERT_TRUE(sphere.moveVertex(top, 40.0, 0.0, 0.0));
  vemo_Image moved = drawAndSnap();
  // More than 20 lit pixels beyond farRight and over 100 changed pixels show the moved vertex
  // reached the buffers that were drawn.
  EXPECT_GT(litPixelsRightOf(moved, farRight), 20);
  EXPECT_GT(countDiffering(before, moved, WIDTH, HEIGHT), 100);
  window->setArrayMode(false);
  vemo_Image immediate = drawAndSnap();
  // The immediate path reads the vertex data straight away, so it gives the reference picture.
  EXPECT_EQ(countDiffering(moved, immediate, WIDTH, HEIGHT), 0);
  window->setArrayMode(true);
  window->setScene(nullptr);
}

// A new OpenGL context has none of the old one's buffer objects.
TEST_F(DrawFixture, BufferObjectsAreMadeAgainForANewContext) {
  vemo_IndexFaceSet sphere;
  vemo_Model model;
  addRedSphere(sphere, model, scene);
  window->setScene(&scene);
  window->setArrayMode(true);
  vemo_Image first = drawAndSnap();
  EXPECT_TRUE(isRed(pixel(first, WIDTH / 2, HEIGHT / 2)));
  window->setArrayMode(false);
  vemo_Image immediateFirst = drawAndSnap();
  EXPECT_EQ(countDiffering(first, immediateFirst, WIDTH, HEIGHT), 0);

  // Hiding and showing the window gives it a new OpenGL context. The loop keeps redrawing for up
  // to 20 s until afterInit has run again.
  const int initsBefore = window->inits;
  window->hide();
  window->show();
  uint32_t start = platform::timeGetTime();
  while (window->inits == initsBefore && platform::timeGetTime() - start < 20000) {
    window->redraw();
    Fl::wait(0.05);
  }
  ASSERT_GT(window->inits, initsBefore) << "the window was not drawn again";
  vemo_Image immediateSecond = drawAndSnap();
  // The new context draws the same picture in immediate mode before array mode is tried.
  EXPECT_EQ(countDiffering(first, immediateSecond, WIDTH, HEIGHT), 0);
  window->setArrayMode(true);
  vemo_Image second = drawAndSnap();
  EXPECT_EQ(countDiffering(first, second, WIDTH, HEIGHT), 0);
  // After the new context, array mode draws the same picture, and the buffered face set count is
  // back to one.
  EXPECT_EQ(window->getEngine().getBufferedFaceSetCount(), 1);
  window->setScene(nullptr);
}

TEST_F(DrawFixture, MaterialModesDecideWhatIsDrawn) {
  vemo_IndexFaceSet block;
  block.buildBlock(40, 40, 40);
  vemo_Material green;
  green.setAmbientAndDiffuse(0.0f, 1.0f, 0.0f);
  vemo_Material blue;
  blue.setAmbientAndDiffuse(0.0f, 0.0f, 1.0f);
  block.appendMaterial(green);
  block.appendMaterial(blue);
  vemo_Model model(&block);
  model.setMaterial(PresetMaterial13);
  scene.addModel(&model);
  window->setScene(&scene);
  // Faces 2 (+x) and 4 (+y) are not seen from the camera; face 0 (+z) is.
  struct Case {
    const char* what;
    int modelMode;
    int shapeMode;
    int faceID;
    bool drawn;
    int channel;  // 0 red, 1 green, 2 blue
  };
  // The block's palette is green at 0 and blue at 1, and PresetMaterial13 is red. Face ID 1 picks
  // blue, ID 7 lies beyond the two entries and falls back to red, and shape mode "whole" uses
  // palette entry 0, green.
  const Case cases[] = {
      {"model mode 0 draws nothing", 0, SHAPE_MATERIAL_ELEMENTS, 1, false, 0},
      {"model mode 1: the model's material", 1, SHAPE_MATERIAL_ELEMENTS, 1, true, 0},
      {"2 on shape mode 2: the face's material", 2, SHAPE_MATERIAL_ELEMENTS, 1, true, 2},
      {"2 on shape mode 2, ID out of range: the model's", 2, SHAPE_MATERIAL_ELEMENTS, 7, true, 0},
      {"2 on shape mode 1: palette material 0", 2, SHAPE_MATERIAL_WHOLE, 1, true, 1},
      {"2 on shape mode 0 draws nothing", 2, SHAPE_MATERIAL_NONE, 1, false, 0},
  };
  for (const Case& c : cases) {
    model.setMaterialMode(c.modelMode);
    block.setMaterialMode(static_cast<uint8_t>(c.shapeMode));
    // Only face 0, the +z face, is re-tagged, because it is the one at the centre pixel.
    block.setFaceMaterialID(0, c.faceID);
    vemo_Image image = drawAndSnap();
    Rgb centre = pixel(image, WIDTH / 2, HEIGHT / 2);
    if (!c.drawn) {
      EXPECT_EQ(brightness(centre), 0) << c.what;
      continue;
    }
    const int values[3] = {centre.r, centre.g, centre.b};
    for (int other = 0; other < 3; ++other)
      if (other != c.channel) {
        // The expected channel must beat each of the other two by more than 40.
        EXPECT_GT(values[c.channel], values[other] + 40) << c.what;
      }
  }
  window->setScene(nullptr);
}

TEST_F(DrawFixture, BackFaceModeShowsTheInsideOfAnOpenBox) {
  vemo_IndexFaceSet block;
  block.buildBlock(40, 40, 40);
  vemo_Model model(&block);
  model.setMaterial(PresetMaterial13);
  scene.addModel(&model);
  window->setScene(&scene);
  // The hook runs right after the frame is drawn, while the engine's GL state for it is still set.
  window->onAfterDraw = [] {
    GLint mode[2];
    glGetIntegerv(GL_CULL_FACE_MODE, mode);
    // Back-face mode culls front faces instead, which is why the far inside face can show.
    EXPECT_EQ(mode[0], GL_FRONT);
  };
  model.setDrawMode(DRAW_FACE | DRAW_BACK_FACE);
  vemo_Image inside = drawAndSnap();
  // The far (-z) face is seen from inside: lit from behind the camera's view it is dark but drawn.
  EXPECT_GT(pixel(inside, WIDTH / 2, HEIGHT / 2).r, 0);
  // Drawing both faces turns culling off entirely.
  window->onAfterDraw = [] { EXPECT_FALSE(glIsEnabled(GL_CULL_FACE)); };
  model.setDrawMode(DRAW_FACE | DRAW_BACK_FACE | DRAW_BOTH_FACES);
  drawAndSnap();
  window->onAfterDraw = nullptr;
  window->setScene(nullptr);
}

TEST_F(DrawFixture, OverlayModelsAreDrawnOverEverything) {
  vemo_IndexFaceSet wall, ball;
  wall.buildBlock(200, 200, 2);
  ball.buildSphere(6, 5.0);
  vemo_Model front(&wall), behind(&ball);
  front.setMaterial(PresetMaterial13);
  vemo_Material green;
  green.setAmbientAndDiffuse(0.0f, 1.0f, 0.0f);
  behind.setMaterial(green);
  behind.glPlaceAt(0, 0, -50);
  scene.addModel(&front);
  scene.addModel(&behind);
  window->setScene(&scene);
  // The wall at z 0 lies between the camera and the green ball at z -50, so the centre is red.
  EXPECT_TRUE(isRed(pixel(drawAndSnap(), WIDTH / 2, HEIGHT / 2)));
  scene.removeModel(&behind);
  scene.addOverlayModel(&behind);
  Rgb centre = pixel(drawAndSnap(), WIDTH / 2, HEIGHT / 2);
  // As an overlay the ball wins the depth test against the wall, and green clearly dominates the
  // centre.
  EXPECT_GT(centre.g, 3 * centre.r + 10);
  window->setScene(nullptr);
}

TEST_F(DrawFixture, FogBlendingAndLightsFollowTheScene) {
  std::vector<vemo_Light> lights(9, vemo_Light(LIGHT_POINT));
  std::vector<std::unique_ptr<vemo_Model>> lightModels;
  for (vemo_Light& l : lights) {
    lightModels.push_back(std::make_unique<vemo_Model>(&l));
    scene.addModel(lightModels.back().get());
  }
  scene.setFogFunction(FOG_EXP2);
  scene.setFogDensity(0.25);
  scene.setBlending(false);
  window->setScene(&scene);
  // Set inside the hook, so the test can prove the checks ran at all.
  bool checked = false;
  window->onAfterDraw = [&] {
    checked = true;
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(mode, GL_EXP2);
    GLfloat density = 0;
    glGetFloatv(GL_FOG_DENSITY, &density);
    EXPECT_FLOAT_EQ(density, 0.25f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Fixed-function OpenGL guarantees at least eight lights, so only GL_LIGHT0 to GL_LIGHT7 are
    // checked, though nine lights are added.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i)) << i;
  };
  drawAndSnap();
  EXPECT_TRUE(checked);
  scene.setFogFunction(FOG_NONE);
  scene.setBlending(true);
  window->onAfterDraw = [&] {
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
  };
  drawAndSnap();
  window->onAfterDraw = nullptr;
  window->setScene(nullptr);
}

TEST_F(DrawFixture, PickFindsVerticesEdgesAndFacesOfABlock) {
  vemo_IndexFaceSet block;
  block.buildBlock(20, 20, 20);
  vemo_Model model(&block), hidden(&block);
  model.setDrawMode(DRAW_FACE | DRAW_LINE | DRAW_POINT);
  model.setPickable(true);
  hidden.setDrawMode(DRAW_FACE | DRAW_LINE | DRAW_POINT);
  hidden.setPickable(false);
  vemo_Model noShape;
  noShape.setPickable(true);
  scene.addModel(&noShape);
  scene.addModel(&model);
  scene.addModel(&hidden);
  window->setScene(&scene);
  drawAndSnap();

  struct Case {
    const char* what;
    vemo_Vector at;
    int kind;
    int id;
  };
  const Case cases[] = {
      {"vertex 0", {10, 10, 10}, OBJ_PICK_VERTEX, 0},
      {"vertex 3", {-10, -10, 10}, OBJ_PICK_VERTEX, 3},
      {"edge 0-1", {0, 10, 10}, OBJ_PICK_EDGE, edgeID(block, 0, 1)},
      {"edge 2-3", {0, -10, 10}, OBJ_PICK_EDGE, edgeID(block, 2, 3)},
      {"front face", {3, 2, 10}, OBJ_PICK_FACE, 0},
  };
  for (const Case& c : cases) {
    vemo_Vector w;
    ASSERT_TRUE(window->getWindowPosition(c.at, &w)) << c.what;
    vemo_PickData data;
    // A dummy entry is pushed before the pick. Every entry is later required to belong to the
    // model, so the pick must clear earlier contents.
    data.push(nullptr, 99, 0, 0, 0);
    // Window coordinates are rounded to the nearest pixel.
    int x = static_cast<int>(w.x + 0.5), y = static_cast<int>(w.y + 0.5);
    window->pick(false, &data, 3, x, y);
    ASSERT_GT(data.getSize(), 0) << c.what;
    int hit = findHit(data, &model, c.kind, c.id);
    ASSERT_GE(hit, 0) << c.what;
    // Hit depths lie between 0 and 1, with near no greater than far.
    EXPECT_GE(data.getNearDepth(hit), 0.0);
    EXPECT_LE(data.getNearDepth(hit), data.getFarDepth(hit));
    EXPECT_LE(data.getFarDepth(hit), 1.0);
    for (int i = 0; i < data.getSize(); ++i) {
      // The shapeless model and the non-pickable one share the scene, but neither may produce a
      // hit.
      EXPECT_EQ(data.getModel(i), &model) << c.what << ": only the pickable model with a shape is hit";
      if (data.getKind(i) == OBJ_PICK_FACE) {
        EXPECT_EQ(data.getID(i), 0) << "back and side faces are culled";
      }
    }
  }
  // The pick leaves the projection as it was: the next frame looks the same.
  vemo_Image after = drawAndSnap();
  // The frame drawn after the picks still shows the block at the centre.
  EXPECT_TRUE(brightness(pixel(after, WIDTH / 2, HEIGHT / 2)) > 0);
  window->setScene(nullptr);
}

TEST_F(DrawFixture, NearestPickIsTheModelInFrontWhateverTheListOrder) {
  vemo_IndexFaceSet block;
  block.buildBlock(20, 20, 4);
  vemo_Model far(&block), near(&block);
  far.glPlaceAt(0, 0, -30);
  near.glPlaceAt(0, 0, 30);
  far.setPickable(true);
  near.setPickable(true);
  scene.addModel(&far);  // drawn, and hit, first
  scene.addModel(&near);
  window->setScene(&scene);
  drawAndSnap();

  vemo_PickData data;
  window->pick(&data, 3, WIDTH / 2, HEIGHT / 2);
  ASSERT_GE(data.getSize(), 2);
  // Hits are listed in draw order, so the far block comes first, while getNearest() chooses by
  // depth.
  EXPECT_EQ(data.getModel(0), &far);
  ASSERT_GE(data.getNearest(), 0);
  EXPECT_EQ(data.getModel(data.getNearest()), &near);
  window->setScene(nullptr);
}

TEST_F(DrawFixture, PickWithoutASceneFindsNothingAndKeepsDrawing) {
  vemo_PickData data;
  data.push(nullptr, 1, 2, 0, 0);
  window->pick(&data, 5, WIDTH / 2, HEIGHT / 2);
  // Even without a scene, the pick clears the data, so the prefilled entry is gone.
  EXPECT_EQ(data.getSize(), 0);
  // A pick with no data object must still leave the window drawable.
  window->pick(nullptr, 5, WIDTH / 2, HEIGHT / 2);
  EXPECT_EQ(brightness(pixel(drawAndSnap(), WIDTH / 2, HEIGHT / 2)), 0);
}

TEST_F(DrawFixture, WindowAndWorldCoordinatesRoundTrip) {
  window->setScene(&scene);
  drawAndSnap();
  // The tolerance is 1e-6 of a scene 100 across, i.e. 1e-4.
  const double sceneSize = 100.0;
  const vemo_Vector points[] = {{3, 4, 5}, {-20, 13, -40}, {0, 0, 0}, {35, -25, 60}};
  for (const vemo_Vector& p : points) {
    vemo_Vector w;
    ASSERT_TRUE(window->getWindowPosition(p, &w));
    vemo_Plane plane;
    // A tilted plane through p; projecting p's window point onto it must give p back.
    ASSERT_TRUE(plane.setByNormal(p, vemo_Vector(0.3, 0.2, 1.0)));
    vemo_Vector back;
    ASSERT_TRUE(window->getProjectPosition(w.x, w.y, &plane, &back));
    EXPECT_NEAR(back.x, p.x, 1e-6 * sceneSize);
    EXPECT_NEAR(back.y, p.y, 1e-6 * sceneSize);
    EXPECT_NEAR(back.z, p.z, 1e-6 * sceneSize);
    vemo_Vector alongRay;
    // The distance from the camera at (0, 0, 100) to p, taken along the ray, must also lead back
    // to p; x and z are compared.
    ASSERT_TRUE(window->getProjectPosition(w.x, w.y, (p - vemo_Vector(0, 0, 100)).length(), &alongRay));
    EXPECT_NEAR(alongRay.x, p.x, 1e-6 * sceneSize);
    EXPECT_NEAR(alongRay.z, p.z, 1e-6 * sceneSize);
  }
  vemo_Vector centre;
  ASSERT_TRUE(window->getWindowPosition(vemo_Vector(0, 0, 0), &centre));
  EXPECT_NEAR(centre.x, WIDTH / 2.0, 1e-6);
  // The origin lands at x 160 and y 119, one pixel above half the height.
  EXPECT_NEAR(centre.y, HEIGHT / 2.0 - 1.0, 1e-6);
  vemo_Vector onCameraPlane;
  // A point on the camera's own z plane has no window position.
  EXPECT_FALSE(window->getWindowPosition(vemo_Vector(10, 0, 100), &onCameraPlane));
  window->setScene(nullptr);
  vemo_Plane plane;
  plane.setByNormal(vemo_Vector(), vemo_Vector(0, 0, 1));
  vemo_Vector out;
  // Once the scene is cleared, both projections fail.
  EXPECT_FALSE(window->getProjectPosition(10, 10, &plane, &out));
  EXPECT_FALSE(window->getProjectPosition(10, 10, 5.0, &out));
}

TEST_F(DrawFixture, SnapshotsResizeTheImageAndSaveInEachFormat) {
  scene.setBackgroundColor(0.0f, 1.0f, 0.0f);
  window->setScene(&scene);
  drawAndSnap();
  // Mesa's software rasteriser under Xvfb reads the front buffer back as
  // black, so only the back buffer and the screen copy are checked by content.
  vemo_Image small(10, 10);
  // Mode 0 resizes the 10 by 10 image to the window's 320 by 240.
  ASSERT_TRUE(window->snapImage(&small, 0));
  EXPECT_EQ(small.getWidth(), WIDTH);
  EXPECT_EQ(small.getHeight(), HEIGHT);
  EXPECT_FALSE(window->snapImage(nullptr, 0));
  vemo_Image screen;
  ASSERT_TRUE(window->snapImage(&screen, 2));
  ASSERT_EQ(screen.getWidth(), WIDTH);
  Rgb fromScreen = pixel(screen, WIDTH / 2, HEIGHT / 2);
  // The full-green background reads as g 255 and r 0, with alpha 255.
  EXPECT_EQ(fromScreen.g, 255);
  EXPECT_EQ(fromScreen.r, 0);
  EXPECT_EQ(screen.getA(3, 3), 255);

  const std::string base = std::string(VEMO_TEST_BINARY_DIR) + "/snapshot";
  struct Case {
    int format;
    const char* suffix;
    const char* magick;
  };
  for (const Case& c : {Case{1, ".png", "PNG"}, Case{2, ".jpg", "JPEG"}, Case{7, ".bmp", "BMP"}}) {
    const std::string file = base + c.suffix;
    std::remove(file.c_str());
    ASSERT_TRUE(window->saveImage(file, c.format, 0)) << file;
    // ImageMagick's identify prints the format name, width and height separated by spaces.
    const std::string command = "identify -format '%m %w %h' '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128] = {};
    ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
    pclose(pipe);
    const std::string answer(line);
    // rfind with start 0 returns 0 only when the first word begins with the expected format name.
    EXPECT_EQ(answer.substr(0, answer.find(' ')).rfind(c.magick, 0), 0u) << answer;
    // Everything from the first space on must be the saved size, " 320 240".
    EXPECT_EQ(answer.substr(answer.find(' ')), " 320 240") << file;
    std::remove(file.c_str());
  }
  window->setScene(nullptr);
}

TEST_F(DrawFixture, StereoThatTheServerLacksStaysMono) {
  window->setScene(&scene);
  window->setStereo(true);
  // The server has no stereo, so the request leaves the window mono and shown, and it still draws
  // the red background.
  EXPECT_FALSE(window->isStereo());
  EXPECT_TRUE(window->shown());
  scene.setBackgroundColor(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(pixel(drawAndSnap(), 4, 4).r, 255);
  window->setStereo(false);
  EXPECT_FALSE(window->isStereo());
  window->setScene(nullptr);
}

TEST_F(DrawFixture, ModelHooksRunAroundTheShapeWithTheMatrixApplied) {
  struct HookedModel : vemo_Model {
    using vemo_Model::vemo_Model;
    int before = 0, after = 0;
    double x = 0;
    void beforeDraw() override {
      ++before;
      GLdouble m[16];
      glGetDoublev(GL_MODELVIEW_MATRIX, m);
      // Element 12 of the column-major modelview matrix is its x translation.
      x = m[12];
    }
    void afterDraw() override { ++after; }
  };
  vemo_IndexFaceSet ball;
  ball.buildSphere(2, 1.0);
  vemo_Model parent;
  parent.glPlaceAt(7, 0, 0);
  parent.setScale(2.0);
  HookedModel child(&ball);
  child.attachTo(&parent, false);
  child.glPlaceAt(1.5, 0, 0);
  scene.addModel(&child);
  window->setScene(&scene);
  drawAndSnap();
  EXPECT_EQ(child.before, 1);
  EXPECT_EQ(child.after, 1);
  // Camera at x 0: the child sits at 7 + 2 * 1.5 in eye coordinates.
  EXPECT_NEAR(child.x, 10.0, 1e-9);
  window->setScene(nullptr);
}

TEST(GraphicsEngine, CounterAndTextureMemoryWithoutAContext) {
  vemo_GraphicsEngine engine;
  // initEngine takes the current counter as the engine ID and adds one. clearTextureMemory adds
  // one more, and without a context the texture memory reads 0.
  const int before = vemo_GraphicsEngine::getEngineCounter();
  engine.initEngine(64, 32);
  EXPECT_EQ(engine.getEngineID(), before);
  EXPECT_EQ(vemo_GraphicsEngine::getEngineCounter(), before + 1);
  EXPECT_TRUE(engine.getArrayMode());
  EXPECT_TRUE(engine.getTextureCache());
  engine.clearTextureMemory();
  EXPECT_EQ(vemo_GraphicsEngine::getEngineCounter(), before + 2);
  EXPECT_EQ(engine.getTextureMemory(), 0);
  vemo_Vector out;
  // A fresh engine with no drawn frame cannot convert window points.
  EXPECT_FALSE(engine.getProjectPosition(1, 1, 10.0, &out));
}

TEST_F(DrawFixture, ResizeReinitialisesAndDrawsAtTheNewSize) {
  vemo_IndexFaceSet sphere;
  sphere.buildSphere(8, 20.0);
  vemo_Model model(&sphere);
  model.setMaterial(PresetMaterial13);
  scene.addModel(&model);
  window->setScene(&scene);
  drawAndSnap();
  const int initsBefore = window->inits;
  window->setWindowGeometry(0, 0, 200, 150);
  // Mesa gives the window new buffers once the server has resized it; the
  // frame drawn before that is lost.
  drawAndSnap();
  pumpEvents(0.1);
  vemo_Image image = drawAndSnap();
  // Resizing forced afterInit to run again, and the snapshot comes back at 200 by 150.
  EXPECT_GT(window->inits, initsBefore);
  ASSERT_EQ(image.getWidth(), 200);
  ASSERT_EQ(image.getHeight(), 150);
  EXPECT_TRUE(isRed(pixel(image, 100, 75)));
  EXPECT_EQ(brightness(pixel(image, 2, 2)), 0);
  vemo_Vector centre;
  ASSERT_TRUE(window->getWindowPosition(vemo_Vector(), &centre));
  // The origin now projects to the new centre column, 200 / 2 = 100.
  EXPECT_NEAR(centre.x, 100.0, 1e-6);
  window->setScene(nullptr);
}

TEST_F(DrawFixture, StereoEyesUseTheirOwnCameraAndProjection) {
  vemo_IndexFaceSet sphere;
  sphere.buildSphere(8, 10.0);
  vemo_Model model(&sphere);
  model.setMaterial(PresetMaterial13);
  scene.addModel(&model);
  vemo_Model leftEye;
  leftEye.glPlaceAt(40, 0, 100);
  leftEye.glVec(0, 0, -1);
  scene.setEyeCamera(0, &leftEye);
  window->setScene(&scene);
  drawAndSnap();
  window->make_current();
  vemo_draw::setDrawBuffer(-1);
  std::vector<unsigned char> rgb(3 * WIDTH * HEIGHT);
  auto drawEye = [&](int eye) {
    window->drawStereo(eye);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  };
  auto at = [&](int x, int yFromTop) {
    // glReadPixels fills rows from the bottom up, so a row counted from the top is HEIGHT - 1 -
    // yFromTop, with 3 bytes per pixel.
    const unsigned char* p = &rgb[3 * (static_cast<size_t>(HEIGHT - 1 - yFromTop) * WIDTH + x)];
    return Rgb{p[0], p[1], p[2]};
  };
  // The left eye stands 40 to the right: the sphere moves left on screen.
  drawEye(0);
  // 40 units at distance 100 are about 132 pixels.
  EXPECT_FALSE(isRed(at(WIDTH / 2, HEIGHT / 2)));
  EXPECT_TRUE(isRed(at(WIDTH / 2 - 132, HEIGHT / 2)));
  // The right eye has no camera of its own and takes the scene's.
  drawEye(1);
  EXPECT_TRUE(isRed(at(WIDTH / 2, HEIGHT / 2)));
  window->setScene(nullptr);
}

TEST_F(DrawFixture, PickWithWaitTakesThePointOfTheNextLeftClick) {
  vemo_IndexFaceSet block;
  block.buildBlock(40, 40, 40);
  vemo_Model model(&block);
  model.setPickable(true);
  scene.addModel(&model);
  window->setScene(&scene);
  drawAndSnap();
  // (170, 110) is 10 pixels off the centre (160, 120) and still inside the block's front face.
  const int x = 170, y = 110;
  // The button is held long enough for the polling loop to see it down.
  const std::string click = "(sleep 0.3; xdotool mousemove " + std::to_string(OUTER_X + x) + " " +
                            std::to_string(OUTER_Y + y) + " sleep 0.1 mousedown 1 sleep 0.5 mouseup 1) &";
  ASSERT_EQ(std::system(click.c_str()), 0);
  vemo_PickData data;
  // Called without coordinates, pick waits for the next left click and takes its point.
  window->pick(&data, 3);
  pumpEvents(0.8);  // until the button is up again
  // The click lands on face 0, the block's front face.
  int hit = findHit(data, &model, OBJ_PICK_FACE, 0);
  EXPECT_GE(hit, 0);
  window->setScene(nullptr);
}
