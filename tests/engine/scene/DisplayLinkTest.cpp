/*
 * Exercises vemo_DisplayLink and its vemo_Scene subclass: the ordered model, light and overlay
 * lists, the default camera, projection copies with their revision counter, the two stereo eyes,
 * reuse of link identifiers, and how destroying either a model or a link updates the other and the
 * global model tree. The link stores its own copies of projections, so arguments may be
 * temporaries, while models are held by pointer and leave every link when destroyed.
 */
#include "engine/scene/DisplayLink.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"
#include "support/ErrorCapture.h"
#include "TreeCheck.h"

namespace {
using Models = std::vector<vemo_Model*>;
}  // namespace

TEST(DisplayLink, Defaults) {
  // A fresh link has empty lists, its own shapeless camera at the origin looking along -Z, a
  // positive id, revision 0 and a perspective projection with near 1 and far 6000; eye projections
  // 0 and 1 fall back to the main projection while index 2 is null.
  vemo_DisplayLink link;
  EXPECT_EQ(link.getObjectType(), OBJ_DISPLAY_LINK);
  EXPECT_TRUE(link.getModels().empty());
  EXPECT_TRUE(link.getLights().empty());
  EXPECT_TRUE(link.getOverlayModels().empty());
  ASSERT_NE(link.getCamera(), nullptr);
  EXPECT_EQ(link.getCamera()->getShape(), nullptr);
  EXPECT_EQ(link.getCamera()->getPosition(), vemo_Vector(0, 0, 0));
  EXPECT_EQ(link.getCamera()->getDirection(), vemo_Vector(0, 0, -1));
  EXPECT_GT(link.getLinkID(), 0);
  EXPECT_EQ(link.getProjectionRevision(), 0);
  const auto* perspective = dynamic_cast<const vemo_Perspective*>(link.getProjection());
  ASSERT_NE(perspective, nullptr);
  EXPECT_EQ(perspective->getFovy(), 0.6981317007977318);
  EXPECT_EQ(perspective->getNear(), 1.0);
  EXPECT_EQ(perspective->getFar(), 6000.0);
  EXPECT_EQ(link.getEyeCamera(0), nullptr);
  EXPECT_EQ(link.getEyeCamera(1), nullptr);
  EXPECT_EQ(link.getEyeProjection(0), link.getProjection());
  EXPECT_EQ(link.getEyeProjection(1), link.getProjection());
  EXPECT_EQ(link.getEyeProjection(2), nullptr);
  EXPECT_TRUE(link.getOverlayInheritsView());
}

TEST(DisplayLink, AddingAgainMovesTheModelToTheEnd) {
  vemo_DisplayLink link;
  vemo_Model a, b, c;
  link.addModel(&a);
  link.addModel(&b);
  link.addModel(&c);
  // Adding a listed model again moves it to the end instead of duplicating it, so the order
  // becomes b, c, a; null is ignored.
  link.addModel(&a);
  link.addModel(nullptr);
  EXPECT_EQ(link.getModels(), (Models{&b, &c, &a}));
  link.removeModel(&c);
  EXPECT_EQ(link.getModels(), (Models{&b, &a}));
  link.addOverlayModel(&a);
  link.addOverlayModel(&b);
  link.addOverlayModel(&a);
  link.addOverlayModel(nullptr);
  EXPECT_EQ(link.getOverlayModels(), (Models{&b, &a}));
  link.removeOverlayModel(&b);
  EXPECT_EQ(link.getOverlayModels(), (Models{&a}));
  // removeAllModels empties only the main list; overlays stay until removeAllOverlayModels.
  link.removeAllModels();
  EXPECT_TRUE(link.getModels().empty());
  EXPECT_EQ(link.getOverlayModels(), (Models{&a}));
  link.removeAllOverlayModels();
  EXPECT_TRUE(link.getOverlayModels().empty());
}

TEST(DisplayLink, LightModelsGoToTheLightList) {
  vemo_DisplayLink link;
  vemo_Light light(LIGHT_POINT);
  vemo_Model lamp(&light), plain;
  // A model built on a vemo_Light goes to the light list, not the model list, and appears once
  // though added twice; the overlay list refuses it, and removeModel takes it from the light list.
  link.addModel(&lamp);
  link.addModel(&plain);
  link.addModel(&lamp);
  EXPECT_EQ(link.getLights(), (Models{&lamp}));
  EXPECT_EQ(link.getModels(), (Models{&plain}));
  link.addOverlayModel(&lamp);
  EXPECT_TRUE(link.getOverlayModels().empty());
  link.removeModel(&lamp);
  EXPECT_TRUE(link.getLights().empty());
}

