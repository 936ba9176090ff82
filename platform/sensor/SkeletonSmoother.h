#pragma once
// Double exponential smoothing of skeleton frames, joint by joint, with the
// runtime's five parameters: smoothing (how much of the forecast, 0 ... 1),
// correction (how fast the trend follows, 0 ... 1), prediction (how many
// frames ahead the output is forecast), jitter radius (moves within it are
// damped in proportion to their size) and maximum deviation radius (the
// output never strays further from the raw position). A joint's history
// starts again when its record changes person or stops being tracked, or
// when the joint is not tracked.
#include "platform/sensor/SensorRuntime.h"

namespace platform {

// The runtime's defaults, used when no parameters are given.
constexpr SmoothParameters DEFAULT_SMOOTHING = {0.5f, 0.5f, 0.5f, 0.05f, 0.04f};

class SkeletonSmoother {
public:
  // False (the frame untouched) for parameters out of range: smoothing or
  // correction outside 0 ... 1, a negative prediction or radius, or NaN.
  bool smooth(SkeletonFrame& frame, const SmoothParameters& parameters);
  static bool valid(const SmoothParameters& parameters);

private:
  struct Vec {
    float x, y, z;
  };
  struct History {
    Vec raw, filtered, trend;
    int frames;  // 0: none yet
  };
  void smoothJoint(History& h, JointPosition& joint, const SmoothParameters& p);

  uint32_t ids_[SKELETON_COUNT] = {};
  History joints_[SKELETON_COUNT][JOINT_COUNT] = {};
};

}  // namespace platform
