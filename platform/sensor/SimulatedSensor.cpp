/*
 * Generates a simulated sensor's three streams, each frame computed from its frame number alone.
 * SimulatedBackend offers one source. SimulatedSource starts a SourceThread whose loop sleeps to
 * each frame's fixed deadline, then pushes the streams named in the start flags into a SensorSink.
 * The depth picture and the skeleton both take their joints from jointPixels, so the drawn body
 * and the reported joints agree frame by frame. The options can end delivery, or make the sink
 * fail frame requests, after a given frame count.
 */
#include "platform/sensor/SimulatedSensor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/sensor/SourceThread.h"

namespace platform {

namespace {

constexpr double PI = 3.14159265358979323846;
// Converts millimetres to metres: 2000 mm gives 2.0 m, the z of every joint.
constexpr float PERSON_DISTANCE_M = SIMULATED_PERSON_MM / 1000.0f;
constexpr double SWAY_PIXELS = 20.0;
// At 30 frames a second, 120 frames make the four-second sway and 30 frames make the one-second
// wave.
constexpr double SWAY_PERIOD_FRAMES = 120.0;
constexpr double WAVE_RADIANS = 0.7;
constexpr double WAVE_PERIOD_FRAMES = 30.0;

// A colour pixel's blue, green, red and unused bytes as one word, which one
// 4-byte store puts into memory in that order.
uint32_t bgrxWord(uint8_t blue, uint8_t green, uint8_t red) {
  // On little-endian machines blue must be the low byte to land at the lowest address; on
  // big-endian machines it must be the high byte. The fourth byte is zero either way.
  if (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16;
  return uint32_t(blue) << 24 | uint32_t(green) << 16 | uint32_t(red) << 8;
}

// Joints in the sensor's order.
enum Joint {
  // These values index arrays of JOINT_COUNT entries, so their order must match the still table in
  // jointPixels.
  HIP_CENTER, SPINE, SHOULDER_CENTER, HEAD,
  SHOULDER_LEFT, ELBOW_LEFT, WRIST_LEFT, HAND_LEFT,
  SHOULDER_RIGHT, ELBOW_RIGHT, WRIST_RIGHT, HAND_RIGHT,
  HIP_LEFT, KNEE_LEFT, ANKLE_LEFT, FOOT_LEFT,
  HIP_RIGHT, KNEE_RIGHT, ANKLE_RIGHT, FOOT_RIGHT,
};

struct Pixel {
  double u, v;  // depth-picture column and row
};

struct Bone {
  Joint from, to;
  double radius;
};

constexpr double TORSO = 18.0;
constexpr double LIMB = 6.0;
constexpr double HEAD_RADIUS = 13.0;
// Each bone is drawn as a capsule of its radius in pixels; the head also gets a disc of
// HEAD_RADIUS in simulatedDepthFrame.
constexpr Bone BONES[] = {
    {HIP_CENTER, SPINE, TORSO},          {SPINE, SHOULDER_CENTER, TORSO},     {SHOULDER_CENTER, HEAD, LIMB},
    {SHOULDER_CENTER, SHOULDER_LEFT, LIMB}, {SHOULDER_LEFT, ELBOW_LEFT, LIMB}, {ELBOW_LEFT, WRIST_LEFT, LIMB},
    {WRIST_LEFT, HAND_LEFT, LIMB},       {SHOULDER_CENTER, SHOULDER_RIGHT, LIMB}, {SHOULDER_RIGHT, ELBOW_RIGHT, LIMB},
    {ELBOW_RIGHT, WRIST_RIGHT, LIMB},    {WRIST_RIGHT, HAND_RIGHT, LIMB},     {HIP_CENTER, HIP_LEFT, LIMB},
    {HIP_LEFT, KNEE_LEFT, LIMB},         {KNEE_LEFT, ANKLE_LEFT, LIMB},       {ANKLE_LEFT, FOOT_LEFT, LIMB},
    {HIP_CENTER, HIP_RIGHT, LIMB},       {HIP_RIGHT, KNEE_RIGHT, LIMB},       {KNEE_RIGHT, ANKLE_RIGHT, LIMB},
    {ANKLE_RIGHT, FOOT_RIGHT, LIMB},
};

// Where each joint appears in the depth picture at frame n: the body sways
// sideways every four seconds, the right forearm waves once a second.
void jointPixels(uint32_t n, Pixel joints[JOINT_COUNT]) {
  // cx swings up to 20 pixels either side of the centre column: at n = 30, sin(π/2) = 1 puts the
  // body 20 pixels right, and at n = 90 it is 20 pixels left.
  const double cx = DEPTH_WIDTH / 2 + SWAY_PIXELS * std::sin(2 * PI * n / SWAY_PERIOD_FRAMES);
  const double wave = WAVE_RADIANS * std::sin(2 * PI * n / WAVE_PERIOD_FRAMES);
  const Pixel elbowRight{cx + 48, 68};
  // This table needs exactly JOINT_COUNT entries in enum order, since memcpy copies its whole
  // size. The two zero entries, right wrist and hand, are replaced below.
  const Pixel still[] = {
      {cx, 140},      {cx, 110},      {cx, 75},       {cx, 50},
      {cx - 25, 80},  {cx - 35, 110}, {cx - 40, 135}, {cx - 42, 142},
      {cx + 25, 80},  elbowRight,     {0, 0},         {0, 0},
      {cx - 12, 145}, {cx - 14, 180}, {cx - 15, 215}, {cx - 15, 222},
      {cx + 12, 145}, {cx + 14, 180}, {cx + 15, 215}, {cx + 18, 222},
  };
  std::memcpy(joints, still, sizeof(still));
  // The wrist and hand turn about the right elbow by the wave angle, measured from straight up,
  // where smaller rows are higher. At 0.7 rad the wrist sits 28·sin 0.7 ≈ 18 pixels right of the
  // elbow and 28·cos 0.7 ≈ 21 pixels above it.
  joints[WRIST_RIGHT] = {elbowRight.u + 28 * std::sin(wave), elbowRight.v - 28 * std::cos(wave)};
  joints[HAND_RIGHT] = {elbowRight.u + 36 * std::sin(wave), elbowRight.v - 36 * std::cos(wave)};
}

void putDepth(uint8_t* depth, int u, int v, uint16_t value) {
  // Rows are packed at two bytes a pixel; the caller must keep u and v inside the picture.
  std::memcpy(depth + (size_t(v) * DEPTH_WIDTH + u) * 2, &value, 2);
}

void drawCapsule(uint8_t* depth, Pixel a, Pixel b, double radius, uint16_t value) {
  // Only the segment's bounding box, widened by the radius and clipped to the picture, is scanned.
  const int u0 = std::max(0, int(std::floor(std::min(a.u, b.u) - radius)));
  const int u1 = std::min(DEPTH_WIDTH - 1, int(std::ceil(std::max(a.u, b.u) + radius)));
  const int v0 = std::max(0, int(std::floor(std::min(a.v, b.v) - radius)));
  const int v1 = std::min(DEPTH_HEIGHT - 1, int(std::ceil(std::max(a.v, b.v) + radius)));
  const double du = b.u - a.u, dv = b.v - a.v;
  const double length2 = du * du + dv * dv;
  for (int v = v0; v <= v1; ++v) {
    for (int u = u0; u <= u1; ++u) {
      // t is the pixel's projection onto ab as a fraction of its length, and the clamp below
      // rounds the ends. For a = (0,0), b = (10,0) and pixel (5,3), t = 0.5 and the distance² is
      // 9, inside a radius of 6. A zero-length segment gives t = 0, which draws a disc.
      double t = length2 > 0 ? ((u - a.u) * du + (v - a.v) * dv) / length2 : 0;
      t = std::min(1.0, std::max(0.0, t));
      const double eu = u - (a.u + t * du), ev = v - (a.v + t * dv);
      if (eu * eu + ev * ev <= radius * radius) putDepth(depth, u, v, value);
    }
  }
}

class SimulatedSource : public SensorSource {
public:
  explicit SimulatedSource(const SimulationOptions& options) : options_(options) {}
  // Joins the thread before the members its loop uses are destroyed.
  ~SimulatedSource() override { stop(); }

  bool ready() override { return options_.ready; }
  bool givesSkeletons() const override { return true; }

  bool start(uint32_t flags, SensorSink& sink) override {
    return thread_.start([this, flags, &sink] { run(flags, sink); });
  }

  void stop() override { thread_.stop(); }

private:

  void run(uint32_t flags, SensorSink& sink) {
    const auto period = std::chrono::microseconds(1000000 / SIMULATED_FRAMES_PER_SECOND);
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t n = 0;; ++n) {
      // Deadlines count from the start time, so a late frame doesn't delay later ones. A false
      // return means stop was asked for.
      if (!thread_.waitUntil(start + n * period)) return;
      if (options_.stopAfterFrames != 0 && n >= options_.stopAfterFrames) {
        // Past the limit the thread idles until stop instead of returning.
        thread_.waitUntil(std::chrono::steady_clock::time_point::max());
        return;
      }
      // Called once, at that frame; the frame itself is still delivered.
      if (options_.failAfterFrames != 0 && n == options_.failAfterFrames) sink.failFrameRequests();
      deliver(n, flags, sink);
    }
  }

  void deliver(uint32_t n, uint32_t flags, SensorSink& sink) {
    if (flags & SENSOR_USE_COLOR) sink.deliverColor(n, [n](uint8_t* p) { simulatedColorFrame(n, p); });
    if (flags & SENSOR_USE_DEPTH_AND_PLAYER_INDEX) {
      sink.deliverDepth(n, [n](uint8_t* p) { simulatedDepthFrame(n, p); });
    }
    if (flags & SENSOR_USE_SKELETON) {
      simulatedSkeletonFrame(n, skeleton_);
      sink.deliverSkeleton(skeleton_);
    }
  }

  const SimulationOptions options_;
  SourceThread thread_;
  SkeletonFrame skeleton_{};
};

class SimulatedBackend : public SensorBackend {
public:
  explicit SimulatedBackend(const SimulationOptions& options) : options_(options) {}
  int count() override { return 1; }
  std::unique_ptr<SensorSource> open(int index) override {
    if (index != 0) return nullptr;
    return std::make_unique<SimulatedSource>(options_);
  }

private:
  const SimulationOptions options_;
};

}  // namespace

std::unique_ptr<SensorBackend> makeSimulatedBackend(const SimulationOptions& options) {
  return std::make_unique<SimulatedBackend>(options);
}

void simulatedColorFrame(uint32_t n, uint8_t* bgrx) {
  // One word store a pixel instead of four byte stores: the generator ran at
  // a few per cent of the viewer's CPU.
  for (int y = 0; y < COLOR_HEIGHT; ++y) {
    uint8_t* row = bgrx + size_t(y) * COLOR_PITCH;
    // Each channel wraps at 256. At n = 0, pixel x = 1, y = 2 gets blue 1, green 2 and red (1 XOR
    // 2) = 3.
    const uint8_t green = uint8_t(y + 2 * n);
    for (int x = 0; x < COLOR_WIDTH; ++x) {
      const uint32_t pixel = bgrxWord(uint8_t(x + n), green, uint8_t((x ^ y) + 3 * n));
      std::memcpy(row + 4 * size_t(x), &pixel, sizeof pixel);
    }
  }
}

void simulatedDepthFrame(uint32_t n, uint8_t* depth) {
  for (int v = 0; v < DEPTH_HEIGHT; ++v) {
    // A row 80 below the horizon reads 3500 − 80·14 = 2380 mm.
    const int mm = v < SIMULATED_HORIZON_ROW
                       ? SIMULATED_WALL_MM
                       : SIMULATED_WALL_MM - (v - SIMULATED_HORIZON_ROW) * SIMULATED_FLOOR_MM_PER_ROW;
    // Millimetres sit above the low three bits, which hold the player index, 0 for the background.
    for (int u = 0; u < DEPTH_WIDTH; ++u) putDepth(depth, u, v, uint16_t(mm << 3));
  }
  Pixel joints[JOINT_COUNT];
  jointPixels(n, joints);
  // 2000 << 3 | 1 = 16001, which is 2000 mm with player index 1.
  const uint16_t person = uint16_t(SIMULATED_PERSON_MM << 3 | 1);
  for (const Bone& bone : BONES) drawCapsule(depth, joints[bone.from], joints[bone.to], bone.radius, person);
  drawCapsule(depth, joints[HEAD], joints[HEAD], HEAD_RADIUS, person);
}

void simulatedSkeletonFrame(uint32_t n, SkeletonFrame& frame) {
  frame = SkeletonFrame{};
  // int64_t keeps n·1000 from overflowing; n = 30 gives 1000 ms.
  frame.timeStamp = int64_t(n) * 1000 / SIMULATED_FRAMES_PER_SECOND;
  frame.frameNumber = n;
  frame.floorPlane = {0, 1, 0, 1};
  frame.gravity = {0, -1, 0, 0};

  Pixel pixels[JOINT_COUNT];
  jointPixels(n, pixels);
  SkeletonRecord& person = frame.skeletons[0];
  person.trackingState = SKELETON_TRACKED;
  person.trackingId = SIMULATED_PERSON_TRACKING_ID;
  // Back-projects each joint through the focal length at the fixed 2 m depth, with y pointing up
  // from the picture centre. A joint 57 columns right of centre gets x = 57·2/285 = 0.4 m.
  for (int j = 0; j < JOINT_COUNT; ++j) {
    const float scale = PERSON_DISTANCE_M / SIMULATED_FOCAL_PIXELS;
    person.joints[j] = {float(pixels[j].u - DEPTH_WIDTH / 2) * scale, float(DEPTH_HEIGHT / 2 - pixels[j].v) * scale,
                        PERSON_DISTANCE_M, 1};
    person.jointStates[j] = SKELETON_TRACKED;
  }
  person.centre = person.joints[HIP_CENTER];
}

}  // namespace platform
