#include "app/KinectDevice.h"

#include <FL/fl_ask.H>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/FrameRecorder.h"
#include "engine/image/Image.h"
#include "engine/scene/MatrixAdmin.h"

using namespace platform;

namespace {

constexpr uint32_t INIT_FLAGS = SENSOR_USE_DEPTH_AND_PLAYER_INDEX | SENSOR_USE_COLOR | SENSOR_USE_SKELETON;
constexpr uint32_t FRAME_LIMIT = 2;
constexpr double METRES_TO_UNITS = 20.0;  // one scene unit is 5 cm
constexpr int COLOR_BUFFER_WIDTH = 1024;
constexpr int DEPTH_BUFFER_WIDTH = 512;

bool hasLayout(const vemo_Image& image, int w, int h, int bufferWidth) {
  const vemo_Dimension* buffer = image.getBufferSize();
  return image.getBufPointer() != nullptr && image.getWidth() == w && image.getHeight() == h &&
         buffer->w == bufferWidth && buffer->h >= h;
}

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
void copyColor(const uint8_t* __restrict bits, uint8_t* __restrict buffer) {
  for (int r = 0; r < COLOR_HEIGHT; ++r) {
    const uint8_t* __restrict src = bits + size_t(r) * COLOR_PITCH;
    uint8_t* __restrict dst = buffer + size_t(COLOR_HEIGHT - 1 - r) * COLOR_BUFFER_WIDTH * 4;
    for (int c = 0; c < COLOR_WIDTH; ++c) {
      uint32_t bgrx;
      std::memcpy(&bgrx, src + c * 4, 4);
      const uint32_t rgba = ((bgrx >> 16) & 0xFFu) | (bgrx & 0xFF00u) | ((bgrx & 0xFFu) << 16) | 0xFF000000u;
      std::memcpy(dst + c * 4, &rgba, 4);
    }
  }
}

// The brightness byte of a depth in millimetres: near is bright, and the
// byte wraps at 4095 mm and beyond.
uint8_t brightness(unsigned depth) { return uint8_t(255 - depth * 256 / 4095); }

void colorOf(uint8_t i, unsigned player, uint8_t rgba[4]) {
  uint8_t r, g, b;
  switch (player) {
    case 0: r = g = b = uint8_t(i >> 1); break;
    case 1: r = i; g = 0; b = 0; break;
    case 2: r = 0; g = i; b = 0; break;
    case 3: r = uint8_t(i >> 2); g = i; b = i; break;
    case 4: r = i; g = i; b = uint8_t(i >> 2); break;
    case 5: r = i; g = uint8_t(i >> 2); b = i; break;
    case 6: r = uint8_t(i >> 1); g = uint8_t(i >> 1); b = i; break;
    default: r = g = b = uint8_t(255 - (i >> 1)); break;
  }
  rgba[0] = r;
  rgba[1] = g;
  rgba[2] = b;
  rgba[3] = 255;
}

// The depth copy's per-pixel work as one lookup: the colour word of every
// 16-bit depth pixel (256 KB, built on first use).
struct DepthColors {
  DepthColors() : word(65536) {
    for (unsigned value = 0; value < 65536; ++value) {
      uint8_t rgba[4];
      colorOf(brightness(value >> 3), value & 7u, rgba);
      std::memcpy(&word[value], rgba, 4);
    }
  }
  std::vector<uint32_t> word;
};

const uint32_t* depthColors() {
  static const DepthColors colors;
  return colors.word.data();
}

void copyDepth(const uint16_t* __restrict values, uint8_t* __restrict buffer) {
  const uint32_t* __restrict colors = depthColors();
  for (int r = 0; r < DEPTH_HEIGHT; ++r) {
    const uint16_t* __restrict src = values + size_t(r) * DEPTH_WIDTH;
    uint8_t* __restrict dst = buffer + size_t(DEPTH_HEIGHT - 1 - r) * DEPTH_BUFFER_WIDTH * 4;
    for (int c = 0; c < DEPTH_WIDTH; ++c) std::memcpy(dst + c * 4, &colors[src[c]], 4);
  }
}

bool anyPlayer(const uint16_t* values) {
  uint16_t players = 0;
  for (int i = 0; i < DEPTH_WIDTH * DEPTH_HEIGHT; ++i) players |= values[i];
  return (players & 7u) != 0;
}

}  // namespace

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are moved as little-endian words");