TEST(DisplayLink, CameraFallsBackToTheDefault) {
  vemo_DisplayLink link;
  vemo_Model* defaultCamera = link.getCamera();
  vemo_Model camera;
  link.setCamera(&camera);
  EXPECT_EQ(link.getCamera(), &camera);
  // Setting null restores the same default camera object that was in use before.
  link.setCamera(nullptr);
  EXPECT_EQ(link.getCamera(), defaultCamera);
}

TEST(DisplayLink, SetProjectionCopiesByMode) {
  vemo_DisplayLink link;
  {
    // ortho dies at the end of this block, so the link must keep a copy; every setProjection
    // raises the revision, even with identical values (1, then 2), and with the mode unchanged the
    // same stored object is kept.
    vemo_Ortho ortho(-320, 320, -240, 240, 0, 1000);
    link.setProjection(&ortho);
  }
  EXPECT_EQ(link.getProjectionRevision(), 1);
  const auto* ortho = dynamic_cast<const vemo_Ortho*>(link.getProjection());
  ASSERT_NE(ortho, nullptr);
  EXPECT_EQ(ortho->getLeft(), -320.0);
  EXPECT_EQ(ortho->getRight(), 320.0);
  EXPECT_EQ(ortho->getBottom(), -240.0);
  EXPECT_EQ(ortho->getTop(), 240.0);
  EXPECT_EQ(ortho->getNear(), 0.0);
  EXPECT_EQ(ortho->getFar(), 1000.0);
  vemo_Ortho same(-320, 320, -240, 240, 0, 1000);
  link.setProjection(&same);
  EXPECT_EQ(link.getProjectionRevision(), 2);
  EXPECT_EQ(link.getProjection(), ortho);

  vemo_Frustum frustum(-1, 1, -2, 2, 3, 4);
  link.setProjection(&frustum);
  const auto* storedFrustum = dynamic_cast<const vemo_Frustum*>(link.getProjection());
  ASSERT_NE(storedFrustum, nullptr);
  // A frustum is stored as the link's own object, not the caller's; after four calls the revision
  // is 4.
  EXPECT_NE(storedFrustum, &frustum);
  EXPECT_EQ(storedFrustum->getTop(), 2.0);

  vemo_Perspective perspective(1.0, 2.0, 3.0);
  link.setProjection(&perspective);
  const auto* storedPerspective = dynamic_cast<const vemo_Perspective*>(link.getProjection());
  ASSERT_NE(storedPerspective, nullptr);
  EXPECT_EQ(storedPerspective->getFovy(), 1.0);
  EXPECT_EQ(link.getProjectionRevision(), 4);
}

TEST(DisplayLink, OtherModesCopyNothingButCountAsAChange) {
  vemo_DisplayLink link;
  vemo_ProjectBase* inUse = link.getProjection();
  vemo_ProjectBase base;
  // A plain vemo_ProjectBase, null, a base with its mode set by hand and an Ortho relabelled as
  // perspective each raise the revision, 0 to 4, yet leave the stored projection as it was.
  link.setProjection(&base);
  link.setProjection(nullptr);
  // A base object whose mode was set by hand is not a perspective to read from.
  base.setMode(PROJECTION_PERSPECTIVE);
  link.setProjection(&base);
  vemo_Ortho odd;
  odd.setMode(PROJECTION_PERSPECTIVE);
  link.setProjection(&odd);
  EXPECT_EQ(link.getProjection(), inUse);
  EXPECT_EQ(link.getProjectionRevision(), 4);
}

TEST(DisplayLink, ResetDisplay) {
  vemo_DisplayLink link;
  vemo_Model* defaultCamera = link.getCamera();
  vemo_Light light;
  vemo_Model a, lamp(&light), camera, eye;
  link.addModel(&a);
  link.addModel(&lamp);
  link.addOverlayModel(&a);
  link.setCamera(&camera);
  link.setEyeCamera(1, &eye);
  vemo_Perspective wide(2.0, 1.0, 10.0);
  link.setProjection(&wide);
  vemo_Ortho ortho;
  link.setProjection(&ortho);
  link.setEyeProjection(0, &ortho);
  // Reset empties all lists, restores the default camera, clears both eyes and returns to a
  // perspective projection; its earlier fovy of 2.0 comes back, so the perspective settings
  // outlive the switch to ortho.
  link.resetDisplay();
  EXPECT_TRUE(link.getModels().empty());
  EXPECT_TRUE(link.getLights().empty());
  EXPECT_TRUE(link.getOverlayModels().empty());
  EXPECT_EQ(link.getCamera(), defaultCamera);
  EXPECT_EQ(link.getProjectionRevision(), 3);
  const auto* perspective = dynamic_cast<const vemo_Perspective*>(link.getProjection());
  ASSERT_NE(perspective, nullptr);
  EXPECT_EQ(perspective->getFovy(), 2.0);  // values stay
  EXPECT_EQ(link.getEyeCamera(1), nullptr);
  EXPECT_EQ(link.getEyeProjection(0), link.getProjection());
  EXPECT_EQ(link.getEyeProjection(1), link.getProjection());
}

