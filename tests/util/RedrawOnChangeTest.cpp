/*
 * Tests that an application window set to redraw only on change draws exactly one frame after each
 * kind of change, none after reads or setters that store the same value, and draws at every paced
 * step when the mode is off. The fixture builds a scene with a sphere, a counting model and a
 * sprite overlay, then steps the window until it is at rest. Frames are counted through the
 * counting model's afterDraw hook. drawsUntilRest steps and settles, then returns how much the
 * count grew. Changes that FLTK draws itself may cost one or two frames instead of one.
 */
#include <gtest/gtest.h>

#include <FL/Fl_Window.H>

#include <functional>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/scene/Projection.h"
#include "engine/shape/Point.h"
#include "engine/shape/PresetMaterials.h"
#include "support/Display.h"
#include "util/ApplicationWindow.h"
#include "util/SphereModel.h"
#include "util/SpriteModel.h"

namespace {

// A model that counts the frames the engine draws it in.
struct CountingModel : vemo_Model {
  // The shape the engine draws is this model's own point member, so the counter needs nothing
  // outside itself to be drawn.
  CountingModel() { setShape(&points); }
  // Runs once for each frame that includes this model; the tests compare counts before and after,
  // never absolute values.
  void afterDraw() override { ++draws; }
  vemo_Point points;
  int draws = 0;
};

// An application window drawing only on change, with a sphere, a sprite, a
// light and the counting model in its scene, steps until it is at rest.
class RedrawOnChange : public ::testing::Test {
public:
  // The order matters: the BMP must exist before setSpriteImage reads it, and fitToWindow runs
  // after the render window has its 320 x 240 geometry and is opened.
  void SetUp() override {
    VEMO_REQUIRE_DISPLAY();
    picture = std::string(VEMO_TEST_BINARY_DIR) + "/redraw-sprite.bmp";
    vemo_Image image(32, 16);
    // Only loading this 32 x 16 picture matters to the tests, not its colour.
    image.fillColor(200, 10, 10, 255);
    ASSERT_TRUE(image.writeBMP(picture.c_str(), false));

    app.getOuterWindow()->resize(0, 0, 320, 240);
    app.getRenderWindow()->setWindowGeometry(0, 0, 320, 240);
    // Set before open, so that from the first step the window draws only when something marks it
    // changed.
    app.setRedrawOnChange(true);
    vemo_Scene& scene = app.getScene();
    sphere.setSphere(8, 5.0);
    sphere.setMaterial(PresetMaterial13);
    scene.addModel(&sphere);
    scene.addModel(&counter);
    app.open();
    sprite.setSpriteImage(picture);
    sprite.fitToWindow(app.getRenderWindow(), &scene);
    scene.addOverlayModel(&sprite);
    // The X server configures the new window for a while after it is mapped.
    for (int i = 0; i < 30; ++i) step();
    // Every test starts from a window that needs no redraw.
    settle();
  }

  // Returns whether the window is still open; callers stop stepping on false, and a closed window
  // fails the test.
  bool step() {
    const bool open = app.update();
    if (!open) ADD_FAILURE() << "the window closed";
    return open;
  }

  // Steps until the picture has been up to date for three steps (a step the
  // pacer marks late draws nothing, so a change may wait a few steps).
  void settle() {
    // A step that needs a redraw resets upToDate to 0, so only three quiet steps in a row end the
    // loop; the cap of 400 steps ends it even if the window never rests.
    for (int upToDate = 0, steps = 0; upToDate < 3 && steps < 400 && step(); ++steps)
      upToDate = app.getRenderWindow()->needsRedraw() ? 0 : upToDate + 1;
  }

  // The frames drawn until the window is at rest again.
  int drawsUntilRest() {
    const int before = counter.draws;
    // These plain steps give a change that the pacer delays a chance to be drawn before settle
    // starts counting quiet steps.
    for (int i = 0; i < 3; ++i) step();
    settle();
    return counter.draws - before;
  }

