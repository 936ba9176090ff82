/*
 * Checks the sampling in vemo_Curve through CircleCurve, a unit circle whose positionAt counts its
 * calls. The division starts at -1 and sampling is lazy: setDivision takes only a positive value
 * different from the current one, and updateSamples recomputes positions and derivatives only
 * after such a change. For division n it samples t = i/n for i = 0 to n, giving n + 1 samples.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/shape/Curve.h"

namespace {

// A unit circle in the XY plane; counts its evaluations.
class CircleCurve : public vemo_Curve {
public:
  vemo_Vector positionAt(double t) const override {
    // Only positions are counted, so calls equals the number of positions sampled.
    ++calls;
    return {std::cos(2 * M_PI * t), std::sin(2 * M_PI * t), 0.0};
  }
  vemo_Vector derivativeAt(double t) const override {
    return {-2 * M_PI * std::sin(2 * M_PI * t), 2 * M_PI * std::cos(2 * M_PI * t), 0.0};
  }
  mutable int calls = 0;
};

TEST(Curve, StartsWithoutDivisionAndSamplesNothing) {
  CircleCurve curve;
  EXPECT_EQ(curve.getObjectType(), OBJ_CURVE);
  EXPECT_EQ(curve.getDivision(), -1);
  curve.updateSamples();
  EXPECT_TRUE(curve.getSamplePositions().empty());
  EXPECT_EQ(curve.calls, 0);
}

TEST(Curve, DivisionFourGivesFiveSamplesAtQuarterSteps) {
  CircleCurve curve;
  curve.setDivision(4);
  curve.updateSamples();
  const auto& pos = curve.getSamplePositions();
  const auto& diff = curve.getSampleDerivatives();
  ASSERT_EQ(pos.size(), 5u);
  ASSERT_EQ(diff.size(), 5u);
  // With division 4, t runs 0, 0.25, 0.5, 0.75 and 1, and the last sample repeats the first
  // because the circle closes at t = 1.
  const vemo_Vector expected[5] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(pos[i].x, expected[i].x, 1e-12) << i;
    EXPECT_NEAR(pos[i].y, expected[i].y, 1e-12) << i;
    EXPECT_NEAR(diff[i] * pos[i], 0.0, 1e-9) << "the tangent is perpendicular to the radius at " << i;
  }
}

TEST(Curve, SamplesFollowTheDivisionLazily) {
  CircleCurve curve;
  curve.setDivision(4);
  curve.updateSamples();
  curve.updateSamples();
  EXPECT_EQ(curve.calls, 5) << "a second update without a change recomputes nothing";

  curve.setDivision(0);
  curve.setDivision(-3);
  curve.setDivision(4);
  curve.updateSamples();
  EXPECT_EQ(curve.getDivision(), 4);
  EXPECT_EQ(curve.calls, 5) << "zero, negative and unchanged divisions are ignored";

  curve.setDivision(2);
  EXPECT_EQ(curve.getSamplePositions().size(), 5u) << "the old samples stay until the next update";
  curve.updateSamples();
  EXPECT_EQ(curve.getSamplePositions().size(), 3u);
  EXPECT_NEAR(curve.getSamplePositions()[1].x, -1.0, 1e-12);
}

}  // namespace