TEST(DisplayLink, Stereo) {
  vemo_DisplayLink link;
  vemo_Model left, right;
  // Only eyes 0 and 1 exist; indices 2 and -1 are ignored.
  link.setEyeCamera(0, &left);
  link.setEyeCamera(1, &right);
  link.setEyeCamera(2, &left);
  link.setEyeCamera(-1, &left);
  EXPECT_EQ(link.getEyeCamera(0), &left);
  EXPECT_EQ(link.getEyeCamera(1), &right);
  EXPECT_EQ(link.getEyeCamera(2), nullptr);

  vemo_Frustum leftVolume(-2, 1, -1, 1, 1, 100);
  link.setEyeProjection(0, &leftVolume);
  const auto* stored = dynamic_cast<const vemo_Frustum*>(link.getEyeProjection(0));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->getLeft(), -2.0);
  EXPECT_NE(link.getEyeProjection(0), link.getProjection());
  EXPECT_EQ(link.getEyeProjection(1), link.getProjection());
  // An eye projection is copied like the main one; a vemo_ProjectBase with no mode leaves eye 0 as
  // it was, index 5 is ignored, neither changes the revision, and null returns eye 0 to the main
  // projection.
  const int revision = link.getProjectionRevision();
  vemo_ProjectBase none;
  link.setEyeProjection(0, &none);
  EXPECT_EQ(link.getEyeProjection(0), stored);
  link.setEyeProjection(5, &leftVolume);
  EXPECT_EQ(link.getProjectionRevision(), revision);
  link.setEyeProjection(0, nullptr);
  EXPECT_EQ(link.getEyeProjection(0), link.getProjection());

  link.setEyeProjection(1, &leftVolume);
  // clearStereo drops both eye cameras and eye projections.
  link.clearStereo();
  EXPECT_EQ(link.getEyeCamera(0), nullptr);
  EXPECT_EQ(link.getEyeCamera(1), nullptr);
  EXPECT_EQ(link.getEyeProjection(1), link.getProjection());
  link.setOverlayInheritsView(false);
  EXPECT_FALSE(link.getOverlayInheritsView());
}

// Freed identifiers are reused last in, first out: freeing first then third hands out third's id
// before first's.
TEST(DisplayLink, IdentifiersAreReusedMostRecentlyFreedFirst) {
  auto first = std::make_unique<vemo_DisplayLink>();
  auto second = std::make_unique<vemo_DisplayLink>();
  auto third = std::make_unique<vemo_DisplayLink>();
  EXPECT_NE(first->getLinkID(), second->getLinkID());
  const int firstID = first->getLinkID();
  const int thirdID = third->getLinkID();
  first.reset();
  third.reset();
  vemo_DisplayLink again;
  EXPECT_EQ(again.getLinkID(), thirdID);
  vemo_DisplayLink andAgain;
  EXPECT_EQ(andAgain.getLinkID(), firstID);
}

TEST(DisplayLink, DestroyedModelsLeaveEveryLink) {
  vemo_DisplayLink one;
  vemo_Scene two;
  vemo_Model stays;
  vemo_Light light;
  {
    vemo_Model gone, lamp(&light), camera;
    // The casts give the initializer list one element type, since the vemo_Scene and
    // vemo_DisplayLink pointers differ.
    for (vemo_DisplayLink* link : {static_cast<vemo_DisplayLink*>(&one), static_cast<vemo_DisplayLink*>(&two)}) {
      link->addModel(&gone);
      link->addModel(&stays);
      link->addModel(&lamp);
      link->addOverlayModel(&gone);
      link->setCamera(&camera);
      link->setEyeCamera(0, &camera);
      link->setEyeCamera(1, &gone);
    }
  }
  // Destroying gone, lamp and camera removed them from both links: main and overlay lists, lights,
  // eye cameras and the main camera, which falls back to each link's own shapeless default.
  for (const vemo_DisplayLink* link : {static_cast<vemo_DisplayLink*>(&one), static_cast<vemo_DisplayLink*>(&two)}) {
    EXPECT_EQ(link->getModels(), (Models{&stays}));
    EXPECT_TRUE(link->getLights().empty());
    EXPECT_TRUE(link->getOverlayModels().empty());
    EXPECT_EQ(link->getEyeCamera(0), nullptr);
    EXPECT_EQ(link->getEyeCamera(1), nullptr);
    EXPECT_EQ(link->getCamera()->getShape(), nullptr);
  }
  EXPECT_NE(one.getCamera(), two.getCamera());
}

