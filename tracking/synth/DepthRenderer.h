#pragma once
// Renders what the depth camera would read of a room (floor and back wall)
// and of bodies made of capsules: the depth along the optical axis of every
// pixel of the 640 x 480 picture (or of every second pixel of every second
// row, the 320 x 240 the runtime uses), with the sensor's own faults: no
// reading where the projector, 7.5 cm beside the camera, casts a shadow,
// readings lost at depth edges, noise growing with distance, and the 11-bit
// raw reading the recorder writes. Also which body each pixel shows.
#include <cstdint>
#include <vector>

#include "tracking/synth/Body.h"

namespace vemosynth {

// The camera stands `height` above the floor, looking along -z of the world
// tilted up by `tiltDegrees`; the back wall stands `wallDistance` in front of it.
struct CameraSetup {
  double height = 1.0;
  double tiltDegrees = 0;
  double wallDistance = 4.5;
};

struct SensorEffects {
  bool shadow = true;
  bool edgeDropouts = true;
  bool noise = true;
  double projectorOffset = 0.075;  // metres to the right of the camera in the picture
};

class DepthRenderer {
public:
  static constexpr int FULL_WIDTH = 640, FULL_HEIGHT = 480;
  static constexpr uint16_t NO_READING = 2047;

  // step 1: every pixel of the 640 x 480 picture; step 2: every second pixel of every second row.
  explicit DepthRenderer(int step = 1);

  void setCamera(const CameraSetup& camera);
  void setEffects(const SensorEffects& effects) { effects_ = effects; }
  // A world point (Body.h's frame, the camera above the origin) in skeleton space.
  Vec3 worldToSkeleton(Vec3 world) const;

  // One picture of the room with the bodies (capsules in skeleton space;
  // body i is labelled i + 1). `key` seeds the noise of this picture.
  void render(const std::vector<std::vector<Capsule>>& bodies, uint64_t key);

  int width() const { return width_; }
  int height() const { return height_; }
  int step() const { return step_; }
  // Depth in metres along the optical axis before the sensor's faults; 0 where nothing is hit.
  const std::vector<float>& trueDepth() const { return depth_; }
  // The raw 11-bit readings, NO_READING where there is none.
  const std::vector<uint16_t>& raw() const { return raw_; }
  // 0 for the room or nothing, i + 1 for body i (before the sensor's faults).
  const std::vector<uint8_t>& labels() const { return labels_; }
  // Pixels showing body i.
  int bodyPixels(int body) const;

private:
  struct Prepared;

  void renderRoom();
  void renderBodies(const std::vector<std::vector<Capsule>>& bodies, Vec3 origin, std::vector<float>& depth,
                    std::vector<uint8_t>* labels) const;
  void castShadows();
  void dropEdges(uint64_t key);
  void toReadings(uint64_t key);

  int step_, width_, height_;
  CameraSetup camera_;
  SensorEffects effects_;
  Vec3 right_, up_, forward_, eye_;
  std::vector<Vec3> rays_;  // unit direction of each pixel's ray
  std::vector<float> depth_, projector_, work_;
  std::vector<uint16_t> raw_;
  std::vector<uint8_t> labels_;
};

}  // namespace vemosynth
