#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "app/PointCloudModel.h"
#include "engine/ChangeCount.h"
#include "engine/image/Image.h"
#include "engine/scene/Scene.h"
#include "engine/window/Window.h"
#include "platform/Clock.h"
#include "support/Display.h"

namespace {

constexpr int W = PointCloudModel::WIDTH, H = PointCloudModel::HEIGHT;

// The cloud is drawn without blending, which leaves the same pixels only
// while every point is opaque: a colour picture whose alpha bytes are zero
// (as a producer may leave them) must not make points transparent.
TEST(PointCloudModel, EveryPointIsOpaqueWhateverTheColourPictureHolds) {
  std::vector<uint16_t> depth(static_cast<size_t>(W) * H, static_cast<uint16_t>(2000 << 3));
  vemo_Image transparent(640, 480);
  ASSERT_NE(transparent.getBufPointer(), nullptr);
  const vemo_Dimension* buffer = transparent.getBufferSize();
  std::memset(transparent.getBufPointer(), 0x40, static_cast<size_t>(buffer->w) * buffer->h * 4);
  for (size_t i = 3; i < static_cast<size_t>(buffer->w) * buffer->h * 4; i += 4) transparent.getBufPointer()[i] = 0;

  const vemo_Image* pictures[] = {&transparent, nullptr};
  for (const vemo_Image* picture : pictures) {
    SCOPED_TRACE(picture != nullptr ? "colour picture with alpha 0" : "no colour picture");
    PointCloudModel cloud;
    cloud.update(depth.data(), picture);
    ASSERT_EQ(cloud.getCloudSize(), W * H);
    int notOpaque = 0, fromPicture = 0;
    for (int i = 0; i < cloud.getCloudSize(); ++i) {
      const uint8_t* rgba = cloud.getCloudColors() + 4 * i;
      notOpaque += rgba[3] != 255;
      fromPicture += rgba[0] == 0x40 && rgba[1] == 0x40 && rgba[2] == 0x40;
    }
    EXPECT_EQ(notOpaque, 0);
    // At 2 m the picture is 7 colour pixels to the left, so all but the
    // leftmost depth columns take the picture's colour.
    if (picture != nullptr) EXPECT_GT(fromPicture, W * H * 9 / 10);
    else EXPECT_EQ(fromPicture, 0);
  }
}

std::vector<uint16_t> flatWall(int mm) {
  return std::vector<uint16_t>(static_cast<size_t>(W) * H, static_cast<uint16_t>(mm << 3));
}

// Each new depth frame reaches the picture: the cloud, seen from 2 m behind
// the sensor, shows a wall at 2 m and then one at 1 m, which covers a
// smaller part of the view.
TEST(PointCloudModel, ANewFrameChangesThePicture) {
  VEMO_REQUIRE_DISPLAY();
  constexpr int WINDOW_W = 640, WINDOW_H = 480;
  auto outer = std::make_unique<Fl_Window>(60, 50, WINDOW_W, WINDOW_H, "cloud test");
  auto* window = new vemo_Window(0, 0, WINDOW_W, WINDOW_H, "render");  // owned by outer
  outer->end();
  vemo_Model camera;
  camera.glPlaceAt(0, 0, -2 * PointCloudModel::UNITS_PER_METRE);
  camera.glFocus(0, 0, 0);
  camera.glUpvec(0, 1, 0);
  PointCloudModel cloud;
  vemo_Scene scene;
  scene.setCamera(&camera);
  scene.addModel(&cloud);
  window->setScene(&scene);
  outer->show();
  window->show();
  const uint32_t start = platform::timeGetTime();
  while (!window->hasDrawn() && platform::timeGetTime() - start < 5000) Fl::wait(0.01);
  ASSERT_TRUE(window->hasDrawn());

  auto drawAndSnap = [window, &cloud](const std::vector<uint16_t>& depth, vemo_Image& shot) {
    cloud.update(depth.data(), nullptr);
    window->redraw();
    Fl::flush();
    return window->snapImage(&shot, 1);
  };
  vemo_Image far, near;
  ASSERT_TRUE(drawAndSnap(flatWall(2000), far));
  ASSERT_TRUE(drawAndSnap(flatWall(1000), near));
  ASSERT_EQ(far.getWidth(), WINDOW_W);
  ASSERT_EQ(near.getWidth(), WINDOW_W);
  int changed = 0;
  for (int y = 0; y < WINDOW_H; ++y)
    for (int x = 0; x < WINDOW_W; ++x)
      changed += far.getR(x, y) != near.getR(x, y) || far.getG(x, y) != near.getG(x, y) ||
                 far.getB(x, y) != near.getB(x, y);
  EXPECT_GT(changed, 20000) << "the picture still shows the first frame";
  window->setScene(nullptr);
}

// A lone depth pixel becomes one point where a pinhole camera of the stated
// focal length (571.26 pixels at 640 x 480, so half that on the 320 x 240
// depth picture) with its axis through the picture's centre sees the pixel's
// centre, at 20 units per metre, y up, as the tracker's skeleton space has
// it: projecting the point back gives the pixel's centre again.
TEST(PointCloudModel, ADepthPixelLandsWhereTheFocalLengthPutsIt) {
  struct Pixel {
    int u, v, mm;
  };
  const Pixel pixels[] = {{160, 120, 1000}, {0, 0, 500}, {319, 239, 4000}, {40, 200, 2345}, {300, 10, 800}};
  const double focal = 571.26 / 2.0;
  for (const Pixel& p : pixels) {
    SCOPED_TRACE(::testing::Message() << "pixel (" << p.u << ", " << p.v << ") at " << p.mm << " mm");
    std::vector<uint16_t> depth(static_cast<size_t>(W) * H, 0);
    depth[static_cast<size_t>(p.v) * W + p.u] = static_cast<uint16_t>(p.mm << 3 | 1);
    PointCloudModel cloud;
    cloud.update(depth.data(), nullptr);
    ASSERT_EQ(cloud.getCloudSize(), 1);
    const float* xyz = cloud.getCloudPositions();
    const double z = p.mm / 1000.0 * 20.0;
    EXPECT_NEAR(xyz[2], z, 1e-6 * z);
    EXPECT_NEAR(xyz[0] / xyz[2] * focal + 160.0, p.u + 0.5, 1e-4);
    EXPECT_NEAR(120.0 - xyz[1] / xyz[2] * focal, p.v + 0.5, 1e-4);
  }
}

}  // namespace

// A window that draws only on change must see every new cloud, and nothing
// when the cloud is only read.
TEST(PointCloudModel, AnUpdateIsAChangeOfWhatIsDrawnAndReadingIsNot) {
  std::vector<uint16_t> depth(static_cast<size_t>(W) * H, static_cast<uint16_t>(1500 << 3));
  PointCloudModel cloud;
  const uint64_t before = vemo_getChangeCount();
  cloud.update(depth.data(), nullptr);
  EXPECT_GT(vemo_getChangeCount(), before);
  const uint64_t updated = vemo_getChangeCount();
  EXPECT_EQ(cloud.getCloudSize(), W * H);
  EXPECT_NE(cloud.getCloudPositions(), nullptr);
  EXPECT_EQ(vemo_getChangeCount(), updated);
}
