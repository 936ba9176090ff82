#pragma once
// What the runtime adds to sensors that give neither player indices nor
// skeletons (libfreenect, the replays): it finds the players in each depth
// frame, writes their indices into the frame, and tracks each player's
// skeleton into the record of the player's number (record p - 1 holds
// player p). Runs on the delivering thread; relearnBackground may be called
// from any thread and takes effect with the next frame.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/sensor/SensorRuntime.h"
#include "tracking/BodyTracker.h"
#include "tracking/PlayerSegmenter.h"

namespace platform {

class PlayerTracking {
public:
  PlayerTracking();
  // The depth frame to fill (DEPTH_WIDTH x DEPTH_HEIGHT values of
  // millimetres << 3), rewritten with the players by process.
  uint8_t* frame() { return frame_.data(); }
  void process(uint32_t frameNumber, SkeletonFrame& skeletons);
  void relearnBackground() { relearn_ = true; }

private:
  std::vector<uint8_t> frame_;
  std::vector<uint16_t> millimetres_;
  std::vector<uint8_t> labels_;
  vemotrack::PlayerSegmenter segmenter_;
  vemotrack::BodyTracker tracker_;
  std::atomic<bool> relearn_{false};
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace platform
