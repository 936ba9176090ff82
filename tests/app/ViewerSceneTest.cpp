#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/KinectDevice.h"
#include "engine/image/Image.h"
#include "platform/Clock.h"
#include "platform/sensor/SimulatedSensor.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/FakenectRecording.h"
#include "support/XClient.h"

namespace {

constexpr int WINDOW_W = 960, WINDOW_H = 544;
constexpr int COLOR_W = 640, COLOR_H = 480;
constexpr int DEPTH_W = 320, DEPTH_H = 240;
// The simulated sensor stops after this many frames, so the last one stays.
constexpr uint32_t FRAMES = 12;

struct Shot {
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

bool near(const unsigned char* got, int r, int g, int b, int tolerance) {
  return std::abs(got[0] - r) <= tolerance && std::abs(got[1] - g) <= tolerance && std::abs(got[2] - b) <= tolerance;
}

bool isSkyBlue(const unsigned char* p) { return near(p, 77, 153, 204, 1); }
bool isSphereRed(const unsigned char* p) { return p[0] > p[1] + 40 && p[0] > p[2] + 40; }

// The colour sprite shows a 640 x 480 picture at half size: each window
// pixel is the mean of a 2 x 2 block of the picture.
template <typename PictureRgb>
bool colorRegionShows(const Shot& shot, PictureRgb pictureRgb) {
  for (int y = 0; y < COLOR_H / 2; y += 3)
    for (int x = 0; x < COLOR_W / 2; x += 3) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          uint8_t rgb[3];
          pictureRgb(2 * x + dx, 2 * y + dy, rgb);
          for (int c = 0; c < 3; ++c) sum[c] += rgb[c];
        }
      if (!near(shot.at(x, y), sum[0] / 4, sum[1] / 4, sum[2] / 4, 3)) return false;
    }
  return true;
}

bool colorRegionShowsFrame(const Shot& shot, uint32_t frame) {
  std::vector<uint8_t> bgrx(static_cast<size_t>(COLOR_W) * COLOR_H * 4);
  platform::simulatedColorFrame(frame, bgrx.data());
  return colorRegionShows(shot, [&](int x, int y, uint8_t rgb[3]) {
    const uint8_t* p = &bgrx[(static_cast<size_t>(y) * COLOR_W + x) * 4];
    rgb[0] = p[2];
    rgb[1] = p[1];
    rgb[2] = p[0];
  });
}

bool depthRegionShowsFrame(const Shot& shot, uint32_t frame, size_t& playerPixels) {
  std::vector<uint8_t> depth(static_cast<size_t>(DEPTH_W) * DEPTH_H * 2);
  platform::simulatedDepthFrame(frame, depth.data());
  playerPixels = 0;
  for (int y = 0; y < DEPTH_H; ++y)
    for (int x = 0; x < DEPTH_W; ++x) {
      size_t i = (static_cast<size_t>(y) * DEPTH_W + x) * 2;
      uint16_t value = static_cast<uint16_t>(depth[i] | (depth[i + 1] << 8));
      uint8_t rgba[4];
      KinectDevice::depthToColor(value, rgba);
      if (!near(shot.at(x, WINDOW_H - DEPTH_H + y), rgba[0], rgba[1], rgba[2], 1)) return false;
      if ((value & 7) == 1) ++playerPixels;
    }
  return true;
}

// A loaded machine can take seconds to the viewer's first frame: waits until
// the sky shows right of the pictures.
bool waitForFirstFrame(XClient& x, Window window) {
  for (int waited = 0; waited < 30000; waited += 200) {
    Shot shot;
    if (x.capture(window, shot.rgb, shot.w, shot.h) && shot.w > 600 && shot.h > 100 && isSkyBlue(shot.at(600, 100)))
      return true;
    platform::sleepMs(200);
  }
  return false;
}

