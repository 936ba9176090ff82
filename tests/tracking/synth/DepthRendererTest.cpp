// The renderer against geometry worked out by hand: the floor's depth from the
// camera's height and tilt, a ball's outline and depth, the projector's shadow
// width on the wall, and the sensor's faults.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "platform/sensor/FreenectSensor.h"
#include "tracking/synth/DepthRenderer.h"

using namespace vemosynth;

namespace {

// Focal length in pixels; the expected values also take the image centre as 319.5 and 239.5.
constexpr double F = 571.26;
constexpr double PI = 3.14159265358979323846;

// With all three effects off, the raw readings follow only the geometry.
SensorEffects noEffects() {
  SensorEffects e;
  e.shadow = e.edgeDropouts = e.noise = false;
  return e;
}

// A single capsule whose two ends coincide, which is a ball; being the only body, its pixels carry
// label 1.
std::vector<std::vector<Capsule>> ball(Vec3 centre, double radius) { return {{{centre, centre, radius}}}; }

// Row-major index at the renderer's own width: 640 with step 1, 320 with step 2.
size_t at(const DepthRenderer& r, int u, int v) { return size_t(v) * size_t(r.width()) + size_t(u); }

}  // namespace

TEST(DepthRenderer, FloorDepthFollowsCameraHeightAndTilt) {
  struct Case {
    double height, tilt;
  };
  for (const Case c : {Case{1.0, 0}, Case{0.7, -12}, Case{1.6, 8}, Case{1.2, -25}}) {
    DepthRenderer r(1);
    r.setCamera({c.height, c.tilt, 1000});
    r.setEffects(noEffects());
    r.render({}, 1);
    const double t = c.tilt * PI / 180;
    for (int v : {300, 400, 479})
      for (int u : {0, 320, 639}) {
        // A ray through the pixel goes down by (row offset) cos t - sin t per unit of depth.
        const double dy = (240 - v - 0.5) / F;
        // For example, tilt 0 and row 479 give dy = -239.5/571.26 ≈ -0.419, so at height 1.0 the
        // floor lies at a depth of about 2.385.
        const double fall = -(dy * std::cos(t) + std::sin(t));
        const double expected = fall > 0 ? c.height / fall : 0;
        SCOPED_TRACE(testing::Message() << "height " << c.height << " tilt " << c.tilt << " pixel " << u << "," << v);
        // Rays that do not go down, or that meet the floor beyond 60, are skipped; for example,
        // tilt 8 and row 300 give fall ≈ -0.034.
        if (expected <= 0 || expected > 60) continue;
        EXPECT_NEAR(r.trueDepth()[at(r, u, v)], expected, expected * 1e-5);
        EXPECT_EQ(r.labels()[at(r, u, v)], 0);
      }
  }
}

TEST(DepthRenderer, BallOutlineAndNearestPoint) {
  DepthRenderer r(1);
  r.setCamera({1.5, 0, 6});
  r.setEffects(noEffects());
  const Vec3 c{0.2, 0.1, 2.0};
  const double radius = 0.15;
  r.render(ball(c, radius), 1);
  // Projects the centre: u = 0.2*571.26/2 + 319.5 ≈ 376.6, rounded to 377, and v = 239.5 - 28.56 ≈
  // 210.9, rounded to 211.
  const int u = int(std::lround(c.x * F / c.z + 319.5)), v = int(std::lround(239.5 - c.y * F / c.z));
  EXPECT_NEAR(r.trueDepth()[at(r, u, v)], c.z - radius, 0.002);
  EXPECT_EQ(r.labels()[at(r, u, v)], 1);
  // Seen from the camera the ball's outline is a circle of angular radius asin(r / d).
  const double d = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
  // Here d = √4.05 ≈ 2.0125 and the angle is asin(0.0745) ≈ 0.0746, so the radius is about 42.7
  // pixels and the area about 5728 pixels, with 3% allowed.
  const double pixels = PI * std::pow(F * std::tan(std::asin(radius / d)), 2);
  EXPECT_NEAR(r.bodyPixels(0), pixels, pixels * 0.03);
}

TEST(DepthRenderer, StepTwoIsEverySecondPixelOfEverySecondRow) {
  DepthRenderer full(1), half(2);
  for (DepthRenderer* r : {&full, &half}) {
    r->setCamera({1.1, -5, 4});
    r->setEffects(noEffects());
    // Both renderers get the same key 7, so any difference must come from the sampling alone.
    r->render(ball({-0.3, 0.0, 2.5}, 0.3), 7);
  }
  ASSERT_EQ(half.width(), 320);
  ASSERT_EQ(half.height(), 240);
  // Samples every 7th row and every 5th column of the half-size picture.
  for (int v = 0; v < 240; v += 7)
    for (int u = 0; u < 320; u += 5) {
      EXPECT_EQ(half.raw()[at(half, u, v)], full.raw()[at(full, 2 * u, 2 * v)]);
      EXPECT_EQ(half.labels()[at(half, u, v)], full.labels()[at(full, 2 * u, 2 * v)]);
    }
}