  vemout_ApplicationWindow app;
  vemout_SphereModel sphere;
  vemout_SpriteModel sprite;
  CountingModel counter;
  std::string picture;
};

// One row of the table: a label for failure messages, the change applied to the fixture, and
// whether FLTK draws it.
struct Change {
  const char* what;
  std::function<void(RedrawOnChange&)> apply;
  // FLTK draws a resized or re-created window itself, once or twice (the
  // resize, then the X server's expose); the engine adds no frame of its own.
  bool drawnByFltk = false;
};

}  // namespace

class RedrawOnChangeTable : public RedrawOnChange {
protected:
  // The rows run in order on one fixture, so each sees the earlier rows' effects; after "model
  // removed" no row touches the sphere.
  std::vector<Change> changes() {
    return {
        {"placement", [](RedrawOnChange& t) { t.sphere.glPlaceAt(3, 0, 0); }},
        {"orientation", [](RedrawOnChange& t) { t.sphere.glOrient(0.5, 0, 0); }},
        {"scale", [](RedrawOnChange& t) { t.sphere.setScale(2.0); }},
        {"material", [](RedrawOnChange& t) { t.sphere.setMaterial(PresetMaterial35); }},
        {"material through its pointer",
         [](RedrawOnChange& t) { t.sphere.getMaterial()->setDiffuseColor(0.1f, 0.9f, 0.1f); }},
        {"draw mode", [](RedrawOnChange& t) { t.sphere.setDrawMode(DRAW_LINE); }},
        {"shape vertex move",
         [](RedrawOnChange& t) { t.sphere.getFaceSet().moveVertex(0, vemo_Vector(0, 9, 0), 0); }},
        {"texture image pixels",
         [](RedrawOnChange& t) {
           vemo_Image* image = t.sprite.getImage();
           image->getBufPointer()[0] = 7;
           // Writing through the raw buffer leaves the image unaware of it; markChanged alone must
           // cause the redraw.
           image->markChanged();
         }},
        {"texture image setRGBA", [](RedrawOnChange& t) { t.sprite.getImage()->setRGBA(1, 1, 0, 0, 255, 255); }},
        {"sprite image", [](RedrawOnChange& t) { t.sprite.setSpriteImage(t.picture); }},
        {"light", [](RedrawOnChange& t) { t.app.getLightModel().glFocus(1, -1, 0); }},
        {"light colour",
         [](RedrawOnChange& t) { t.app.getLightModel().getMaterial()->setAmbientAndDiffuse(0.5f, 0.5f, 0.5f); }},
        {"fog", [](RedrawOnChange& t) { t.app.getScene().setFogFunction(FOG_LINEAR); }},
        {"background colour", [](RedrawOnChange& t) { t.app.getScene().setBackgroundColor(0.1f, 0.2f, 0.3f); }},
        {"blending", [](RedrawOnChange& t) { t.app.getScene().setBlending(false); }},
        {"camera", [](RedrawOnChange& t) { t.app.getCameraModel().glPlaceAt(0, 10, 100); }},
        {"projection",
         [](RedrawOnChange& t) {
           vemo_Perspective wide(1.2, 1.0, 6000.0);
           t.app.getScene().setProjection(&wide);
         }},
        {"model added", [](RedrawOnChange& t) { t.app.getScene().addModel(&t.app.getGridModel(0)); }},
        {"model removed", [](RedrawOnChange& t) { t.app.getScene().removeModel(&t.sphere); }},
        {"overlay removed", [](RedrawOnChange& t) { t.app.getScene().removeOverlayModel(&t.sprite); }},
        {"explicit request", [](RedrawOnChange& t) { t.app.requestRedraw(); }},
        {"window resized", [](RedrawOnChange& t) { t.app.getRenderWindow()->size(300, 200); }, true},
        {"GL context re-created",
         [](RedrawOnChange& t) {
           // Hiding and showing the render window re-creates its GL context, and FLTK draws the
           // new window, so the row is marked drawnByFltk.
           t.app.getRenderWindow()->hide();
           t.app.getRenderWindow()->show();
         },
         true},
    };
  }
};

