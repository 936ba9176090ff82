#pragma once
// The depth picture as points in the 3-D scene: every pixel with a reading
// at its camera-space position, in the joint spheres' units (20 per metre)
// and axes (x right, y up, z away from the sensor), so a player's joints sit
// inside the player's points. Each point takes the colour the colour camera
// saw there, or the depth picture's player colour while no colour frame has
// come. The arrays are sized once for the whole 320 x 240 frame and drawn
// as square 2-pixel points, unlit and opaque (so without blending), from a
// buffer object that each new frame is streamed into; the model is not
// pickable. Reports nothing.
//
// A pixel's point lies on the ray through its centre, as the body tracker's
// skeleton space has it, so the points divided by UNITS_PER_METRE are in
// skeleton space.
//
// Intrinsics: the depth camera's nominal focal length, 285.63 pixels at
// 320 x 240 (571.26 at 640 x 480, a 58.5 degree horizontal field of view) as
// its maker publishes it, the principal point at the picture's centre, no
// lens distortion. Registration assumes the colour camera sits 25 mm beside
// the depth camera, looking the same way with the same field of view at
// 640 x 480: a point z metres away shows in the colour picture at twice its
// depth pixel, moved left by 571.26 * 0.025 / z pixels.
#include <cstdint>
#include <vector>

#include "engine/scene/Model.h"
#include "engine/shape/Point.h"

class vemo_Image;

class PointCloudModel : public vemo_Model {
public:
  static constexpr int WIDTH = 320, HEIGHT = 240, PIXELS = WIDTH * HEIGHT;
  static constexpr float FOCAL_PIXELS = 285.63f;
  static constexpr float UNITS_PER_METRE = 20.0f;
  static constexpr float COLOR_BASELINE_M = 0.025f;

  PointCloudModel();

  // depth: one frame of (millimetres << 3 | player) values, rows top first.
  // color: the 640 x 480 colour picture as the viewer keeps it (rows bottom
  // first), or null when there is none yet.
  void update(const uint16_t* depth, const vemo_Image* color);
  int getCloudSize() const { return count_; }
  // Three floats per point.
  const float* getCloudPositions() const { return positions_.data(); }
  // Red, green, blue, alpha per point.
  const uint8_t* getCloudColors() const { return colors_.data(); }

  void afterDraw() override;

private:
  bool bindBuffer();

  vemo_Point anchor_;  // an empty shape, so the engine calls the draw hooks
  std::vector<float> positions_;
  std::vector<uint8_t> colors_;
  std::vector<float> columnFactor_, rowFactor_;
  int count_ = 0;
  // The buffer object the points are streamed into, sized once for a whole
  // frame, and the context and drawable it was made in: a re-created window
  // brings a new context without the buffer.
  unsigned int buffer_ = 0;
  const void* bufferContext_ = nullptr;
  unsigned long bufferDrawable_ = 0;
  bool bufferCurrent_ = false;  // holds the last update's points
};
