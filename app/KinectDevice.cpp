/*
 * Wraps the sensor runtime for the viewer: initialize creates sensors in index order, keeps the
 * first reporting SENSOR_OK and opens skeleton tracking, a colour and a depth stream, each
 * signalling its own event. Each frame the read methods poll those events without waiting;
 * readPicture holds the shared steps while a lambda per stream copies through PixelCopy into image
 * buffers stored bottom row first, and the raw pixels also go to an attached recorder. Depth
 * values are kept for other readers.
 */
#include "app/KinectDevice.h"

#include <FL/fl_ask.H>

#include <cstdio>
#include <cstring>

#include "app/FrameRecorder.h"
#include "app/PixelCopy.h"
#include "engine/image/Image.h"
#include "engine/scene/MatrixAdmin.h"

using namespace platform;

namespace {

constexpr uint32_t INIT_FLAGS = SENSOR_USE_DEPTH_AND_PLAYER_INDEX | SENSOR_USE_COLOR | SENSOR_USE_SKELETON;
constexpr uint32_t FRAME_LIMIT = 2;
constexpr double METRES_TO_UNITS = 20.0;  // one scene unit is 5 cm
// Row lengths in pixels of the target images' buffers; hasLayout insists on them because the
// copies use them as the destination pitch, e.g. 1024 x 4 = 4096 bytes a colour row.
constexpr int COLOR_BUFFER_WIDTH = 1024;
constexpr int DEPTH_BUFFER_WIDTH = 512;

// Only an image of exactly the picture's size, with a buffer of exactly this row length and at
// least its height, may be written.
bool hasLayout(const vemo_Image& image, int w, int h, int bufferWidth) {
  const vemo_Dimension* buffer = image.getBufferSize();
  return image.getBufPointer() != nullptr && image.getWidth() == w && image.getHeight() == h &&
         buffer->w == bufferWidth && buffer->h >= h;
}

// A zero pitch, a null pointer or fewer bytes than a whole frame means the lock gave no usable
// frame.
bool holds(const LockedRect& locked, int bytes) {
  return locked.pitch != 0 && locked.bits != nullptr && locked.size >= bytes;
}

void printLine(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Blue-green-red-unused camera rows, top first, into red-green-blue-opaque
// image rows, bottom first.
void copyColor(const uint8_t* bits, uint8_t* buffer) {
  copyColorRows(bits, COLOR_PITCH, buffer, size_t(COLOR_BUFFER_WIDTH) * 4, COLOR_WIDTH, COLOR_HEIGHT);
}

// Rows become colours through the depth colour table and, like colour, are stored bottom row
// first.
void copyDepth(const uint8_t* bits, uint8_t* buffer) {
  copyDepthRows(bits, DEPTH_PITCH, buffer, size_t(DEPTH_BUFFER_WIDTH) * 4, DEPTH_WIDTH, DEPTH_HEIGHT);
}

// What a colour read and a depth read differ in.
struct PictureStream {
  const char* missingFrameLine;  // printed when a signalled stream yields no frame
  int width, height, bufferWidth, frameBytes;
  void (FrameRecorder::*record)(const uint8_t* bits);
};

constexpr PictureStream COLOR_PICTURE{"video error!", COLOR_WIDTH, COLOR_HEIGHT, COLOR_BUFFER_WIDTH,
                                      COLOR_PITCH * COLOR_HEIGHT, &FrameRecorder::addColor};
constexpr PictureStream DEPTH_PICTURE{"error", DEPTH_WIDTH, DEPTH_HEIGHT, DEPTH_BUFFER_WIDTH,
                                      DEPTH_PITCH * DEPTH_HEIGHT, &FrameRecorder::addDepth};

// When the stream's event is signalled: takes its next frame, hands a whole
// frame's locked pixels to take(bits, buffer) with the image's buffer (null
// when the image has not the stream's layout), gives the raw pixels to the
// recorder, if any, and gives the frame back.
template <typename Take>
void readPicture(SensorRuntime& runtime, EventHandle event, StreamHandle stream, const PictureStream& picture,
                 vemo_Image& image, FrameRecorder* recorder, Take take) {
  // A zero timeout only polls, so a frame not yet ready costs nothing and the read returns at
  // once.
  if (waitForEvent(event, 0) != WAIT_SIGNALLED) return;
  const ImageFrame* frame = nullptr;
  if (runtime.nextFrame(stream, 0, &frame) < 0 || frame == nullptr) {
    printLine(picture.missingFrameLine);
    return;
  }
  LockedRect locked{};
  frame->texture->lockRect(0, &locked, nullptr, 0);
  // A short frame is neither copied nor recorded, but is still unlocked and given back.
  if (holds(locked, picture.frameBytes)) {
    const bool fits = hasLayout(image, picture.width, picture.height, picture.bufferWidth);
    take(locked.bits, fits ? image.getBufPointer() : nullptr);
    // The recorder gets the frame even when the image has another layout.
    if (recorder != nullptr) (recorder->*picture.record)(locked.bits);
  }
  frame->texture->unlockRect(0);
  runtime.releaseFrame(stream, frame);
  image.markChanged();
}

}  // namespace

// The depth copy moves pitch x height bytes into width x height 16-bit values; these agree only
// with packed rows.
static_assert(DEPTH_PITCH == DEPTH_WIDTH * 2, "depth rows are packed");

KinectDevice::KinectDevice(SensorRuntime& runtime, AlertFunction alert)
    : runtime_(runtime), alert_(alert), depthValues_(size_t(DEPTH_WIDTH) * DEPTH_HEIGHT) {}

// Once the runtime is shut down nothing signals the events any more; they
// are the device's to close (process exit would not free them here).
KinectDevice::~KinectDevice() {
  runtime_.shutdown();
  for (platform::EventHandle event : {skeletonEvent_, colorEvent_, depthEvent_}) platform::closeEvent(event);
}

void KinectDevice::showAlert(const char* text) { fl_alert("%s", text); }

// Sensors that cannot be created are skipped and those not ready are released, so only the
// returned one stays open.
Sensor* KinectDevice::chooseReadySensor(int count) {
  for (int i = 0; i < count; ++i) {
    Sensor* candidate = nullptr;
    if (runtime_.createSensor(i, &candidate) < 0 || candidate == nullptr) continue;
    if (candidate->status() == SENSOR_OK) return candidate;
    candidate->release();
  }
  return nullptr;
}

// Alerts, releases the half set-up sensor and returns false so callers can return it directly.
bool KinectDevice::fail(Sensor* chosen, const char* text) {
  alert_(text);
  chosen->release();
  return false;
}

bool KinectDevice::initialize() {
  int count = 0;
  if (runtime_.sensorCount(&count) < 0) return false;
  Sensor* chosen = chooseReadySensor(count);
  if (chosen == nullptr) {
    alert_("No ready Kinect found!");
    return false;
  }
  if (chosen->initialize(INIT_FLAGS) < 0) return fail(chosen, "No ready Kinect found!");

  // Each event sits in its member before its stream opens, so after a later failure the destructor
  // still closes it.
  skeletonEvent_ = createEvent(true, false);
  if (chosen->enableSkeletonTracking(skeletonEvent_, 0) < 0) return fail(chosen, "failed1");

  colorEvent_ = createEvent(true, false);
  if (chosen->openImageStream(IMAGE_TYPE_COLOR, IMAGE_RESOLUTION_640x480, 0, FRAME_LIMIT, colorEvent_,
                              &colorStream_) < 0) {
    return fail(chosen, "failed2");
  }

  depthEvent_ = createEvent(true, false);
  if (runtime_.openImageStream(IMAGE_TYPE_DEPTH_AND_PLAYER_INDEX, IMAGE_RESOLUTION_320x240, 0, FRAME_LIMIT,
                               depthEvent_, &depthStream_) < 0) {
    return fail(chosen, "failed3");
  }
  sensor_ = chosen;
  return true;
}

void KinectDevice::readColorFrame(vemo_Image& image) {
  readPicture(runtime_, colorEvent_, colorStream_, COLOR_PICTURE, image, recorder_,
              [this](const uint8_t* bits, uint8_t* buffer) {
                // Colour frames are counted only when copied into the image.
                if (buffer == nullptr) return;
                copyColor(bits, buffer);
                ++colorFrames_;
              });
}

void KinectDevice::readDepthFrame(vemo_Image& image) {
  readPicture(runtime_, depthEvent_, depthStream_, DEPTH_PICTURE, image, recorder_,
              [this](const uint8_t* bits, uint8_t* buffer) {
                uint16_t* values = depthValues_.data();
                // Depth values are kept and counted even when the image has another layout, so
                // getDepthValues stays current.
                std::memcpy(values, bits, size_t(DEPTH_PITCH) * DEPTH_HEIGHT);
                ++depthFrames_;
                if (buffer != nullptr) copyDepth(reinterpret_cast<const uint8_t*>(values), buffer);
              });
}

void KinectDevice::readSkeletonFrame(vemo_MatrixAdmin* const joints[JOINT_COUNT]) {
  SkeletonFrame frame;
  // Timeout 0 polls; with no new skeleton frame the joints stay where they are.
  if (runtime_.nextSkeletonFrame(0, &frame) < 0) return;
  runtime_.smoothSkeletonFrame(&frame, nullptr);
  // Placing every tracked record in turn would leave the last one's joints.
  const SkeletonRecord* last = nullptr;
  for (const SkeletonRecord& record : frame.skeletons) {
    if (record.trackingState == SKELETON_TRACKED) last = &record;
  }
  if (last == nullptr) return;
  for (int j = 0; j < JOINT_COUNT; ++j) {
    const JointPosition& p = last->joints[j];
    if (joints[j] != nullptr) {
      // Metres to scene units: a joint at x = 0.5 m goes to 10.
      joints[j]->glPlaceAt(METRES_TO_UNITS * p.x, METRES_TO_UNITS * p.y, METRES_TO_UNITS * p.z);
    }
  }
}

void KinectDevice::depthToColor(uint16_t value, uint8_t rgba[4]) { depthPixelColor(value, rgba); }

const uint32_t* KinectDevice::depthColorTable() { return depthColorWords(); }