TEST(DepthRenderer, ReadingsGoBackToTheirDepth) {
  DepthRenderer r(2);
  r.setCamera({1.0, -10, 5});
  r.setEffects(noEffects());
  r.render(ball({0, 0, 1.2}, 0.2), 1);
  int checked = 0;
  for (size_t i = 0; i < r.raw().size(); i += 13) {
    const double z = r.trueDepth()[i];
    if (z <= 0) continue;
    ASSERT_LT(r.raw()[i], DepthRenderer::NO_READING);
    const double back = platform::freenectRawToMillimetres(r.raw()[i]) / 1000.0;
    // The allowed error grows with the square of the depth: 2 mm up to about 0.45, then 0.01 at
    // depth 1.0 and 0.04 at depth 2.0.
    EXPECT_NEAR(back, z, std::max(0.002, 0.01 * z * z)) << "pixel " << i;
    ++checked;
  }
  EXPECT_GT(checked, 1000);
}

TEST(DepthRenderer, ProjectorShadowLiesLeftOfTheBodyAsWideAsTheBaselineMakesIt) {
  DepthRenderer r(1);
  r.setCamera({1.5, 0, 3.0});
  SensorEffects e = noEffects();
  e.shadow = true;
  r.setEffects(e);
  const double z1 = 1.5, z2 = 3.0;
  r.render(ball({0, 0, z1}, 0.2), 1);
  const int v = 240;
  int first = -1, last = -1, left = 640;
  for (int u = 0; u < 640; ++u) {
    if (r.labels()[at(r, u, v)] == 1) left = std::min(left, u);
    // With only the shadow switched on, a background pixel without a reading belongs to the
    // shadow.
    if (r.labels()[at(r, u, v)] == 0 && r.raw()[at(r, u, v)] == DepthRenderer::NO_READING) {
      if (first < 0) first = u;
      last = u;
    }
  }
  ASSERT_GE(first, 0);
  // The shadow must end on the pixel just left of the ball's first pixel on row 240.
  EXPECT_EQ(last + 1, left);
  // Since 1/1.5 - 1/3 = 1/3, the expected width is F*projectorOffset/3 pixels, with 2 pixels of
  // tolerance.
  const double width = F * e.projectorOffset * (1 / z1 - 1 / z2);
  EXPECT_NEAR(last - first + 1, width, 2.0);
}

TEST(DepthRenderer, NoiseGrowsWithDistanceAndFollowsTheKey) {
  auto spread = [](double wall, bool noise, uint64_t key, std::vector<uint16_t>* raw) {
    DepthRenderer r(2);
    r.setCamera({5, 0, wall});  // the floor lies out of sight
    SensorEffects e = noEffects();
    e.noise = noise;
    r.setEffects(e);
    r.render({}, key);
    if (raw) *raw = r.raw();
    std::vector<double> mm;
    // Uses a 200-by-120 patch in the middle of the 320-by-240 picture.
    for (int v = 60; v < 180; ++v)
      for (int u = 60; u < 260; ++u) {
        // On a wall facing the camera every pixel has the same depth.
        mm.push_back(platform::freenectRawToMillimetres(r.raw()[at(r, u, v)]));
      }
    const double mean = std::accumulate(mm.begin(), mm.end(), 0.0) / double(mm.size());
    double var = 0;
    for (double m : mm) var += (m - mean) * (m - mean);
    return std::sqrt(var / double(mm.size()));
  };
  EXPECT_EQ(spread(2.0, false, 1, nullptr), 0.0);
  const double near = spread(1.0, true, 1, nullptr), far = spread(3.5, true, 1, nullptr);
  EXPECT_GT(near, 0.5);
  EXPECT_LT(near, 5.0);
  EXPECT_GT(far, 3 * near);
  EXPECT_LT(far, 40.0);
  std::vector<uint16_t> a, b, c;
  // The same key must give identical readings, and another key must give different ones.
  spread(2.0, true, 5, &a);
  spread(2.0, true, 5, &b);
  spread(2.0, true, 6, &c);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

TEST(DepthRenderer, EdgeDropoutsOnlyAtDepthEdges) {
  DepthRenderer r(1);
  r.setCamera({1.5, 0, 4});
  SensorEffects e = noEffects();
  e.edgeDropouts = true;
  r.setEffects(e);
  r.render(ball({0, 0, 2}, 0.3), 3);
  int edge = 0, lostAtEdge = 0;
  // Skips the outer rows and columns so all four neighbours exist; the ±640 offsets assume the
  // width of step 1.
  for (int v = 1; v < 479; ++v)
    for (int u = 1; u < 639; ++u) {
      const size_t i = at(r, u, v);
      const uint8_t l = r.labels()[i];
      const bool border = r.labels()[i - 1] != l || r.labels()[i + 1] != l || r.labels()[i - 640] != l ||
                          r.labels()[i + 640] != l;
      const bool lost = r.raw()[i] == DepthRenderer::NO_READING;
      if (border) {
        ++edge;
        lostAtEdge += lost;
      } else {
        ASSERT_FALSE(lost) << "pixel " << u << "," << v;
      }
    }
  // Between a quarter and three quarters of the border pixels lose their reading, and no pixel
  // away from a border may lose it.
  EXPECT_GT(lostAtEdge, edge / 4);
  EXPECT_LT(lostAtEdge, edge * 3 / 4);
}
