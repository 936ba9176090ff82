/*
 * Turns the depth frame held in frame_ into player labels and skeletons. The segmenter writes
 * player numbers into the low three bits of each value. The tracker then fits skeletons to the
 * separated millimetres and labels. Each estimate is written into the runtime's skeleton frame at
 * its player's slot.
 */
#include "platform/sensor/PlayerTracking.h"

#include <cstring>

namespace platform {

namespace {
constexpr int PIXELS = DEPTH_WIDTH * DEPTH_HEIGHT;
static_assert(vemotrack::PlayerSegmenter::WIDTH == DEPTH_WIDTH && vemotrack::PlayerSegmenter::HEIGHT == DEPTH_HEIGHT,
              "the segmenter works on the depth stream's pictures");
static_assert(vemotrack::BodyTracker::MAX_PLAYERS == SKELETON_COUNT, "one record per player");
static_assert(vemotrack::JOINT_COUNT == JOINT_COUNT, "the tracker gives the runtime's joints");
}  // namespace

PlayerTracking::PlayerTracking() : frame_(size_t(PIXELS) * 2), millimetres_(PIXELS), labels_(PIXELS) {}

void PlayerTracking::process(uint32_t frameNumber, SkeletonFrame& skeletons) {
  // exchange clears the request, so each relearn request resets the segmenter and tracker once.
  if (relearn_.exchange(false)) {
    segmenter_.reset();
    tracker_.reset();
  }
  // The frame bytes may sit at any address, so the values are copied out and back.
  std::memcpy(millimetres_.data(), frame_.data(), frame_.size());
  segmenter_.segment(millimetres_.data());
  // The segmented values are copied back, so frame_ then carries player indices alongside the
  // depth.
  std::memcpy(frame_.data(), millimetres_.data(), frame_.size());
  uint8_t anyone = 0;
  for (int i = 0; i < PIXELS; ++i) {
    // For example, value 8003 splits into label 3 and 1000 mm.
    labels_[i] = uint8_t(millimetres_[i] & 7);
    anyone |= labels_[i];
    millimetres_[i] = uint16_t(millimetres_[i] >> 3);
  }
  // An empty room frees every record without a look at the pixels.
  vemotrack::SkeletonEstimate found[SKELETON_COUNT];
  int count = 0;
  if (anyone != 0)
    count = tracker_.track(millimetres_.data(), labels_.data(), DEPTH_WIDTH, DEPTH_HEIGHT, found, SKELETON_COUNT);
  else
    tracker_.reset();

  // Clearing the frame first leaves the slots of untracked players zeroed.
  skeletons = SkeletonFrame{};
  skeletons.timeStamp =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  skeletons.frameNumber = frameNumber;
  // Every frame reports a level floor through the origin and gravity pointing down the y axis.
  skeletons.floorPlane = {0, 1, 0, 0};
  skeletons.gravity = {0, -1, 0, 0};
  for (int s = 0; s < count; ++s) {
    const vemotrack::SkeletonEstimate& estimate = found[s];
    // Player numbers start at 1, so player 1 fills skeletons[0].
    SkeletonRecord& record = skeletons.skeletons[estimate.player - 1];
    record.trackingState = estimate.trackingState;
    record.trackingId = estimate.trackingId;
    record.userIndex = uint32_t(estimate.player);
    for (int j = 0; j < JOINT_COUNT; ++j) {
      const vemotrack::Point3& p = estimate.joints[j];
      // w = 1 marks each joint as a position.
      record.joints[j] = {p.x, p.y, p.z, 1};
      record.jointStates[j] = estimate.jointStates[j];
    }
    record.centre = record.joints[vemotrack::JOINT_HIP_CENTER];
  }
}

}  // namespace platform