// Runs the viewer from `path` on the simulated sensor, checks what it shows
// and closes it.
void checkViewerScene(const std::string& path) {
  XClient x;
  ASSERT_TRUE(x.connected());
  ChildProcess viewer(path, {"VEMO_SENSOR=sim", "VEMO_SENSOR_STOP_AFTER=" + std::to_string(FRAMES)});
  Window window = x.waitForWindow("VEMOUT Window", 20000);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(waitForFirstFrame(x, window));
  platform::sleepMs(1500);  // the sensor has delivered and stopped; several draws since

  Shot shot;
  ASSERT_TRUE(x.capture(window, shot.rgb, shot.w, shot.h));
  ASSERT_EQ(shot.w, WINDOW_W);
  ASSERT_EQ(shot.h, WINDOW_H);

  bool colorMatches = false;
  for (uint32_t frame = FRAMES; frame + 3 > FRAMES && !colorMatches; --frame)
    colorMatches = colorRegionShowsFrame(shot, frame);
  EXPECT_TRUE(colorMatches) << "the upper-left 320 x 240 pixels are not the last colour frames at half size";

  bool depthMatches = false;
  size_t playerPixels = 0;
  for (uint32_t frame = FRAMES; frame + 3 > FRAMES && !depthMatches; --frame)
    depthMatches = depthRegionShowsFrame(shot, frame, playerPixels);
  EXPECT_TRUE(depthMatches) << "the lower-left 320 x 240 pixels are not the last depth frames";
  EXPECT_GT(playerPixels, 1000u);

  // Between the pictures and to their right: sky blue, apart from the spheres.
  size_t sky = 0, red = 0, other = 0;
  for (int y = 0; y < WINDOW_H; ++y)
    for (int px = 0; px < WINDOW_W; ++px) {
      bool inPictures = px < 320 && (y < 240 || y >= WINDOW_H - 240);
      if (inPictures) continue;
      const unsigned char* p = shot.at(px, y);
      if (isSkyBlue(p))
        ++sky;
      else if (isSphereRed(p))
        ++red;
      else
        ++other;
    }
  EXPECT_GT(sky, (sky + red + other) * 9 / 10);
  EXPECT_GT(red, 20u * 50u);  // twenty small spheres
  // Anti-aliasing is off, so only sphere edges blend with the sky.
  EXPECT_LT(other, red / 2 + 200);

  x.sendDeleteWindow(window);
  int exitCode = -1;
  ASSERT_TRUE(viewer.waitExit(20000, exitCode));
  EXPECT_EQ(exitCode, 0);
}

}  // namespace

TEST(ViewerScene, ShowsColourDepthAndSkeletonOnTheSkyBlueBackground) {
  VEMO_REQUIRE_DISPLAY();
  checkViewerScene(VEMO_VIEWER_PATH);
}

TEST(ViewerScene, MissingOrWrongSizedPlaceholdersStillShowTheFrames) {
  VEMO_REQUIRE_DISPLAY();
  namespace fs = std::filesystem;
  fs::path folder = fs::path(::testing::TempDir()) / ("vemo-viewer-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file(VEMO_VIEWER_PATH, folder / "kinectviewer", fs::copy_options::overwrite_existing);
  vemo_Image small(10, 10);
  ASSERT_TRUE(small.writeBMP((folder / "vga.bmp").c_str(), false));  // wrong size; no qvga.bmp at all
  checkViewerScene((folder / "kinectviewer").string());
  fs::remove_all(folder);
}

TEST(ViewerScene, ShowsARecordingReplayedThroughLibfreenect) {
  VEMO_REQUIRE_DISPLAY();
  std::string folder = writeRecording();
  ASSERT_FALSE(folder.empty());
  XClient x;
  ASSERT_TRUE(x.connected());
  ChildProcess viewer(VEMO_VIEWER_PATH, {std::string("LD_LIBRARY_PATH=") + REPLAY_LIBRARY_DIR,
                                         "FAKENECT_PATH=" + folder, "VEMO_SENSOR=freenect"});
  Window window = x.waitForWindow("VEMOUT Window", 20000);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(waitForFirstFrame(x, window));
  platform::sleepMs(2500);  // the recording has played to its end

  Shot shot;
  ASSERT_TRUE(x.capture(window, shot.rgb, shot.w, shot.h));
  EXPECT_TRUE(colorRegionShows(shot, [](int px, int py, uint8_t rgb[3]) {
    recordedRgb(RECORDED_FRAMES - 1, px, py, rgb);
  })) << "the upper-left 320 x 240 pixels are not the recording's last colour frame at half size";

  x.sendDeleteWindow(window);
  int exitCode = -1;
  ASSERT_TRUE(viewer.waitExit(20000, exitCode));
  EXPECT_EQ(exitCode, 0);
  removeRecording(folder);
}
