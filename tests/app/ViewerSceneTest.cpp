#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "app/KinectDevice.h"
#include "app/ViewerContent.h"
#include "engine/image/Image.h"
#include "engine/math/Plane.h"
#include "engine/window/Window.h"
#include "platform/Clock.h"
#include "platform/sensor/SimulatedSensor.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/FakenectRecording.h"
#include "support/XClient.h"
#include "util/ApplicationWindow.h"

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
// The grid's grey (the default material's ambient 0.3) smoothed over the sky:
// red stays, green and blue fall together towards 77.
bool isGridOverSky(const unsigned char* p) {
  if (std::abs(p[0] - 77) > 2 || p[1] > 150) return false;
  const double coverageG = (153.0 - p[1]) / 76.0, coverageB = (204.0 - p[2]) / 127.0;
  return std::abs(coverageG - coverageB) < 0.05;
}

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

// Captures the window until the check passes or 20 s have gone: a loaded
// machine may take long to set the scene up and draw it. False when it never passed.
template <typename Check>
bool captureUntil(XClient& x, Window window, Shot& shot, Check check) {
  for (uint32_t start = platform::timeGetTime(); platform::timeGetTime() - start < 20000;) {
    if (!x.capture(window, shot.rgb, shot.w, shot.h) || shot.w != WINDOW_W || shot.h != WINDOW_H) return false;
    if (check(shot)) return true;
    platform::sleepMs(500);
  }
  return false;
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
  const bool colorMatches = captureUntil(x, window, shot, [](const Shot& s) {
    for (uint32_t frame = FRAMES; frame + 3 > FRAMES; --frame)
      if (colorRegionShowsFrame(s, frame)) return true;
    return false;
  });
  ASSERT_EQ(shot.w, WINDOW_W) << "the window could not be captured";
  ASSERT_EQ(shot.h, WINDOW_H);
  EXPECT_TRUE(colorMatches) << "the upper-left 320 x 240 pixels are not the last colour frames at half size";

  bool depthMatches = false;
  size_t playerPixels = 0;
  for (uint32_t frame = FRAMES; frame + 3 > FRAMES && !depthMatches; --frame)
    depthMatches = depthRegionShowsFrame(shot, frame, playerPixels);
  EXPECT_TRUE(depthMatches) << "the lower-left 320 x 240 pixels are not the last depth frames";
  EXPECT_GT(playerPixels, 1000u);

  // The camera stands in the ground plane, so the whole XZ grid is one line
  // along the middle rows (its smoothed edges blend with the sky), the X axis
  // runs right from the centre on it and the Y axis up from the centre; the Z
  // axis points at the camera and covers no pixel.
  const int horizon = WINDOW_H / 2;
  size_t gridOffHorizon = 0, gridOnHorizon = 0, xAxis = 0, yAxis = 0, blue = 0;
  size_t sky = 0, red = 0, other = 0;
  for (int y = 0; y < WINDOW_H; ++y)
    for (int px = 0; px < WINDOW_W; ++px) {
      bool inPictures = px < 320 && (y < 240 || y >= WINDOW_H - 240);
      if (inPictures) continue;
      const unsigned char* p = shot.at(px, y);
      const bool onHorizon = std::abs(y - horizon) <= 3;
      const bool onYAxis = std::abs(px - WINDOW_W / 2) <= 3 && y <= horizon + 3;
      if (isGridOverSky(p)) (onHorizon ? gridOnHorizon : gridOffHorizon) += 1;
      if (near(p, 255, 0, 0, 2) && onHorizon && px >= WINDOW_W / 2 - 3) ++xAxis;
      if (near(p, 0, 255, 0, 2) && onYAxis) ++yAxis;
      if (near(p, 0, 0, 255, 2)) ++blue;
      if (onHorizon || onYAxis) continue;
      if (isSkyBlue(p))
        ++sky;
      else if (isSphereRed(p))
        ++red;
      else
        ++other;
    }
  EXPECT_GT(gridOnHorizon, 300u) << "the ground grid seen edge on";
  EXPECT_EQ(gridOffHorizon, 0u) << "grid pixels off the ground plane's line";
  EXPECT_GT(xAxis, 400u) << "the red X axis";
  EXPECT_GT(yAxis, 400u) << "the green Y axis";
  EXPECT_EQ(blue, 0u);
  // Off the axes and the ground line: sky blue, apart from the spheres.
  EXPECT_GT(sky, (sky + red + other) * 9 / 10);
  EXPECT_GT(red, 20u * 50u);  // twenty small spheres
  // Only sphere edges blend with the sky there.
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
  EXPECT_TRUE(captureUntil(x, window, shot, [](const Shot& s) {
    return colorRegionShows(s, [](int px, int py, uint8_t rgb[3]) { recordedRgb(RECORDED_FRAMES - 1, px, py, rgb); });
  })) << "the upper-left 320 x 240 pixels are not the recording's last colour frame at half size";

  x.sendDeleteWindow(window);
  int exitCode = -1;
  ASSERT_TRUE(viewer.waitExit(20000, exitCode));
  EXPECT_EQ(exitCode, 0);
  removeRecording(folder);
}

