#pragma once
// The built-in simulated sensor: 30 frames a second of a colour picture, a
// depth picture with a floor, a back wall and one person carrying player
// index 1, and that person's tracked skeleton, whose arm waves while the body
// sways. Every frame is a pure function of its frame number, so tests can
// predict each pixel and joint.
#include <cstdint>
#include <memory>

#include "platform/sensor/SensorSource.h"

namespace platform {

constexpr int SIMULATED_FRAMES_PER_SECOND = 30;
constexpr uint16_t SIMULATED_WALL_MM = 3500;
constexpr uint16_t SIMULATED_PERSON_MM = 2000;
constexpr int SIMULATED_HORIZON_ROW = 120;  // floor below, wall above
constexpr int SIMULATED_FLOOR_MM_PER_ROW = 14;
constexpr float SIMULATED_FOCAL_PIXELS = 285.0f;  // of the depth picture
constexpr uint32_t SIMULATED_PERSON_TRACKING_ID = 1;

struct SimulationOptions {
  bool ready = true;            // the sensor's status
  uint32_t stopAfterFrames = 0;  // 0: never stops delivering
  uint32_t failAfterFrames = 0;  // 0: frame requests never fail
};

std::unique_ptr<SensorBackend> makeSimulatedBackend(const SimulationOptions& options);

// Frame n of each stream, as the simulated sensor delivers it.
void simulatedColorFrame(uint32_t n, uint8_t* bgrx);
void simulatedDepthFrame(uint32_t n, uint8_t* depth);
void simulatedSkeletonFrame(uint32_t n, SkeletonFrame& frame);

}  // namespace platform