// Destroying the link leaves the models' parent and placement as they were, and the global model
// tree stays consistent.
TEST(DisplayLink, DestroyingALinkLeavesItsModelsUsable) {
  vemo_Model parent, child;
  child.attachTo(&parent, false);
  {
    vemo_DisplayLink link;
    link.addModel(&parent);
    link.addModel(&child);
    link.setCamera(&child);
    link.getCamera()->glPlaceAt(vemo_Vector(1, 2, 3));
  }
  EXPECT_EQ(child.getParent(), &parent);
  EXPECT_EQ(child.getPosition(), vemo_Vector(1, 2, 3));
  EXPECT_TRUE(consistent(getModelTree()));
}

TEST(DisplayLink, DefaultCameraCanJoinTheHierarchy) {
  vemo_Model rig;
  rig.attachTo(nullptr, false);
  // The count taken here must come back once the link and its default camera are gone.
  const size_t before = getModelTree().getNodeList().size();
  {
    vemo_DisplayLink link;
    EXPECT_TRUE(link.getCamera()->attachTo(&rig, false));
    EXPECT_EQ(rig.nextChild(nullptr), link.getCamera());
  }
  // Destroying the link detaches its default camera from rig and removes its node.
  EXPECT_EQ(rig.nextChild(nullptr), nullptr);
  EXPECT_EQ(getModelTree().getNodeList().size(), before);
  EXPECT_TRUE(consistent(getModelTree()));
}

TEST(Scene, Defaults) {
  // A fresh scene has an opaque black background, no blending, FOG_NONE and a pending fog change,
  // so the first consumeFogChange returns true.
  vemo_Scene scene;
  EXPECT_EQ(scene.getObjectType(), OBJ_SCENE);
  EXPECT_EQ(scene.getBackgroundColor(), vemo_Color(0.0, 0.0, 0.0));
  EXPECT_FLOAT_EQ(scene.getBackgroundColor().getAlpha(), 1.0f);
  EXPECT_FALSE(scene.isBlending());
  EXPECT_EQ(scene.getFogFunction(), FOG_NONE);
  EXPECT_TRUE(scene.consumeFogChange());
  EXPECT_NE(dynamic_cast<vemo_Perspective*>(scene.getProjection()), nullptr);
}

TEST(Scene, BackgroundBlendingAndFog) {
  ErrorCapture capture;
  vemo_Scene scene;
  EXPECT_TRUE(scene.setBackgroundColor(0.53f, 0.81f, 0.92f));
  EXPECT_EQ(scene.getBackgroundColor(), vemo_Color(0.53, 0.81, 0.92));
  vemo_Color translucent;
  ASSERT_TRUE(translucent.init(0.1, 0.2, 0.3, 0.5));
  scene.setBackgroundColor(translucent);
  EXPECT_FLOAT_EQ(scene.getBackgroundColor().getAlpha(), 0.5f);
  EXPECT_TRUE(noErrors(capture));
  // An out-of-range red is refused by vemo_Color::init with one error, and the previous
  // background, red 0.1, stays.
  EXPECT_FALSE(scene.setBackgroundColor(2.0f, 0.0f, 0.0f));
  EXPECT_TRUE(onlyError(capture, "vemo_Color", "init", 1, "Color Value Error,"));
  EXPECT_FLOAT_EQ(scene.getBackgroundColor().getRed(), 0.1f);
  scene.setBlending(true);
  EXPECT_TRUE(scene.isBlending());
  // The pending flag is consumed first so that the true which follows comes from setFogFunction.
  scene.consumeFogChange();
  scene.setFogFunction(FOG_EXP2);
  EXPECT_TRUE(scene.consumeFogChange());
  EXPECT_EQ(scene.getFogFunction(), FOG_EXP2);
  vemo_DisplayLink* asLink = &scene;
  EXPECT_EQ(asLink->getObjectType(), OBJ_SCENE);
}
