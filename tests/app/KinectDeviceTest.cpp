/*
 * Drives KinectDevice against a scripted sensor runtime that hands out canned frames and records
 * every call. The runtime creates ScriptedSensors, which open the colour stream, while the runtime
 * itself opens the depth stream; both streams point into the runtime's ScriptedStream members, so
 * tests set frames there and read back what was taken, released and unlocked. Tests cover which
 * sensor is opened and how each failure is alerted, the colour copy, the depth colouring by
 * player, frames that are missing, unsignalled or too small, and which skeleton places the joints.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/KinectDevice.h"
#include "engine/image/Image.h"
#include "engine/scene/MatrixAdmin.h"

using namespace platform;

namespace {

// Every alert the device raised, cleared before each test.
std::vector<std::string> alerts;
void recordAlert(const char* text) { alerts.push_back(text); }

// A texture whose lock hands out its own pixels and pitch and counts locks and unlocks; it expects
// level 0, no rectangle and no flags.
struct ScriptedTexture final : FrameTexture {
  SensorStatus lockRect(uint32_t level, LockedRect* locked, SensorRect* rect, uint32_t flags) override {
    ++locks;
    EXPECT_EQ(level, 0u);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(flags, 0u);
    locked->pitch = pitch;
    locked->size = int32_t(pixels.size());
    locked->bits = pixels.data();
    return SENSOR_OK;
  }
  SensorStatus unlockRect(uint32_t) override {
    ++unlocks;
    return SENSOR_OK;
  }
  std::vector<uint8_t> pixels;
  int32_t pitch = 0;
  int locks = 0, unlocks = 0;
};

// One stream: a frame to hand out when there is one, and what became of it.
struct ScriptedStream {
  // Given out by nextFrame with texture pointing at this stream's texture.
  ImageFrame frame{};
  ScriptedTexture texture;
  // When false, nextFrame reports no frame, as for a signalled event with nothing behind it.
  bool hasFrame = true;
  int taken = 0, released = 0;
  // Filled in when the stream is opened; -1 and nullptr mean it never was.
  int32_t imageType = -1, resolution = -1;
  uint32_t frameLimit = 0;
  EventHandle event = nullptr;
};

// Counts releases and returns the scripted result of each call; openImageStream records the colour
// stream's settings into the runtime's colour stream.
struct ScriptedSensor final : Sensor {
  uint32_t release() override {
    ++releases;
    return 0;
  }
  SensorStatus status() override { return statusResult; }
  SensorStatus initialize(uint32_t flags) override {
    initFlags = flags;
    return initResult;
  }
  SensorStatus enableSkeletonTracking(EventHandle event, uint32_t flags) override {
    skeletonEvent = event;
    trackingFlags = flags;
    return trackingResult;
  }
  SensorStatus openImageStream(int32_t type, int32_t resolution, uint32_t, uint32_t limit, EventHandle event,
                               StreamHandle* stream) override {
    color->imageType = type;
    color->resolution = resolution;
    color->frameLimit = limit;
    color->event = event;
    *stream = color;
    return colorResult;
  }

  ScriptedStream* color = nullptr;
  SensorStatus statusResult = SENSOR_OK, initResult = SENSOR_OK, trackingResult = SENSOR_OK, colorResult = SENSOR_OK;
  // trackingFlags starts at 99 so that a device passing 0 is seen.
  uint32_t initFlags = 0, trackingFlags = 99;
  EventHandle skeletonEvent = nullptr;
  int releases = 0;
};

class ScriptedRuntime final : public SensorRuntime {
public:
  // Every sensor opens the same colour stream, whichever index the device ends up using.
  ScriptedRuntime() {
    for (ScriptedSensor& s : sensors) s.color = &color;
  }

  SensorStatus sensorCount(int* count) override {
    *count = sensorsAttached;
    return countResult;
  }
  SensorStatus createSensor(int index, Sensor** sensor) override {
    // Indices at or past sensorsAttached, and those marked in createFails, cannot be created.
    if (index >= sensorsAttached || createFails[index]) return SENSOR_FAILED;
    *sensor = &sensors[index];
    return SENSOR_OK;
  }
  SensorStatus openImageStream(int32_t type, int32_t resolution, uint32_t, uint32_t limit, EventHandle event,
                               StreamHandle* stream) override {
    depth.imageType = type;
    depth.resolution = resolution;
    depth.frameLimit = limit;
    depth.event = event;
    *stream = &depth;
    return depthResult;
  }
  // The device must poll without waiting, hence a timeout of 0; each frame taken is counted.
  SensorStatus nextFrame(StreamHandle stream, uint32_t timeoutMs, const ImageFrame** frame) override {
    EXPECT_EQ(timeoutMs, 0u);
    auto* s = static_cast<ScriptedStream*>(stream);
    if (!s->hasFrame) return SENSOR_NO_FRAME;
    ++s->taken;
    s->frame.texture = &s->texture;
    *frame = &s->frame;
    return SENSOR_OK;
  }
  // Only the frame this stream handed out may be released.
  SensorStatus releaseFrame(StreamHandle stream, const ImageFrame* frame) override {
    auto* s = static_cast<ScriptedStream*>(stream);
    EXPECT_EQ(frame, &s->frame);
    ++s->released;
    return SENSOR_OK;
  }
  SensorStatus nextSkeletonFrame(uint32_t timeoutMs, SkeletonFrame* frame) override {
    EXPECT_EQ(timeoutMs, 0u);
    if (!hasSkeleton) return SENSOR_NO_FRAME;
    *frame = skeleton;
    return SENSOR_OK;
  }
  // Returns a failure that the device does not look at; only the count matters.
  SensorStatus smoothSkeletonFrame(SkeletonFrame* frame, const SmoothParameters* parameters) override {
    EXPECT_NE(frame, nullptr);
    EXPECT_EQ(parameters, nullptr);
    ++smoothings;
    return SENSOR_FAILED;  // the device does not look at it
  }
  void shutdown() override { ++shutdowns; }

  // Sensors attached, as sensorCount reports; up to three exist.
  int sensorsAttached = 1;
  SensorStatus countResult = SENSOR_OK, depthResult = SENSOR_OK;
  bool createFails[3] = {false, false, false};
  ScriptedSensor sensors[3];
  ScriptedStream color, depth;
  bool hasSkeleton = true;
  SkeletonFrame skeleton{};
  int smoothings = 0, shutdowns = 0;
};

class KinectDeviceTest : public ::testing::Test {
protected:
  void SetUp() override { alerts.clear(); }

  // An opened device whose streams hold one frame each, events signalled.
  void open(KinectDevice& device) {
    // Opening must succeed without an alert; the three events are then signalled so the next reads
    // find frames.
    ASSERT_TRUE(device.initialize());
    ASSERT_TRUE(alerts.empty());
    setEvent(runtime.color.event);
    setEvent(runtime.depth.event);
    setEvent(runtime.sensors[0].skeletonEvent);
  }

  // Fills a 640 × 480 colour frame of 4 bytes per pixel (2560 bytes a row) with a pattern that
  // differs per pixel; pitch is only what the lock reports, independent of the layout.
  void giveColorFrame(int32_t pitch) {
    runtime.color.texture.pitch = pitch;
    runtime.color.texture.pixels.resize(2560 * 480);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        uint8_t* p = &runtime.color.texture.pixels[y * 2560 + x * 4];
        p[0] = uint8_t(x * 7 + y);  // blue
        p[1] = uint8_t(y * 3);      // green
        p[2] = uint8_t(x ^ y);      // red
        p[3] = 17;                  // ignored
      }
    }
  }

  // Fills a 320 × 240 depth frame of 2 bytes per pixel: millimetres 0 to 8191 in the upper 13
  // bits, a player number 0 to 7 in the lower 3.
  void giveDepthFrame(int32_t pitch) {
    runtime.depth.texture.pitch = pitch;
    runtime.depth.texture.pixels.resize(640 * 240);
    for (int y = 0; y < 240; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint16_t value = uint16_t((((x * 31 + y * 17) % 8192) << 3) | ((x + y) & 7));
        std::memcpy(&runtime.depth.texture.pixels[(y * 320 + x) * 2], &value, 2);
      }
    }
  }

  ScriptedRuntime runtime;
};

// Copies the whole buffer, including its rounding beyond the picture, so any write at all is seen.
std::vector<uint8_t> pixelsOf(vemo_Image& image) {
  const vemo_Dimension* size = image.getBufferSize();
  return std::vector<uint8_t>(image.getBufPointer(), image.getBufPointer() + size->w * size->h * 4);
}

}  // namespace

// The expected values show the rule: player 0 is grey at I/2, 1 red at I, 2 green at I, 3 is (I/4,
// I, I), 4 (I, I, I/4), 5 (I, I/4, I), 6 (I/2, I/2, I) and 7 grey at 255 − I/2; for example 1000
// mm gives I = 193, so player 7 gives 255 − 96 = 159.
TEST(DepthToColor, BrightnessByDepthTintByPlayer) {
  struct Case {
    unsigned depth, player;
    uint8_t r, g, b;
  };
  // I = (255 - depth * 256 / 4095) mod 256: 0 mm gives 255, 1000 gives 193,
  // 4000 gives 5, 4095 wraps to 255, 8000 to 11, 8191 to 255 again.
  const Case cases[] = {
      {0, 0, 127, 127, 127},    {1000, 0, 96, 96, 96},     {1000, 1, 193, 0, 0},    {1000, 2, 0, 193, 0},
      {1000, 3, 48, 193, 193},  {1000, 4, 193, 193, 48},   {1000, 5, 193, 48, 193}, {1000, 6, 96, 96, 193},
      {1000, 7, 159, 159, 159}, {0, 7, 128, 128, 128},     {4000, 1, 5, 0, 0},      {4000, 0, 2, 2, 2},
      {4095, 1, 255, 0, 0},     {4095, 3, 63, 255, 255},   {8000, 2, 0, 11, 0},     {8000, 7, 250, 250, 250},
      {8191, 4, 255, 255, 63},       {0, 6, 127, 127, 255},
  };
  for (const Case& c : cases) {
    // Starts from values none of the outputs uses, so each channel must be written, alpha
    // included.
    uint8_t rgba[4] = {1, 2, 3, 4};
    // Depth sits above the three player bits.
    KinectDevice::depthToColor(uint16_t(c.depth << 3 | c.player), rgba);
    EXPECT_EQ(rgba[0], c.r) << c.depth << " mm, player " << c.player;
    EXPECT_EQ(rgba[1], c.g) << c.depth << " mm, player " << c.player;
    EXPECT_EQ(rgba[2], c.b) << c.depth << " mm, player " << c.player;
    EXPECT_EQ(rgba[3], 255);
  }
}

// Sensor 0 cannot be created and sensor 1 is not ready, so sensor 2 must be opened.
TEST_F(KinectDeviceTest, OpensTheFirstReadySensorWithItsStreams) {
  runtime.sensorsAttached = 3;
  runtime.createFails[0] = true;
  runtime.sensors[1].statusResult = SENSOR_NOT_READY;
  KinectDevice device(runtime, recordAlert);
  ASSERT_TRUE(device.initialize());
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(device.getSensor(), &runtime.sensors[2]);
  // The not-ready sensor is released; the one kept is not.
  EXPECT_EQ(runtime.sensors[1].releases, 1);
  EXPECT_EQ(runtime.sensors[2].releases, 0);
  EXPECT_EQ(runtime.sensors[2].initFlags, 0x0Bu);
  EXPECT_EQ(runtime.sensors[2].trackingFlags, 0u);
  // Colour goes through the sensor's stream and depth through the runtime's, each with its own
  // type, resolution and a limit of 2 frames.
  EXPECT_EQ(runtime.color.imageType, 1);
  EXPECT_EQ(runtime.color.resolution, 2);
  EXPECT_EQ(runtime.color.frameLimit, 2u);
  EXPECT_EQ(runtime.depth.imageType, 0);
  EXPECT_EQ(runtime.depth.resolution, 1);
  EXPECT_EQ(runtime.depth.frameLimit, 2u);
  // Three distinct manual-reset events, none signalled yet.
  const EventHandle events[] = {runtime.sensors[2].skeletonEvent, runtime.color.event, runtime.depth.event};
  EXPECT_EQ(device.getSkeletonEvent(), events[0]);
  for (EventHandle e : events) {
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(waitForEvent(e, 0), WAIT_TIMED_OUT);
  }
  EXPECT_NE(events[0], events[1]);
  EXPECT_NE(events[1], events[2]);
  // Two waits both find it signalled, so it stays set after a wait.
  setEvent(events[1]);
  EXPECT_EQ(waitForEvent(events[1], 0), WAIT_SIGNALLED);
  EXPECT_EQ(waitForEvent(events[1], 0), WAIT_SIGNALLED);
}

TEST_F(KinectDeviceTest, EachFailureShowsItsAlertAndReleasesTheSensor) {
  struct Case {
    const char* what;
    void (*script)(ScriptedRuntime&);
    // A sensor is released only once it was created, so creation failures release none.
    const char* alert;  // null: no alert
    int releases;
  };
  // count unavailable raises no alert; failures before tracking share one alert, the later three
  // have their own.
  const Case cases[] = {
      {"count unavailable", [](ScriptedRuntime& r) { r.countResult = SENSOR_FAILED; }, nullptr, 0},
      {"no sensor", [](ScriptedRuntime& r) { r.sensorsAttached = 0; }, "No ready Kinect found!", 0},
      {"creation fails", [](ScriptedRuntime& r) { r.createFails[0] = true; }, "No ready Kinect found!", 0},
      {"not ready", [](ScriptedRuntime& r) { r.sensors[0].statusResult = SENSOR_NOT_READY; },
       "No ready Kinect found!", 1},
      {"initialise fails", [](ScriptedRuntime& r) { r.sensors[0].initResult = SENSOR_FAILED; },
       "No ready Kinect found!", 1},
      {"tracking fails", [](ScriptedRuntime& r) { r.sensors[0].trackingResult = SENSOR_FAILED; }, "failed1", 1},
      {"colour stream fails", [](ScriptedRuntime& r) { r.sensors[0].colorResult = SENSOR_INVALID_ARGUMENT; },
       "failed2", 1},
      {"depth stream fails", [](ScriptedRuntime& r) { r.depthResult = SENSOR_NOT_OPEN; }, "failed3", 1},
  };
  for (const Case& c : cases) {
    ScriptedRuntime scripted;
    c.script(scripted);
    alerts.clear();
    {
      KinectDevice device(scripted, recordAlert);
      EXPECT_FALSE(device.initialize()) << c.what;
      EXPECT_EQ(device.getSensor(), nullptr) << c.what;
    }
    EXPECT_EQ(alerts, c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{}) << c.what;
    EXPECT_EQ(scripted.sensors[0].releases, c.releases) << c.what;
    // The runtime is shut down once whatever step failed.
    EXPECT_EQ(scripted.shutdowns, 1) << c.what;
  }
}

TEST_F(KinectDeviceTest, ColourFrameIsCopiedBottomRowFirstAsOpaqueRgb) {
  KinectDevice device(runtime, recordAlert);
  open(device);
  giveColorFrame(2560);
  // The image must be 640 × 480 for the copy to happen.
  vemo_Image image(640, 480);
  image.setUpdate(false);
  device.readColorFrame(image);
  EXPECT_TRUE(image.getUpdate());
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // The scripted blue, green, red bytes must come out as red x ^ y, green y × 3, blue x × 7 +
      // y, with alpha 255 rather than 17.
      wrong += image.getR(x, y) != uint8_t(x ^ y) || image.getG(x, y) != uint8_t(y * 3) ||
               image.getB(x, y) != uint8_t(x * 7 + y) || image.getA(x, y) != 255;
    }
  }
  EXPECT_EQ(wrong, 0);
  // Top camera row lands in the last image row of the buffer, bottom in row 0.
  EXPECT_EQ(image.getBufPointer()[(479 * 1024 + 5) * 4], uint8_t(5 ^ 0));
  EXPECT_EQ(image.getBufPointer()[(0 * 1024 + 5) * 4], uint8_t(5 ^ 479));
  // One frame taken, released and its texture unlocked.
  EXPECT_EQ(runtime.color.taken, 1);
  EXPECT_EQ(runtime.color.released, 1);
  EXPECT_EQ(runtime.color.texture.unlocks, 1);
}

TEST_F(KinectDeviceTest, DepthFrameIsColouredByPlayer) {
  KinectDevice device(runtime, recordAlert);
  open(device);
  // Pitch 640 is two bytes times 320 pixels.
  giveDepthFrame(640);
  vemo_Image image(320, 240);
  image.setUpdate(false);
  device.readDepthFrame(image);
  EXPECT_TRUE(image.getUpdate());
  int wrong = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint16_t value;
      // Each pixel must equal depthToColor of the same raw value.
      std::memcpy(&value, &runtime.depth.texture.pixels[(y * 320 + x) * 2], 2);
      uint8_t rgba[4];
      KinectDevice::depthToColor(value, rgba);
      wrong += image.getR(x, y) != rgba[0] || image.getG(x, y) != rgba[1] || image.getB(x, y) != rgba[2] ||
               image.getA(x, y) != 255;
    }
  }
  EXPECT_EQ(wrong, 0);
  // Alpha of pixel (2, 3), flipped to buffer row 236 of a buffer 512 pixels wide.
  EXPECT_EQ(image.getBufPointer()[((239 - 3) * 512 + 2) * 4 + 3], 255);
  EXPECT_EQ(runtime.depth.released, 1);
}

// Pixels stay as filled, yet the images are marked changed and the frames are still released and
// unlocked.
TEST_F(KinectDeviceTest, PitchZeroCopiesNothingButMarksTheImageChanged) {
  KinectDevice device(runtime, recordAlert);
  open(device);
  giveColorFrame(0);
  giveDepthFrame(0);
  vemo_Image color(640, 480), depth(320, 240);
  color.fillColor(9, 8, 7, 6);
  depth.fillColor(1, 2, 3, 4);
  const std::vector<uint8_t> colorBefore = pixelsOf(color), depthBefore = pixelsOf(depth);
  color.setUpdate(false);
  depth.setUpdate(false);
  device.readColorFrame(color);
  device.readDepthFrame(depth);
  EXPECT_EQ(pixelsOf(color), colorBefore);
  EXPECT_EQ(pixelsOf(depth), depthBefore);
  EXPECT_TRUE(color.getUpdate());
  EXPECT_TRUE(depth.getUpdate());
  EXPECT_EQ(runtime.color.released, 1);
  EXPECT_EQ(runtime.depth.released, 1);
  EXPECT_EQ(runtime.color.texture.unlocks, 1);
}

// With no frame the colour read prints video error! and the depth read error, and neither touches
// its image or releases anything.
TEST_F(KinectDeviceTest, SignalledEventWithoutFramePrintsTheLineAndLeavesTheImage) {
  KinectDevice device(runtime, recordAlert);
  open(device);
  runtime.color.hasFrame = false;
  runtime.depth.hasFrame = false;
  vemo_Image color(640, 480), depth(320, 240);
  color.fillColor(9, 8, 7, 6);
  const std::vector<uint8_t> before = pixelsOf(color);
  color.setUpdate(false);
  depth.setUpdate(false);
  testing::internal::CaptureStdout();
  device.readColorFrame(color);
  device.readDepthFrame(depth);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "video error!\nerror\n");
  EXPECT_EQ(pixelsOf(color), before);
  EXPECT_FALSE(color.getUpdate());
  EXPECT_FALSE(depth.getUpdate());
  EXPECT_EQ(runtime.color.released, 0);
}

// With events reset, neither stream is asked for a frame and nothing is printed.
TEST_F(KinectDeviceTest, UnsignalledEventsTakeNoFrame) {
  KinectDevice device(runtime, recordAlert);
  open(device);
  resetEvent(runtime.color.event);
  resetEvent(runtime.depth.event);
  giveColorFrame(2560);
  vemo_Image color(640, 480), depth(320, 240);
  color.setUpdate(false);
  testing::internal::CaptureStdout();
  device.readColorFrame(color);
  device.readDepthFrame(depth);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(runtime.color.taken + runtime.depth.taken, 0);
  EXPECT_FALSE(color.getUpdate());
}

// A 320 × 240 image for colour and an empty one for depth keep their pixels, though each frame is
// still taken and released.
TEST_F(KinectDeviceTest, ImagesOfAnotherSizeReceiveNothing) {
  KinectDevice device(runtime, recordAlert);
  open(device);
  giveColorFrame(2560);
  giveDepthFrame(640);
  vemo_Image small(320, 240), empty;
  small.fillColor(1, 2, 3, 4);
  const std::vector<uint8_t> before = pixelsOf(small);
  device.readColorFrame(small);
  device.readDepthFrame(empty);
  EXPECT_EQ(pixelsOf(small), before);
  EXPECT_EQ(runtime.color.released, 1);
  EXPECT_EQ(runtime.depth.released, 1);
}

TEST_F(KinectDeviceTest, TheLastTrackedSkeletonPlacesTheJoints) {
  KinectDevice device(runtime, recordAlert);
  open(device);
  // Skeletons 1 and 4 are tracked and 5 only by position; the last tracked, 4, must place the
  // joints.
  for (int s : {1, 4}) {
    runtime.skeleton.skeletons[s].trackingState = SKELETON_TRACKED;
    // The fourth value, 9, does not reach the joints.
    for (int j = 0; j < 20; ++j) runtime.skeleton.skeletons[s].joints[j] = {0.1f * s, -0.05f * j, 1.5f + s, 9.0f};
  }
  runtime.skeleton.skeletons[5].trackingState = SKELETON_POSITION_ONLY;
  runtime.skeleton.skeletons[5].joints[0] = {7, 7, 7, 1};
  vemo_MatrixAdmin joints[20];
  vemo_MatrixAdmin* pointers[20];
  for (int j = 0; j < 20; ++j) pointers[j] = &joints[j];
  device.readSkeletonFrame(pointers);
  EXPECT_EQ(runtime.smoothings, 1);
  for (int j = 0; j < 20; ++j) {
    const vemo_Vector p = joints[j].getPosition();
    const JointPosition& q = runtime.skeleton.skeletons[4].joints[j];
    EXPECT_DOUBLE_EQ(p.x, 20.0 * double(q.x)) << j;
    EXPECT_DOUBLE_EQ(p.y, 20.0 * double(q.y)) << j;
    // Joint z is 1.5 + 4 = 5.5 for skeleton 4, scaled by 20 like x and y.
    EXPECT_DOUBLE_EQ(p.z, 20.0 * 5.5) << j;
  }
}

TEST_F(KinectDeviceTest, JointsStayWithoutATrackedSkeletonOrFrame) {
  KinectDevice device(runtime, recordAlert);
  open(device);
  vemo_MatrixAdmin joints[20];
  vemo_MatrixAdmin* pointers[20];
  for (int j = 0; j < 20; ++j) {
    pointers[j] = &joints[j];
    joints[j].glPlaceAt(j, 1, 2);
  }
  // A joint on an untracked skeleton must not move anything.
  runtime.skeleton.skeletons[0].joints[3] = {1, 1, 1, 1};
  device.readSkeletonFrame(pointers);
  // The second read has no skeleton frame, so its tracked state is never seen.
  runtime.hasSkeleton = false;
  runtime.skeleton.skeletons[0].trackingState = SKELETON_TRACKED;
  device.readSkeletonFrame(pointers);
  // Only the first read had a frame to smooth.
  EXPECT_EQ(runtime.smoothings, 1);
  for (int j = 0; j < 20; ++j) {
    EXPECT_DOUBLE_EQ(joints[j].getPosition().x, j);
    EXPECT_DOUBLE_EQ(joints[j].getPosition().z, 2);
  }
}

// Destruction shuts the runtime down once and leaves the opened sensor unreleased.
TEST_F(KinectDeviceTest, DestructionShutsTheRuntimeDown) {
  {
    KinectDevice device(runtime, recordAlert);
    open(device);
    EXPECT_EQ(runtime.shutdowns, 0);
  }
  EXPECT_EQ(runtime.shutdowns, 1);
  EXPECT_EQ(runtime.sensors[0].releases, 0);
}

TEST_F(KinectDeviceTest, FrameSmallerThanItsPictureIsNotRead) {
  KinectDevice device(runtime, recordAlert);
  open(device);
  giveColorFrame(2560);
  giveDepthFrame(640);
  // The colour frame is one row short and the depth frame is 640 bytes; neither is copied, yet
  // both are released.
  runtime.color.texture.pixels.resize(2560 * 479);
  runtime.depth.texture.pixels.resize(640);
  vemo_Image color(640, 480), depth(320, 240);
  const std::vector<uint8_t> colorBefore = pixelsOf(color), depthBefore = pixelsOf(depth);
  device.readColorFrame(color);
  device.readDepthFrame(depth);
  EXPECT_EQ(pixelsOf(color), colorBefore);
  EXPECT_EQ(pixelsOf(depth), depthBefore);
  EXPECT_EQ(runtime.color.released, 1);
  EXPECT_EQ(runtime.depth.released, 1);
}
