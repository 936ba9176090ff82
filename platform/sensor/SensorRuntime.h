#pragma once
// The depth-camera runtime as the viewer sees it: count and create sensors,
// open their colour and depth streams, take frames and skeleton frames, shut
// down. Frames are produced on the runtime's own thread, which signals the
// events given to it; the caller polls them and takes frames with zero
// time-outs. Every call returns a status: negative means failure.
//
// The interface is abstract so that a test can put a scripted runtime behind
// it; sensorRuntime() gives the process-wide one.
#include <cstddef>
#include <cstdint>

#include "platform/Event.h"

namespace platform {

using SensorStatus = int32_t;
constexpr SensorStatus SENSOR_OK = 0;
constexpr SensorStatus SENSOR_NOT_READY = 1;  // a sensor status other than ready
constexpr SensorStatus SENSOR_FAILED = -1;
constexpr SensorStatus SENSOR_INVALID_ARGUMENT = -2;
constexpr SensorStatus SENSOR_NO_FRAME = -3;  // nothing new within the time-out
constexpr SensorStatus SENSOR_NOT_OPEN = -4;  // no such sensor, stream or not initialised

constexpr bool sensorSucceeded(SensorStatus s) { return s >= 0; }

// Flags of Sensor::initialize.
constexpr uint32_t SENSOR_USE_DEPTH_AND_PLAYER_INDEX = 0x01;
constexpr uint32_t SENSOR_USE_COLOR = 0x02;
constexpr uint32_t SENSOR_USE_SKELETON = 0x08;

// Image types and resolutions of the two streams the runtime offers.
constexpr int32_t IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX = 0;
constexpr int32_t IMAGE_TYPE_COLOR = 1;
constexpr int32_t IMAGE_RESOLUTION_320x240 = 1;
constexpr int32_t IMAGE_RESOLUTION_640x480 = 2;

constexpr int COLOR_WIDTH = 640;
constexpr int COLOR_HEIGHT = 480;
constexpr int COLOR_PITCH = COLOR_WIDTH * 4;  // blue, green, red, unused
constexpr int DEPTH_WIDTH = 320;
constexpr int DEPTH_HEIGHT = 240;
constexpr int DEPTH_PITCH = DEPTH_WIDTH * 2;  // millimetres << 3 | player index

using StreamHandle = void*;

struct LockedRect {
  int32_t pitch;  // bytes per row; 0 means the frame holds no data
  int32_t size;
  uint8_t* bits;
};

struct SensorRect {
  int32_t left, top, right, bottom;
};

// The pixel buffer of one frame, valid while the frame is held.
class FrameTexture {
public:
  virtual SensorStatus lockRect(uint32_t level, LockedRect* locked, SensorRect* rect, uint32_t flags) = 0;
  virtual SensorStatus unlockRect(uint32_t level) = 0;

protected:
  ~FrameTexture() = default;
};

struct ImageFrame {
  int64_t timeStamp;  // milliseconds since the stream was opened
  uint32_t frameNumber;
  int32_t imageType;
  int32_t resolution;
  FrameTexture* texture;
  uint32_t frameFlags;
};
// The texture pointer follows the 20 bytes of time, number, type and resolution.
static_assert(offsetof(ImageFrame, texture) == (sizeof(void*) == 4 ? 20 : 24), "image frame layout");

struct JointPosition {
  float x, y, z, w;  // metres, in the sensor's frame
};

constexpr int SKELETON_COUNT = 6;
constexpr int JOINT_COUNT = 20;
constexpr int32_t SKELETON_NOT_TRACKED = 0;
constexpr int32_t SKELETON_POSITION_ONLY = 1;
constexpr int32_t SKELETON_TRACKED = 2;

struct SkeletonRecord {
  int32_t trackingState;
  uint32_t trackingId;
  uint32_t enrollmentIndex;
  uint32_t userIndex;
  JointPosition centre;
  JointPosition joints[JOINT_COUNT];
  int32_t jointStates[JOINT_COUNT];
  uint32_t qualityFlags;
};
static_assert(sizeof(SkeletonRecord) == 436, "skeleton record layout");
static_assert(offsetof(SkeletonRecord, trackingState) == 0, "skeleton record layout");
static_assert(offsetof(SkeletonRecord, joints) == 32, "skeleton record layout");

struct SkeletonFrame {
  int64_t timeStamp;
  uint32_t frameNumber;
  uint32_t flags;
  JointPosition floorPlane;
  JointPosition gravity;
  SkeletonRecord skeletons[SKELETON_COUNT];
};
static_assert(offsetof(SkeletonFrame, skeletons) == 48, "skeleton frame layout");
static_assert(sizeof(SkeletonFrame) == 48 + SKELETON_COUNT * 436, "skeleton frame layout");

struct SmoothParameters {
  float smoothing, correction, prediction, jitterRadius, maxDeviationRadius;
};

class Sensor {
public:
  // Drops one reference; the sensor stops and goes away with the last.
  virtual uint32_t release() = 0;
  // SENSOR_OK when the sensor is ready to be initialised.
  virtual SensorStatus status() = 0;
  virtual SensorStatus initialize(uint32_t flags) = 0;
  virtual SensorStatus enableSkeletonTracking(EventHandle nextFrame, uint32_t flags) = 0;
  virtual SensorStatus openImageStream(int32_t imageType, int32_t resolution, uint32_t frameFlags,
                                       uint32_t frameLimit, EventHandle nextFrame, StreamHandle* stream) = 0;

protected:
  ~Sensor() = default;
};

class SensorRuntime {
public:
  virtual ~SensorRuntime() = default;
  virtual SensorStatus sensorCount(int* count) = 0;
  virtual SensorStatus createSensor(int index, Sensor** sensor) = 0;
  // As Sensor::openImageStream, on the runtime's default sensor: the first
  // initialised sensor that has not been released.
  virtual SensorStatus openImageStream(int32_t imageType, int32_t resolution, uint32_t frameFlags,
                                       uint32_t frameLimit, EventHandle nextFrame, StreamHandle* stream) = 0;
  virtual SensorStatus nextFrame(StreamHandle stream, uint32_t timeoutMs, const ImageFrame** frame) = 0;
  virtual SensorStatus releaseFrame(StreamHandle stream, const ImageFrame* frame) = 0;
  // Of the default sensor.
  virtual SensorStatus nextSkeletonFrame(uint32_t timeoutMs, SkeletonFrame* frame) = 0;
  // Null parameters mean the runtime's defaults.
  virtual SensorStatus smoothSkeletonFrame(SkeletonFrame* frame, const SmoothParameters* parameters) = 0;
  // Stops every sensor; all sensor and stream handles become invalid.
  virtual void shutdown() = 0;
  // Where the runtime finds the players itself, it learns the empty room
  // again from the next depth frames; elsewhere nothing happens.
  virtual void relearnBackground() {}
};

// The process-wide runtime, built on first use from the settings given to
// setSensorSettings or else from the environment (SensorSettings.h).
SensorRuntime& sensorRuntime();

}  // namespace platform