namespace {

// The viewer's content and application window in this process, placed at a
// known screen position, so a test can drag on it and unproject what it shows.
// The sensor runtime reads its settings once, when the content's device is made.
struct SimulatedSensorSettings {
  SimulatedSensorSettings() {
    setenv("VEMO_SENSOR", "sim", 1);
    setenv("VEMO_SENSOR_STOP_AFTER", std::to_string(FRAMES).c_str(), 1);
  }
};

class InProcessViewer {
public:
  static constexpr int OUTER_X = 40, OUTER_Y = 30;

  InProcessViewer() {
    started = content.startUp();
    if (!started) return;
    app = std::make_unique<vemout_ApplicationWindow>();
    app->getOuterWindow()->resize(OUTER_X, OUTER_Y, WINDOW_W, WINDOW_H);
    app->getRenderWindow()->setWindowGeometry(0, 0, WINDOW_W, WINDOW_H);
    content.setUpBeforeOpen(*app);
    app->open();
    content.setUpAfterOpen(*app);
  }
  ~InProcessViewer() {
    content.tearDown();
    app.reset();
  }

  void run(double seconds) {
    uint32_t start = platform::timeGetTime();
    while (platform::timeGetTime() - start < seconds * 1000.0 && app->update()) content.frameStep();
  }

  // The window as the X server shows it, after one more frame.
  Shot snap() {
    run(0.1);
    XSync(fl_display, False);
    Shot shot;
    XClient x;
    if (!x.capture(fl_xid(app->getOuterWindow()), shot.rgb, shot.w, shot.h)) shot.w = 0;
    return shot;
  }

  // Where the view ray through a window pixel meets the plane y = 0.
  bool onGround(double x, double y, vemo_Vector& hit) {
    vemo_Plane ground;
    ground.setByNormal(vemo_Vector(), vemo_Vector(0, 1, 0));
    return app->getRenderWindow()->getProjectPosition(x, y, &ground, &hit);
  }

  // Grey pixels outside the two pictures, and those of them that do not lie
  // on a line of the 100-division XZ grid of spacing 5.
  void countGridPixels(const Shot& shot, size_t& grey, size_t& offGrid) {
    grey = offGrid = 0;
    for (int y = 0; y < WINDOW_H; ++y)
      for (int x = 0; x < WINDOW_W; ++x) {
        if (x < 320 && (y < 240 || y >= WINDOW_H - 240)) continue;
        if (!isGridOverSky(shot.at(x, y))) continue;
        ++grey;
        if (!onXZGridLine(x, y)) ++offGrid;
      }
  }

  SimulatedSensorSettings settings;
  ViewerContent content;
  std::unique_ptr<vemout_ApplicationWindow> app;
  bool started = false;

private:
  bool onXZGridLine(int x, int y) {
    vemo_Vector hit, right, down;
    if (!onGround(x, y, hit) || !onGround(x + 1, y, right) || !onGround(x, y + 1, down)) return false;
    // A line one or two pixels wide, wherever its pixel centres fall.
    const double tolerance = 1.5 * std::max((right - hit).length(), (down - hit).length()) + 1e-3;
    const double half = 250.0 + tolerance;
    if (std::abs(hit.x) > half || std::abs(hit.z) > half) return false;
    auto offLine = [](double v) { return std::abs(v - 5.0 * std::round(v / 5.0)); };
    return offLine(hit.x) <= tolerance || offLine(hit.z) <= tolerance;
  }
};

void rightDrag(int fromX, int fromY, int dy) {
  const std::string drag = "(sleep 0.3; xdotool mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) +
                           " sleep 0.2 mousedown 3 sleep 0.3 mousemove " + std::to_string(fromX) + " " +
                           std::to_string(fromY + dy) + " sleep 0.3 mouseup 3) &";
  ASSERT_EQ(std::system(drag.c_str()), 0);
}

}  // namespace