static_assert(DEPTH_PITCH == DEPTH_WIDTH * 2, "depth rows are packed");

KinectDevice::KinectDevice(SensorRuntime& runtime, AlertFunction alert)
    : runtime_(runtime), alert_(alert), depthValues_(size_t(DEPTH_WIDTH) * DEPTH_HEIGHT) {}

KinectDevice::~KinectDevice() { runtime_.shutdown(); }

void KinectDevice::showAlert(const char* text) { fl_alert("%s", text); }

Sensor* KinectDevice::chooseReadySensor(int count) {
  for (int i = 0; i < count; ++i) {
    Sensor* candidate = nullptr;
    if (runtime_.createSensor(i, &candidate) < 0 || candidate == nullptr) continue;
    if (candidate->status() == SENSOR_OK) return candidate;
    candidate->release();
  }
  return nullptr;
}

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
  if (waitForEvent(colorEvent_, 0) != WAIT_SIGNALLED) return;
  const ImageFrame* frame = nullptr;
  if (runtime_.nextFrame(colorStream_, 0, &frame) < 0 || frame == nullptr) {
    printLine("video error!");
    return;
  }
  LockedRect locked{};
  frame->texture->lockRect(0, &locked, nullptr, 0);
  if (holds(locked, COLOR_PITCH * COLOR_HEIGHT) && hasLayout(image, COLOR_WIDTH, COLOR_HEIGHT, COLOR_BUFFER_WIDTH)) {
    copyColor(locked.bits, image.getBufPointer());
    ++colorFrames_;
  }
  if (recorder_ != nullptr && holds(locked, COLOR_PITCH * COLOR_HEIGHT)) recorder_->addColor(locked.bits);
  frame->texture->unlockRect(0);
  runtime_.releaseFrame(colorStream_, frame);
  image.markChanged();
}

void KinectDevice::readDepthFrame(vemo_Image& image) {
  if (waitForEvent(depthEvent_, 0) != WAIT_SIGNALLED) return;
  const ImageFrame* frame = nullptr;
  if (runtime_.nextFrame(depthStream_, 0, &frame) < 0 || frame == nullptr) {
    printLine("error");
    return;
  }
  LockedRect locked{};
  frame->texture->lockRect(0, &locked, nullptr, 0);
  if (holds(locked, DEPTH_PITCH * DEPTH_HEIGHT)) {
    std::memcpy(depthValues_.data(), locked.bits, size_t(DEPTH_PITCH) * DEPTH_HEIGHT);
    sensorGivesPlayers_ = sensorGivesPlayers_ || anyPlayer(depthValues_.data());
    if (!sensorGivesPlayers_) segmenter_.segment(depthValues_.data());
    ++depthFrames_;
    if (hasLayout(image, DEPTH_WIDTH, DEPTH_HEIGHT, DEPTH_BUFFER_WIDTH)) copyDepth(depthValues_.data(), image.getBufPointer());
  }
  if (recorder_ != nullptr && holds(locked, DEPTH_PITCH * DEPTH_HEIGHT)) recorder_->addDepth(locked.bits);
  frame->texture->unlockRect(0);
  runtime_.releaseFrame(depthStream_, frame);
  image.markChanged();
}

void KinectDevice::readSkeletonFrame(vemo_MatrixAdmin* const joints[JOINT_COUNT]) {
  SkeletonFrame frame;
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
      joints[j]->glPlaceAt(METRES_TO_UNITS * p.x, METRES_TO_UNITS * p.y, METRES_TO_UNITS * p.z);
    }
  }
}

void KinectDevice::depthToColor(uint16_t value, uint8_t rgba[4]) { colorOf(brightness(value >> 3), value & 7u, rgba); }

const uint32_t* KinectDevice::depthColorTable() { return depthColors(); }