// First confirms the fixture is at rest; then each change not drawn by FLTK must mark the window
// at once and cost exactly one frame.
TEST_F(RedrawOnChangeTable, EachChangeDrawsExactlyOneFrame) {
  ASSERT_EQ(drawsUntilRest(), 0) << "the window does not come to rest";
  for (const Change& change : changes()) {
    change.apply(*this);
    // A resize or a re-created window is drawn once or twice, so only a range is asked of it.
    if (change.drawnByFltk) {
      const int draws = drawsUntilRest();
      EXPECT_GE(draws, 1) << change.what;
      EXPECT_LE(draws, 2) << change.what;
      continue;
    }
    EXPECT_TRUE(app.getRenderWindow()->needsRedraw()) << change.what;
    EXPECT_EQ(drawsUntilRest(), 1) << change.what;
  }
}

// Calls getters three times, including some that return non-const pointers or references; none of
// them may mark a redraw. The non-zero sum gives the reads a result that the test uses.
TEST_F(RedrawOnChange, ReadingDrawsNothing) {
  vemo_Scene& scene = app.getScene();
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    sum += sphere.getPosition().x + sphere.getGlobalPosition().y + sphere.getAngle().h + sphere.getScale();
    sum += sphere.getGlobalMaterial()->getDiffuseColor()->col[0] + sphere.getMaterial()->getShininess();
    sum += sphere.getFaceSet().getVertexPosition(0).y + sphere.getGlobalMatrix().m[0];
    float w = 0, h = 0;
    sprite.getTexture().getTextureSize(w, h);
    sum += sprite.getImage()->getBufPointer()[0] + sprite.getImage()->getWidth() + w + h;
    sum += scene.getBackgroundColor().col[0] + scene.getFogDensity() + scene.getProjection()->getMode();
    sum += scene.getCamera()->getDirection().z + app.getLight().getSpotCutOff() + scene.getProjectionRevision();
    // A copy by value of the background colour is only a read.
    vemo_Color copy = scene.getBackgroundColor();
    sum += copy.col[1];
    EXPECT_FALSE(app.getRenderWindow()->needsRedraw());
    EXPECT_EQ(drawsUntilRest(), 0);
  }
  EXPECT_NE(sum, 0.0);
}

// Both calls store the value already there, so neither may request a frame.
TEST_F(RedrawOnChange, SettersThatStoreTheSameValueDrawNothing) {
  sphere.glPlaceAt(sphere.getPosition());
  app.getCameraModel().loShift(0, 0, 0);
  EXPECT_FALSE(app.getRenderWindow()->needsRedraw());
  EXPECT_EQ(drawsUntilRest(), 0);
}

// Three changes made before one step must merge into a single frame.
TEST_F(RedrawOnChange, ChangesWithinOneStepDrawOneFrame) {
  sphere.glPlaceAt(1, 0, 0);
  sphere.setScale(3.0);
  app.getScene().setBackgroundColor(0.9f, 0.9f, 0.9f);
  EXPECT_EQ(drawsUntilRest(), 1);
}

// With the mode off, frames over 30 steps must equal the steps where shouldDraw was true;
// requiring paced > 0 keeps the test from passing when nothing is drawn.
TEST_F(RedrawOnChange, OffDrawsInEveryStepThePacerDoesNotSkip) {
  app.setRedrawOnChange(false);
  int paced = 0;
  const int before = counter.draws;
  for (int i = 0; i < 30 && step(); ++i) paced += app.getPacer().shouldDraw();
  EXPECT_GT(paced, 0);
  EXPECT_EQ(counter.draws - before, paced);
}

