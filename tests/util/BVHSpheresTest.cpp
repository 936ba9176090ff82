// A BVH motion played on sphere models in a window: each frame the spheres
// take their joints' places, and the picture shows them where the file says.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/file/BVHMotion.h"
#include "engine/image/Image.h"
#include "engine/window/Window.h"
#include "support/Display.h"
#include "util/ApplicationWindow.h"
#include "util/SphereModel.h"

namespace {
// The root goes from (-20, -10) (frame 0) to (20, 10) (frame 1) and turns half
// round about Z on the way, so its end site goes from 15 above it to 15
// below: each sphere stays wholly in one half of the picture.
const std::string WALK =
    "HIERARCHY\nROOT Hips\n{\n  OFFSET 0 0 0\n  CHANNELS 4 Xposition Yposition Zposition Zrotation\n"
    "  End Site\n  {\n    OFFSET 0 15 0\n  }\n}\n"
    "MOTION\nFrames: 2\nFrame Time: 0.04\n-20 -10 0 0\n20 10 0 180\n";

struct Centroid {
  double x = 0.0, y = 0.0;
  long pixels = 0;
};

// Centre of the sphere pixels (anything darker in blue than the sky-blue
// background) of one half of the picture, upper or lower; row 0 is the bottom row.
Centroid sphereCentroid(const vemo_Image& image, bool upper) {
  Centroid c;
  const int h = image.getHeight();
  for (int y = upper ? h / 2 : 0; y < (upper ? h : h / 2); ++y)
    for (int x = 0; x < image.getWidth(); ++x)
      if (image.getB(x, y) < 200) {
        c.x += x;
        c.y += y;
        ++c.pixels;
      }
  if (c.pixels > 0) {
    c.x /= c.pixels;
    c.y /= c.pixels;
  }
  return c;
}

class BVHSpheres : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(motion.readBVHData(WALK.data(), WALK.size())) << motion.getFailure();
    for (int j = 0; j < motion.getJointCount(); ++j) {
      spheres.push_back(std::make_unique<vemout_SphereModel>());
      spheres.back()->setSphere(8, 4.0);
    }
  }

  // Shows the motion at the time on the spheres and takes a picture.
  void playAt(vemout_ApplicationWindow& app, double seconds, vemo_Image& image) {
    motion.setTime(seconds);
    for (size_t j = 0; j < spheres.size(); ++j)
      spheres[j]->glPlaceAt(motion.getJointModel(static_cast<int>(j))->getGlobalPosition().getVector());
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(app.update());
    ASSERT_TRUE(app.getRenderWindow()->snapImage(&image, 1));
  }

  vemo_BVHMotion motion;
  std::vector<std::unique_ptr<vemout_SphereModel>> spheres;
};
}  // namespace

TEST_F(BVHSpheres, SpheresFollowTheJointsAtTwoFrameTimes) {
  VEMO_REQUIRE_DISPLAY();
  vemout_ApplicationWindow app;
  app.getScene().setBackgroundColor(0.5f, 0.8f, 1.0f);
  for (auto& sphere : spheres) app.getScene().addModel(sphere.get());
  app.open();
  app.setCameraControl(false);
  app.getCameraModel().glPlaceAt(0, 0, 150);
  app.getCameraModel().glFocus(0, 0, 0);

  vemo_Image first, second;
  playAt(app, 0.0, first);
  const vemo_Vector root0 = spheres[0]->getPosition(), end0 = spheres[1]->getPosition();
  playAt(app, 0.05, second);
  const vemo_Vector root1 = spheres[0]->getPosition(), end1 = spheres[1]->getPosition();
  for (auto& sphere : spheres) app.getScene().removeModel(sphere.get());

  // The models sit where the file puts the joints.
  EXPECT_NEAR(root0.x, -20, 1e-9);
  EXPECT_NEAR(root0.y, -10, 1e-9);
  EXPECT_NEAR(end0.x, -20, 1e-9);
  EXPECT_NEAR(end0.y, 5, 1e-9);
  EXPECT_NEAR(root1.x, 20, 1e-9);
  EXPECT_NEAR(root1.y, 10, 1e-9);
  EXPECT_NEAR(end1.x, 20, 1e-9);
  EXPECT_NEAR(end1.y, -5, 1e-9);

  // Frame 0: both spheres left of centre, the end site in the upper half;
  // frame 1 shows each sphere at its mirror image through the centre.
  const int w = first.getWidth(), h = first.getHeight();
  const Centroid end0Seen = sphereCentroid(first, true), root0Seen = sphereCentroid(first, false);
  const Centroid end1Seen = sphereCentroid(second, false), root1Seen = sphereCentroid(second, true);
  for (const Centroid* c : {&end0Seen, &root0Seen, &end1Seen, &root1Seen}) ASSERT_GT(c->pixels, 100);
  EXPECT_LT(end0Seen.x, w / 2 - 20);
  EXPECT_LT(root0Seen.x, w / 2 - 20);
  EXPECT_GT(end1Seen.x, w / 2 + 20);
  EXPECT_GT(root1Seen.x, w / 2 + 20);
  EXPECT_NEAR(end0Seen.x + end1Seen.x, w, 4);
  EXPECT_NEAR(end0Seen.y + end1Seen.y, h, 4);
  EXPECT_NEAR(root0Seen.x + root1Seen.x, w, 4);
  EXPECT_NEAR(root0Seen.y + root1Seen.y, h, 4);
  // The end site sits above the root by the turned offset, 15 units.
  EXPECT_GT(end0Seen.y - root0Seen.y, 20);
}