// Dragging down by 100 pixels with the right button lifts the camera by half
// a radian about the X axis, so the ground grid is seen from above and lies
// under the two pictures too.
TEST(ViewerScene, AfterTurningTheCameraAboutXOnlyTheGroundGridIsDrawnUnderThePictures) {
  VEMO_REQUIRE_DISPLAY();
  InProcessViewer viewer;
  ASSERT_TRUE(viewer.started);
  vemout_ApplicationWindow& app = *viewer.app;
  const std::vector<vemo_Model*>& models = app.getScene().getModels();
  ASSERT_GE(models.size(), 4u);
  EXPECT_EQ(models[0], &app.getAxisModel(0));
  EXPECT_EQ(models[1], &app.getAxisModel(1));
  EXPECT_EQ(models[2], &app.getAxisModel(2));
  EXPECT_EQ(models[3], &app.getGridModel(0));
  EXPECT_EQ(std::count(models.begin(), models.end(), &app.getGridModel(1)), 0);
  EXPECT_EQ(std::count(models.begin(), models.end(), &app.getGridModel(2)), 0);
  EXPECT_EQ(app.getGrid().getGridDivisions(), 100);
  viewer.run(1.0);
  const vemo_Vector before = viewer.app->getCameraModel().getPosition();
  rightDrag(InProcessViewer::OUTER_X + 700, InProcessViewer::OUTER_Y + 200, 100);
  viewer.run(1.5);
  const vemo_Vector after = viewer.app->getCameraModel().getPosition();
  EXPECT_NEAR(before.y, 0.0, 1e-6);
  EXPECT_NEAR(after.y, 100.0 * std::sin(0.5), 1.0) << "the camera rose above the ground";
  EXPECT_NEAR(after.x, 0.0, 1e-6) << "the turn was about X only";

  Shot shot = viewer.snap();
  ASSERT_EQ(shot.w, WINDOW_W);
  size_t grey = 0, offGrid = 0;
  viewer.countGridPixels(shot, grey, offGrid);
  EXPECT_GT(grey, 5000u) << "the ground grid covers the floor";
  EXPECT_LE(offGrid, grey / 200) << "grey pixels that no XZ grid line explains";

  size_t axes[3] = {0, 0, 0};
  for (int y = 0; y < WINDOW_H; ++y)
    for (int x = 0; x < WINDOW_W; ++x)
      for (int c = 0; c < 3; ++c) axes[c] += near(shot.at(x, y), c == 0 ? 255 : 0, c == 1 ? 255 : 0, c == 2 ? 255 : 0, 2);
  for (int c = 0; c < 3; ++c) EXPECT_GT(axes[c], 200u) << "axis " << c << " seen from above";

  vemo_Vector underPicture;
  ASSERT_TRUE(viewer.onGround(160, 120, underPicture));
  EXPECT_LT(std::abs(underPicture.x), 250.0) << "the grid reaches under the colour picture";
  EXPECT_LT(std::abs(underPicture.z), 250.0);
  bool colorMatches = false;
  for (uint32_t frame = FRAMES; frame + 3 > FRAMES && !colorMatches; --frame)
    colorMatches = colorRegionShowsFrame(shot, frame);
  EXPECT_TRUE(colorMatches) << "the colour picture is drawn over the grid";

  // The check has teeth: the XY grid, if it were drawn, fails it.
  viewer.app->getScene().addModel(&viewer.app->getGridModel(1));
  viewer.run(0.2);
  shot = viewer.snap();
  viewer.countGridPixels(shot, grey, offGrid);
  EXPECT_GT(offGrid, grey / 10) << "an XY grid would show as grey pixels off the ground grid";
}
