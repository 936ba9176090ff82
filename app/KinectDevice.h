#pragma once
// Connects the viewer to the first ready depth camera: opens its colour,
// depth-with-player-index and skeleton streams, and each frame copies a new
// colour picture and a player-coloured depth picture into images and moves
// the 20 joint models. The reads never block; a signalled stream that yields
// no frame prints "video error!" or "error" on standard output. initialize
// shows its failures as alert dialogs.
#include <cstdint>
#include <vector>

#include "platform/Event.h"
#include "platform/sensor/SensorRuntime.h"

class FrameRecorder;
class vemo_Image;
class vemo_MatrixAdmin;

class KinectDevice {
public:
  static constexpr int JOINT_COUNT = platform::JOINT_COUNT;
  // Receives the alert texts; the default shows FLTK's modal alert.
  using AlertFunction = void (*)(const char* text);

  explicit KinectDevice(platform::SensorRuntime& runtime = platform::sensorRuntime(),
                        AlertFunction alert = showAlert);
  // Shuts the runtime down; the sensor and the events are left to process exit.
  virtual ~KinectDevice();
  KinectDevice(const KinectDevice&) = delete;
  KinectDevice& operator=(const KinectDevice&) = delete;

  bool initialize();
  // Into a 640 x 480 image; an image of another size receives nothing.
  void readColorFrame(vemo_Image& image);
  // Into a 320 x 240 image; an image of another size receives nothing.
  void readDepthFrame(vemo_Image& image);
  // Places each joint model at 20 times its joint's position in metres.
  void readSkeletonFrame(vemo_MatrixAdmin* const joints[JOINT_COUNT]);

  // Each frame read is also given to the recorder (null: none).
  void setRecorder(FrameRecorder* recorder) { recorder_ = recorder; }

  // The last depth frame read, players included, rows top first; frames
  // counted from 0, so a reader sees when a new one came.
  const uint16_t* getDepthValues() const { return depthValues_.data(); }
  uint32_t getDepthFrames() const { return depthFrames_; }
  uint32_t getColorFrames() const { return colorFrames_; }
  // Where the runtime finds the players, it learns the empty room again.
  void relearnBackground() { runtime_.relearnBackground(); }

  platform::EventHandle getSkeletonEvent() const { return skeletonEvent_; }
  platform::EventHandle getColorEvent() const { return colorEvent_; }
  platform::EventHandle getDepthEvent() const { return depthEvent_; }
  platform::Sensor* getSensor() const { return sensor_; }

  // The colour of one depth pixel (millimetres << 3 | player index): brighter
  // when nearer, tinted by player; alpha 255.
  static void depthToColor(uint16_t value, uint8_t rgba[4]);
  // The same colours as 32-bit words, one per 16-bit depth value.
  static const uint32_t* depthColorTable();
  static void showAlert(const char* text);

private:
  bool fail(platform::Sensor* chosen, const char* text);
  platform::Sensor* chooseReadySensor(int count);

  platform::SensorRuntime& runtime_;
  AlertFunction alert_;
  platform::Sensor* sensor_ = nullptr;
  platform::EventHandle skeletonEvent_ = nullptr;
  platform::EventHandle colorEvent_ = nullptr;
  platform::EventHandle depthEvent_ = nullptr;
  platform::StreamHandle colorStream_ = nullptr;
  platform::StreamHandle depthStream_ = nullptr;
  FrameRecorder* recorder_ = nullptr;
  std::vector<uint16_t> depthValues_;
  uint32_t depthFrames_ = 0;
  uint32_t colorFrames_ = 0;
};
