#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include "app/KinectDevice.h"
#include "app/PointCloudModel.h"
#include "app/ViewerContent.h"
#include "engine/image/Image.h"
#include "engine/math/Plane.h"
#include "engine/window/Window.h"
#include "platform/Clock.h"
#include "platform/sensor/FreenectSensor.h"
#include "platform/sensor/Recording.h"
#include "platform/sensor/SimulatedSensor.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/FakenectRecording.h"
#include "FullscreenBox.h"
#include "support/XClient.h"
#include "util/ApplicationWindow.h"
#include "support/FileText.h"
#include "support/PrintedLine.h"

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

// The depth sprite shows the stream's 320 x 240 pixels at full size.
bool depthRegionShows(const Shot& shot, const std::vector<uint8_t>& depth, size_t& playerPixels) {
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

// The same for a sensor without player indices, where the viewer finds the
// players itself: each pixel shows its depth in some player's colour.
bool depthRegionShowsWithAnyPlayers(const Shot& shot, const std::vector<uint8_t>& depth) {
  for (int y = 0; y < DEPTH_H; ++y)
    for (int x = 0; x < DEPTH_W; ++x) {
      size_t i = (static_cast<size_t>(y) * DEPTH_W + x) * 2;
      const uint16_t value = static_cast<uint16_t>((depth[i] | (depth[i + 1] << 8)) & ~7);
      bool shows = false;
      for (uint16_t player = 0; player < 8 && !shows; ++player) {
        uint8_t rgba[4];
        KinectDevice::depthToColor(static_cast<uint16_t>(value | player), rgba);
        shows = near(shot.at(x, WINDOW_H - DEPTH_H + y), rgba[0], rgba[1], rgba[2], 1);
      }
      if (!shows) return false;
    }
  return true;
}

bool depthRegionShowsFrame(const Shot& shot, uint32_t frame, size_t& playerPixels) {
  std::vector<uint8_t> depth(static_cast<size_t>(DEPTH_W) * DEPTH_H * 2);
  platform::simulatedDepthFrame(frame, depth.data());
  return depthRegionShows(shot, depth, playerPixels);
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

  // A loaded machine may take longer to set the scene up and draw it.
  Shot shot;
  bool colorMatches = false;
  for (uint32_t start = platform::timeGetTime(); !colorMatches && platform::timeGetTime() - start < 20000;) {
    ASSERT_TRUE(x.capture(window, shot.rgb, shot.w, shot.h));
    ASSERT_EQ(shot.w, WINDOW_W);
    ASSERT_EQ(shot.h, WINDOW_H);
    for (uint32_t frame = FRAMES; frame + 3 > FRAMES && !colorMatches; --frame)
      colorMatches = colorRegionShowsFrame(shot, frame);
    if (!colorMatches) platform::sleepMs(500);
  }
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

// What is wrong with a shot that should show the simulated sensor's last
// frames and the spheres (the full scene check is checkViewerScene's); empty
// when nothing is.
std::string sceneProblems(const Shot& shot) {
  if (shot.w != WINDOW_W || shot.h != WINDOW_H)
    return "the window is " + std::to_string(shot.w) + " x " + std::to_string(shot.h);
  std::string problems;
  bool colorMatches = false;
  for (uint32_t frame = FRAMES; frame + 3 > FRAMES && !colorMatches; --frame)
    colorMatches = colorRegionShowsFrame(shot, frame);
  if (!colorMatches) problems += "the upper-left 320 x 240 pixels are not the last colour frames at half size; ";
  bool depthMatches = false;
  size_t playerPixels = 0;
  for (uint32_t frame = FRAMES; frame + 3 > FRAMES && !depthMatches; --frame)
    depthMatches = depthRegionShowsFrame(shot, frame, playerPixels);
  if (!depthMatches || playerPixels <= 1000u) problems += "the lower-left 320 x 240 pixels are not the last depth frames; ";
  size_t red = 0;
  for (int y = 0; y < WINDOW_H; ++y)
    for (int px = 320; px < WINDOW_W; ++px) red += isSphereRed(shot.at(px, y));
  if (red <= 20u * 50u) problems += "no spheres: " + std::to_string(red) + " red pixels";
  return problems;
}

// Looks until the window shows the scene: a loaded machine may take a while
// for the sensor's frames and the draws that follow.
void checkShows(XClient& x, Window window) {
  std::string problems = "no capture";
  for (int tries = 0; tries < 40 && !problems.empty(); ++tries) {
    Shot shot;
    if (x.capture(window, shot.rgb, shot.w, shot.h)) problems = sceneProblems(shot);
    if (!problems.empty()) platform::sleepMs(500);
  }
  EXPECT_EQ(problems, "");
}

void closeViewer(XClient& x, Window window, ChildProcess& viewer) {
  x.sendDeleteWindow(window);
  int exitCode = -1;
  ASSERT_TRUE(viewer.waitExit(20000, exitCode));
  EXPECT_EQ(exitCode, 0);
}


// A copy of the viewer in a folder of its own, for placeholder pictures of a test's making.
class ViewerCopy {
public:
  ViewerCopy() : folder_(std::filesystem::path(::testing::TempDir()) / ("vemo-viewer-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_);
    std::filesystem::copy_file(VEMO_VIEWER_PATH, folder_ / "kinectviewer",
                               std::filesystem::copy_options::overwrite_existing);
  }
  ~ViewerCopy() { std::filesystem::remove_all(folder_); }
  std::string file(const char* name) const { return (folder_ / name).string(); }

private:
  std::filesystem::path folder_;
};

}  // namespace

TEST(ViewerScene, ShowsColourDepthAndSkeletonOnTheSkyBlueBackground) {
  VEMO_REQUIRE_DISPLAY();
  checkViewerScene(VEMO_VIEWER_PATH);
}

TEST(ViewerScene, MissingOrWrongSizedPlaceholdersStillShowTheFrames) {
  VEMO_REQUIRE_DISPLAY();
  ViewerCopy copy;
  vemo_Image small(10, 10);
  ASSERT_TRUE(small.writeBMP(copy.file("vga.bmp").c_str(), false));  // wrong size; no qvga.bmp at all
  checkViewerScene(copy.file("kinectviewer"));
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

// The placeholders' headers say 640 x 480 and 320 x 240, but the pixels stop
// short; or the placeholder is a FIFO that nobody writes, or a folder.
TEST(ViewerScene, DamagedPlaceholdersStillShowTheFrames) {
  VEMO_REQUIRE_DISPLAY();
  for (const char* damage : {"truncated", "fifo", "folder"}) {
    SCOPED_TRACE(damage);
    ViewerCopy copy;
    for (const char* name : {"vga.bmp", "qvga.bmp"}) {
      const std::string path = copy.file(name);
      if (std::string(damage) == "fifo") {
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      } else if (std::string(damage) == "folder") {
        ASSERT_TRUE(std::filesystem::create_directory(path));
      } else {
        const bool colour = std::string(name) == "vga.bmp";
        vemo_Image full(colour ? COLOR_W : DEPTH_W, colour ? COLOR_H : DEPTH_H);
        ASSERT_TRUE(full.writeBMP(path.c_str(), false));
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
      }
    }
    checkViewerScene(copy.file("kinectviewer"));
  }
}

// Without a window manager, FLTK makes the fullscreen switch with a new
// native window and a new OpenGL context; on Xvfb the switch then fails for
// want of a 60 Hz mode and shows its box. Either way, the window must show
// everything again.
TEST(ViewerScene, ShowsEverythingAgainAfterTheWindowIsRecreated) {
  VEMO_REQUIRE_DISPLAY();
  XClient x;
  ASSERT_TRUE(x.connected());
  ChildProcess viewer(VEMO_VIEWER_PATH, {"VEMO_SENSOR=sim", "VEMO_SENSOR_STOP_AFTER=" + std::to_string(FRAMES)});
  Window first = x.waitForWindow("VEMOUT Window", 20000);
  ASSERT_NE(first, 0u);
  checkShows(x, first);  // the frame loop runs and polls the keys
  if (!openFullscreenBox()) GTEST_SKIP() << "this X server switched to fullscreen";
  ASSERT_TRUE(dismissFullscreenBox());
  Window window = x.waitForWindow("VEMOUT Window", 5000);
  ASSERT_NE(window, 0u);
  checkShows(x, window);
  closeViewer(x, window, viewer);
}

TEST(ViewerScene, ACloseRequestWhileTheFullscreenBoxIsOpenEndsTheViewerAfterIt) {
  VEMO_REQUIRE_DISPLAY();
  XClient x;
  ASSERT_TRUE(x.connected());
  ChildProcess viewer(VEMO_VIEWER_PATH, {"VEMO_SENSOR=sim"});
  ASSERT_NE(x.waitForWindow("VEMOUT Window", 20000), 0u);
  // A loaded machine may draw its first frames late and miss a key press.
  if (!openFullscreenBox()) GTEST_SKIP() << "this X server switched to fullscreen";
  Window window = x.waitForWindow("VEMOUT Window", 5000);
  ASSERT_NE(window, 0u);
  x.sendDeleteWindow(window);
  platform::sleepMs(500);
  int exitCode = -1;
  ASSERT_FALSE(viewer.waitExit(0, exitCode)) << "the viewer ended while its box was open";
  ASSERT_TRUE(dismissFullscreenBox());
  ASSERT_TRUE(viewer.waitExit(20000, exitCode)) << "the close request was lost";
  EXPECT_EQ(exitCode, 0);
}

// Records the simulated sensor with --record, then replays the folder with
// --replay: the window ends on the recording's last pictures, the colour one
// pixel for pixel, the depth one as its millimetres come back from the raw
// readings (within 22 mm of what was recorded; the player index is not kept,
// and the viewer's own segmentation may tint parts of the moving person).
TEST(ViewerScene, ReplaysWhatItRecorded) {
  VEMO_REQUIRE_DISPLAY();
  char parent[] = "/tmp/vemo-take-XXXXXX";
  ASSERT_NE(mkdtemp(parent), nullptr);
  const std::string folder = std::string(parent) + "/take1";
  XClient x;
  ASSERT_TRUE(x.connected());
  {
    ChildProcess recorder(VEMO_VIEWER_PATH, {"VEMO_SENSOR=sim"}, {"--record", folder});
    Window window = x.waitForWindow("VEMOUT Window", 20000);
    ASSERT_NE(window, 0u);
    std::vector<platform::RecordingEntry> entries;
    std::vector<std::string> skipped;
    std::string problem;
    for (int tries = 0; tries < 600 && entries.size() < 120; ++tries) {
      platform::sleepMs(100);
      platform::readRecordingIndex(folder, entries, skipped, problem);
    }
    ASSERT_GE(entries.size(), 120u) << "60 frames of each kind were not recorded";
    closeViewer(x, window, recorder);
  }
  std::vector<platform::RecordingEntry> entries;
  std::vector<std::string> skipped;
  std::string problem;
  ASSERT_TRUE(platform::readRecordingIndex(folder, entries, skipped, problem));
  std::vector<uint8_t> lastColor, lastDepth, bytes;
  for (const platform::RecordingEntry& entry : entries) {
    ASSERT_TRUE(platform::readRecordingFrame(folder + "/" + entry.name, entry.kind, bytes, problem)) << problem;
    (entry.kind == platform::RECORDING_COLOR ? lastColor : lastDepth) = bytes;
  }
  std::vector<uint8_t> depth(static_cast<size_t>(DEPTH_W) * DEPTH_H * 2);
  platform::freenectDepthToDepth(lastDepth.data(), depth.data());

  ChildProcess replay(VEMO_VIEWER_PATH, {}, {"--replay", folder});
  Window window = x.waitForWindow("VEMOUT Window", 20000);
  ASSERT_NE(window, 0u);
  bool colorShows = false, depthShows = false;
  for (int tries = 0; tries < 60 && !(colorShows && depthShows); ++tries) {
    platform::sleepMs(500);
    Shot shot;
    if (!x.capture(window, shot.rgb, shot.w, shot.h)) continue;
    colorShows = colorRegionShows(shot, [&](int px, int py, uint8_t rgb[3]) {
      std::memcpy(rgb, &lastColor[(static_cast<size_t>(py) * COLOR_W + px) * 3], 3);
    });
    depthShows = depthRegionShowsWithAnyPlayers(shot, depth);
  }
  EXPECT_TRUE(colorShows) << "the upper-left pixels are not the recording's last colour picture at half size";
  EXPECT_TRUE(depthShows) << "the lower-left pixels are not the recording's last depth picture";
  closeViewer(x, window, replay);
  std::filesystem::remove_all(parent);
}

// The keys: p saves the window as a PNG where the viewer was started and
// prints its path; r starts and stops a recording into a new folder there.
TEST(ViewerScene, SnapshotAndRecordingKeys) {
  VEMO_REQUIRE_DISPLAY();
  const std::string output = ::testing::TempDir() + "/vemo-keys-" + std::to_string(getpid()) + ".txt";
  XClient x;
  ASSERT_TRUE(x.connected());
  ChildProcess viewer(VEMO_VIEWER_PATH, {"VEMO_SENSOR=sim"}, {}, output);
  Window window = x.waitForWindow("VEMOUT Window", 20000);
  ASSERT_NE(window, 0u);
  bool drawn = false;
  for (int tries = 0; tries < 40 && !drawn; ++tries) {
    platform::sleepMs(500);
    Shot shot;
    drawn = x.capture(window, shot.rgb, shot.w, shot.h) && shot.w == WINDOW_W && isSkyBlue(shot.at(WINDOW_W - 1, 0));
  }
  ASSERT_TRUE(drawn) << "the window was not drawn";
  // Each key is pressed once: the printed line answers it.
  auto press = [&](const char* key, const std::string& prefix) {
    const std::string line = pressUntilPrinted(key, output, prefix);
    EXPECT_FALSE(line.empty()) << "no \"" << prefix << "\" in: " << readFile(output);
    return line;
  };
  const std::string snapshot = press("p", "Snapshot saved: ");
  const std::string folder = press("r", "Recording into ");
  platform::sleepMs(1000);
  const std::string stopped = press("r", "Recording stopped: ");
  closeViewer(x, window, viewer);

  const std::string here = std::filesystem::current_path().string() + "/kinectviewer-";
  EXPECT_EQ(snapshot.rfind(here, 0), 0u) << snapshot;
  vemo_Image shot;
  ASSERT_TRUE(shot.readPNG(snapshot.c_str())) << snapshot;
  EXPECT_EQ(shot.getWidth(), WINDOW_W);
  EXPECT_EQ(shot.getHeight(), WINDOW_H);
  size_t sky = 0;
  for (int y = 0; y < WINDOW_H; y += 8)
    for (int px = 400; px < WINDOW_W; px += 8) {
      const unsigned char p[3] = {uint8_t(shot.getR(px, y)), uint8_t(shot.getG(px, y)), uint8_t(shot.getB(px, y))};
      sky += isSkyBlue(p);
    }
  EXPECT_GT(sky, size_t(WINDOW_H / 8) * ((WINDOW_W - 400) / 8) * 8 / 10) << "the snapshot is not the window";

  EXPECT_EQ(folder.rfind(here, 0), 0u) << folder;
  ASSERT_GT(folder.size(), 1u);
  const std::string recording = folder.substr(0, folder.size() - 1);  // the line ends with '.'
  std::vector<platform::RecordingEntry> entries;
  std::vector<std::string> skipped;
  std::string problem;
  EXPECT_TRUE(platform::readRecordingIndex(recording, entries, skipped, problem)) << problem;
  EXPECT_FALSE(entries.empty());
  EXPECT_NE(stopped.find(" frames written, "), std::string::npos) << stopped;
  std::filesystem::remove(snapshot);
  std::filesystem::remove_all(recording);
  std::filesystem::remove(output);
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
  // Xlib holds the window's destruction until its queue is flushed; left
  // there, the window would still be mapped for the next test to find.
  ~InProcessViewer() {
    content.tearDown();
    app.reset();
    XSync(fl_display, False);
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

// Drags with the right button while the viewer runs its frames, and waits
// for the drag to end: on a loaded machine the pointer tool may start late,
// and a drag left running would land on the next test's window.
void rightDrag(InProcessViewer& viewer, int fromX, int fromY, int dy) {
  const std::string done = ::testing::TempDir() + "vemo-drag-" + std::to_string(getpid());
  std::filesystem::remove(done);
  const std::string drag = "(sleep 0.3; xdotool mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) +
                           " sleep 0.2 mousedown 3 sleep 0.3 mousemove " + std::to_string(fromX) + " " +
                           std::to_string(fromY + dy) + " sleep 0.3 mouseup 3; touch " + done + ") &";
  ASSERT_EQ(std::system(drag.c_str()), 0);
  for (int tries = 0; tries < 300 && !std::filesystem::exists(done); ++tries) viewer.run(0.1);
  ASSERT_TRUE(std::filesystem::exists(done)) << "the drag did not end";
  std::filesystem::remove(done);
  viewer.run(0.5);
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
  rightDrag(viewer, InProcessViewer::OUTER_X + 700, InProcessViewer::OUTER_Y + 200, 100);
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

namespace {

// Pixels outside the two pictures where two shots differ.
std::vector<bool> sceneDifference(const Shot& a, const Shot& b, size_t& count) {
  std::vector<bool> differs(static_cast<size_t>(WINDOW_W) * WINDOW_H, false);
  count = 0;
  for (int y = 0; y < WINDOW_H; ++y)
    for (int x = 0; x < WINDOW_W; ++x) {
      if (x < 320 && (y < 240 || y >= WINDOW_H - 240)) continue;
      if (near(a.at(x, y), b.at(x, y)[0], b.at(x, y)[1], b.at(x, y)[2], 2)) continue;
      differs[static_cast<size_t>(y) * WINDOW_W + x] = true;
      ++count;
    }
  return differs;
}

}  // namespace

// The simulated person stands exactly 2 m away, where the scene's z is 40;
// the floor's rows lie at 1988 and 2002 mm there.
TEST(ViewerScene, ThePointCloudHoldsThePersonAroundTheJointSpheres) {
  VEMO_REQUIRE_DISPLAY();
  InProcessViewer viewer;
  ASSERT_TRUE(viewer.started);
  viewer.run(1.5);
  viewer.content.showPointCloud(true);
  viewer.run(0.5);
  const PointCloudModel* cloud = viewer.content.getPointCloud();
  ASSERT_NE(cloud, nullptr);
  EXPECT_GT(cloud->getCloudSize(), DEPTH_W * DEPTH_H * 9 / 10) << "nearly every pixel has a reading";
  vemo_Vector joints[KinectDevice::JOINT_COUNT];
  for (int j = 0; j < KinectDevice::JOINT_COUNT; ++j) joints[j] = viewer.content.getJoint(j)->getPosition();
  double nearestToJoint[KinectDevice::JOINT_COUNT];
  std::fill(std::begin(nearestToJoint), std::end(nearestToJoint), 1e9);
  size_t personPoints = 0;
  double farthest = 0.0;
  for (int i = 0; i < cloud->getCloudSize(); ++i) {
    const float* p = cloud->getCloudPositions() + 3 * i;
    if (std::abs(p[2] - 40.0f) > 0.01f) continue;
    ++personPoints;
    double nearest = 1e9;
    for (int j = 0; j < KinectDevice::JOINT_COUNT; ++j) {
      const double d = (vemo_Vector(p[0], p[1], p[2]) - joints[j]).length();
      nearest = std::min(nearest, d);
      nearestToJoint[j] = std::min(nearestToJoint[j], d);
    }
    farthest = std::max(farthest, nearest);
  }
  EXPECT_GT(personPoints, 1000u);
  // The widest part, the torso, reaches 23 depth pixels (16 cm) from its joints.
  EXPECT_LT(farthest, 4.0) << "a point of the person 20 cm or more from every joint";
  for (int j = 0; j < KinectDevice::JOINT_COUNT; ++j)
    EXPECT_LT(nearestToJoint[j], 0.5) << "joint " << j << " has no point of the person within 2.5 cm";
}

// The cloud is drawn in the scene: it shows where the shots with and without
// it differ, and those pixels move when the camera turns.
TEST(ViewerScene, ThePointCloudTurnsWithTheCamera) {
  VEMO_REQUIRE_DISPLAY();
  InProcessViewer viewer;
  ASSERT_TRUE(viewer.started);
  viewer.run(1.0);
  viewer.content.showPointCloud(true);
  const Shot withBefore = viewer.snap();
  viewer.content.showPointCloud(false);
  const Shot withoutBefore = viewer.snap();
  ASSERT_EQ(withBefore.w, WINDOW_W);
  ASSERT_EQ(withoutBefore.w, WINDOW_W);
  size_t before = 0;
  const std::vector<bool> cloudBefore = sceneDifference(withBefore, withoutBefore, before);
  EXPECT_GT(before, 20000u) << "the cloud covers much of the scene";

  // A small turn, a tenth of a radian, keeps the cloud in view.
  rightDrag(viewer, InProcessViewer::OUTER_X + 700, InProcessViewer::OUTER_Y + 200, 20);
  EXPECT_GT(viewer.app->getCameraModel().getPosition().y, 5.0) << "the camera turned";
  const Shot withoutAfter = viewer.snap();
  viewer.content.showPointCloud(true);
  const Shot withAfter = viewer.snap();
  ASSERT_EQ(withAfter.w, WINDOW_W);
  size_t after = 0;
  const std::vector<bool> cloudAfter = sceneDifference(withAfter, withoutAfter, after);
  EXPECT_GT(after, 10000u) << "the cloud seen from above";
  size_t moved = 0;
  for (size_t i = 0; i < cloudAfter.size(); ++i) moved += cloudAfter[i] != cloudBefore[i];
  EXPECT_GT(moved, (before + after) / 10) << "the cloud's pixels did not move with the camera";
}

// The cloud streams its points into a buffer object of the window's context,
// drawn as opaque square points: its drawing leaves the engine's point
// smoothing, blending and alpha test on and no buffer bound, and a re-created
// render window, with a new context, shows the cloud again.
TEST(ViewerScene, TheCloudLeavesTheEnginesStateAloneAndShowsAgainInARecreatedWindow) {
  VEMO_REQUIRE_DISPLAY();
  InProcessViewer viewer;
  ASSERT_TRUE(viewer.started);
  viewer.run(1.0);
  viewer.content.showPointCloud(true);
  viewer.run(0.3);
  vemo_Window* render = viewer.app->getRenderWindow();
  render->make_current();
  EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  GLint bound = -1;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);

  render->hide();
  viewer.run(0.2);
  render->show();
  viewer.run(0.5);
  const Shot with = viewer.snap();
  viewer.content.showPointCloud(false);
  const Shot without = viewer.snap();
  ASSERT_EQ(with.w, WINDOW_W);
  ASSERT_EQ(without.w, WINDOW_W);
  size_t cloudPixels = 0;
  sceneDifference(with, without, cloudPixels);
  EXPECT_GT(cloudPixels, 20000u) << "the cloud is missing from the re-created window";
}

namespace {

// A recording of a room with people walking in, in the viewer's 320 x 240
// depth pixels: a wall at 3 m, a floor rising to 2.4 m in the bottom rows, a
// no-reading band at the left edge; a long still start (several seconds, for
// the viewer to open and learn the room), then box 1 (50 x 120 pixels at
// 1.5 m) comes in from the right, box 2 (larger, 70 x 130 at 2 m) from the
// left, and both keep moving. Box 2 ends left of box 1 and is larger, so only
// following the boxes from frame to frame gives box 1 the number 1.
struct WalkInRecording {
  // 20 s at 30 frames a second: a loaded machine can take many seconds to
  // open the viewer's window, and the room must be learnt before anyone comes.
  static constexpr int STILL_FRAMES = 600;
  static constexpr int MOVING_FRAMES = 85;  // 15 a second
  static constexpr int BOX1_MM = 1500, BOX2_MM = 2000;

  struct Box {
    int u0, u1, v0, v1;  // columns [u0, u1) and rows [v0, v1)
    bool holds(int u, int v) const { return u >= u0 && u < u1 && v >= v0 && v < v1; }
  };
  // The boxes of moving frame i; an empty box is out of view.
  static Box box1(int i) {
    const int u0 = i < 20 ? 316 - 5 * i : i < 40 ? 221 - (i - 20) : 201 - (i - 40);
    return {u0, u0 + 50, 60, 180};
  }
  static Box box2(int i) {
    if (i < 20) return {0, 0, 0, 0};
    const int u1 = i < 40 ? 4 + 5 * (i - 20) : 100 + (i - 40) / 2;
    return {u1 - 70, u1, 55, 185};
  }

  static uint16_t roomMm(int u, int v) {
    if (u < 4) return 0;
    return uint16_t(v < 200 ? 3000 : 3000 - (v - 200) * 15);
  }
  // Moving frame i (-1: the still room), millimetres with the player index
  // the viewer should find.
  static uint16_t pixel(int i, int u, int v) {
    if (i >= 0 && roomMm(u, v) != 0) {
      if (box1(i).holds(u, v)) return uint16_t(BOX1_MM << 3 | 1);
      if (box2(i).holds(u, v)) return uint16_t(BOX2_MM << 3 | 2);
    }
    return uint16_t(roomMm(u, v) << 3);
  }

  // The raw file of a frame: each depth pixel covers 2 x 2 recorded readings.
  static std::vector<uint8_t> rawFrame(int i) {
    std::vector<uint8_t> raw(platform::FREENECT_DEPTH_BYTES);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const uint16_t reading = platform::freenectMillimetresToRaw(uint16_t(pixel(i, x / 2, y / 2) >> 3));
        raw[(size_t(y) * 640 + x) * 2] = uint8_t(reading & 0xFF);
        raw[(size_t(y) * 640 + x) * 2 + 1] = uint8_t(reading >> 8);
      }
    return raw;
  }

  // The depth picture the viewer should show for moving frame i: the
  // millimetres as they come back from the raw readings, with the players.
  static std::vector<uint8_t> expectedDepth(int i) {
    std::vector<uint8_t> depth(size_t(DEPTH_W) * DEPTH_H * 2);
    platform::freenectDepthToDepth(rawFrame(i).data(), depth.data());
    for (int v = 0; v < DEPTH_H; ++v)
      for (int u = 0; u < DEPTH_W; ++u) depth[(size_t(v) * DEPTH_W + u) * 2] |= uint8_t(pixel(i, u, v) & 7);
    return depth;
  }

  // Writes the folder; the still frames and all colour pictures are links to
  // one file each, since every index line needs a name of its own.
  static bool write(const std::string& folder) {
    if (mkdir(folder.c_str(), 0755) != 0) return false;
    std::vector<uint8_t> rgb(platform::FREENECT_VIDEO_BYTES, 90);
    std::string index, stillDepth, firstColor;
    double seconds = 1.0;
    for (int f = 0; f < STILL_FRAMES + MOVING_FRAMES; ++f) {
      const bool still = f < STILL_FRAMES;
      seconds += still ? 1.0 / 30.0 : 1.0 / 15.0;
      const std::string d = platform::recordingFileName(platform::RECORDING_DEPTH, seconds, uint32_t(f));
      const std::string r = platform::recordingFileName(platform::RECORDING_COLOR, seconds + 0.001, uint32_t(f));
      const bool linkDepth = still && !stillDepth.empty();
      if (linkDepth ? symlink(stillDepth.c_str(), (folder + "/" + d).c_str()) != 0
                    : !writeFile(folder + "/" + d, platform::recordingHeader(platform::RECORDING_DEPTH),
                                  rawFrame(still ? -1 : f - STILL_FRAMES)))
        return false;
      if (!firstColor.empty() ? symlink(firstColor.c_str(), (folder + "/" + r).c_str()) != 0
                              : !writeFile(folder + "/" + r, platform::recordingHeader(platform::RECORDING_COLOR), rgb))
        return false;
      if (stillDepth.empty()) stillDepth = d;
      if (firstColor.empty()) firstColor = r;
      index += d + "\n" + r + "\n";
    }
    return writeFile(folder + "/" + platform::RECORDING_INDEX, index);
  }
};

// The pixels of each box in the depth picture of a shot, by the player
// colour they show, and box 1's leftmost column.
struct BoxColours {
  size_t byPlayer[2][8] = {};
  size_t total[2] = {0, 0};
  int box1Left = DEPTH_W;

  // Pixels by player, "player: count" for those that have any.
  std::string text(int box) const {
    std::string t;
    for (int p = 0; p < 8; ++p)
      if (byPlayer[box][p] != 0) t += std::to_string(p) + ": " + std::to_string(byPlayer[box][p]) + "; ";
    return t;
  }

  explicit BoxColours(const Shot& shot) {
    const int mm[2] = {platform::freenectRawToMillimetres(platform::freenectMillimetresToRaw(WalkInRecording::BOX1_MM)),
                       platform::freenectRawToMillimetres(platform::freenectMillimetresToRaw(WalkInRecording::BOX2_MM))};
    uint8_t colour[2][8][4];
    for (int b = 0; b < 2; ++b)
      for (int p = 0; p < 8; ++p) KinectDevice::depthToColor(uint16_t(mm[b] << 3 | p), colour[b][p]);
    for (int v = 0; v < DEPTH_H; ++v)
      for (int u = 0; u < DEPTH_W; ++u) {
        const unsigned char* got = shot.at(u, WINDOW_H - DEPTH_H + v);
        for (int b = 0; b < 2; ++b)
          for (int p = 0; p < 8; ++p) {
            if (!near(got, colour[b][p][0], colour[b][p][1], colour[b][p][2], 1)) continue;
            ++byPlayer[b][p];
            ++total[b];
            if (b == 0) box1Left = std::min(box1Left, u);
          }
      }
  }
};

}  // namespace

// A recording of an empty room, then people walking in, replayed through the
// viewer: once the room is learned, box 1 shows in player 1's colour, box 2 in
// player 2's while both move, and the wall and floor in no player's colour.
TEST(ViewerScene, AReplayedRecordingShowsThePeopleWhoWalkInInTheirPlayersColours) {
  VEMO_REQUIRE_DISPLAY();
  char parent[] = "/tmp/vemo-walk-in-XXXXXX";
  ASSERT_NE(mkdtemp(parent), nullptr);
  const std::string folder = std::string(parent) + "/take";
  ASSERT_TRUE(WalkInRecording::write(folder));
  const std::vector<uint8_t> last = WalkInRecording::expectedDepth(WalkInRecording::MOVING_FRAMES - 1);

  XClient x;
  ASSERT_TRUE(x.connected());
  const uint32_t started = platform::timeGetTime();
  ChildProcess replay(VEMO_VIEWER_PATH, {}, {"--replay", folder});
  Window window = x.waitForWindow("VEMOUT Window", 20000);
  ASSERT_NE(window, 0u);
  const uint32_t windowMs = platform::timeGetTime() - started;
  std::vector<int> box1Places;  // where box 1 stood in the shots with both boxes numbered
  bool lastShows = false;
  // The replay finds and tracks the players on its own thread; a loaded
  // machine starves it, so the 26 s recording may take several times its length.
  for (uint32_t start = platform::timeGetTime(); !lastShows && platform::timeGetTime() - start < 180000;) {
    Shot shot;
    if (!x.capture(window, shot.rgb, shot.w, shot.h) || shot.w != WINDOW_W || shot.h != WINDOW_H) {
      platform::sleepMs(100);
      continue;
    }
    size_t playerPixels = 0;
    lastShows = depthRegionShows(shot, last, playerPixels);
    const BoxColours boxes(shot);
    // Both boxes wholly in view, and the room learned (while learning, no pixel has a player).
    const bool learning = boxes.byPlayer[0][0] == boxes.total[0] && boxes.byPlayer[1][0] == boxes.total[1];
    if (boxes.total[0] < 5500 || boxes.total[1] < 8500 || learning) continue;
    EXPECT_EQ(boxes.byPlayer[0][1], boxes.total[0]) << "box 1 is not all in player 1's colour: " << boxes.text(0);
    EXPECT_EQ(boxes.byPlayer[1][2], boxes.total[1]) << "box 2 is not all in player 2's colour: " << boxes.text(1);
    if (box1Places.empty() || box1Places.back() != boxes.box1Left) box1Places.push_back(boxes.box1Left);
  }
  EXPECT_TRUE(lastShows) << "the last depth picture is not the room in grey with box 1 red and box 2 green"
                         << " (the window came after " << windowMs << " ms)";
  EXPECT_GE(box1Places.size(), 2u) << "the boxes were not seen numbered while they moved";
  closeViewer(x, window, replay);
  std::filesystem::remove_all(parent);
}

// A snapshot that cannot be written whole (the disk fills: a file-size limit
// stands in for it) says so and leaves no cut file behind; the same snapshot
// without the limit is saved, so the limit alone made it fail.
TEST(ViewerScene, AFailedSnapshotLeavesNoPartialFile) {
  VEMO_REQUIRE_DISPLAY();
  const std::filesystem::path before = std::filesystem::current_path();
  const std::filesystem::path folder = tempPath("vemo-snapshot");
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  auto pngs = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".png") found.push_back(entry.path().string());
    return found;
  };
  {
    InProcessViewer viewer;
    std::filesystem::current_path(before);
    ASSERT_TRUE(viewer.started);
    viewer.run(0.5);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 2000;
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string failed = viewer.content.saveSnapshot();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(failed, "");
    EXPECT_EQ(pngs(), std::vector<std::string>()) << "a cut snapshot was left behind";

    const std::string written = viewer.content.saveSnapshot();
    ASSERT_NE(written, "");
    EXPECT_EQ(pngs(), std::vector<std::string>{written});
    EXPECT_GT(std::filesystem::file_size(written), 2000u) << "the limit would not have cut this snapshot";
  }
  std::filesystem::remove_all(folder);
}
