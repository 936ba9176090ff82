#pragma once
// A hand-made person for the tracker's tests: a skeleton in skeleton space,
// drawn into a depth frame as spheres swept along its bones, with its player
// label; the joints are the truth the tracker is held to.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tracking/Skeleton.h"

namespace bodyfigure {

struct Frame {
  int width, height;
  std::vector<uint16_t> depthMm;
  std::vector<uint8_t> labels;
  Frame(int w, int h) : width(w), height(h), depthMm(static_cast<size_t>(w) * h, 0), labels(depthMm.size(), 0) {}
};

// A person of the given height standing at (x, z) on a floor at y = floor,
// facing the sensor; armsUp raises both hands above the head.
struct Pose {
  double x = 0, z = 2.5, floor = -1.0, tall = 1.75;
  bool armsUp = false;
};
void standingJoints(const Pose& pose, vemotrack::Point3 joints[vemotrack::JOINT_COUNT]);

// Draws the body around the joints into the frame with the given label;
// nearer surfaces win.
void drawBody(const vemotrack::Point3 joints[vemotrack::JOINT_COUNT], double tall, uint8_t label, Frame* frame);

// A wall at wallMm behind everything not yet drawn.
void drawWall(int wallMm, Frame* frame);

}  // namespace bodyfigure
