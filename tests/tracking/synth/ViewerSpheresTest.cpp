// The viewer replaying a rendered recording of a standing person, through
// --replay and through libfreenect's replay library: the red joint spheres it
// draws sit on the person. The true joints are projected with the viewer's
// default camera (at (0, 0, 100) looking at the origin, 40 degrees of
// vertical field of view, 960 x 544, 20 scene units a metre) and compared
// with the sphere pixels read back from the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/FakenectRecording.h"
#include "support/FileText.h"
#include "support/XClient.h"
#include "tracking/synth/RecordingWriter.h"

namespace {

constexpr int WINDOW_W = 960, WINDOW_H = 544;
constexpr double UNITS_PER_METRE = 20.0;
constexpr double CAMERA_Z = 100.0;
constexpr double FOCAL_PX = (WINDOW_H / 2.0) / 0.36397023426620234;  // tan(20 degrees)
constexpr int JOINTS = 20;
// The standing person's frames after the empty room (one second); the
// spheres are read during the last of the two seconds and after it.
constexpr int PERSON_FRAMES = 60;

struct ScreenJoint {
  double u, v;
  double pxPerMetre;  // at the joint's depth
};

// The last TRUTH.csv row's joints, on the screen.
std::vector<ScreenJoint> projectedTruth(const std::string& folder) {
  std::istringstream rows(readFile(folder + "/TRUTH.csv"));
  std::string row, last;
  while (std::getline(rows, row))
    if (!row.empty()) last = row;
  std::vector<double> values;
  std::istringstream fields(last);
  std::string field;
  while (std::getline(fields, field, ',')) values.push_back(std::atof(field.c_str()));
  std::vector<ScreenJoint> joints;
  if (values.size() < 2 + 3 * JOINTS) return joints;
  for (int j = 0; j < JOINTS; ++j) {
    const double x = values[2 + 3 * j] * UNITS_PER_METRE, y = values[3 + 3 * j] * UNITS_PER_METRE,
                 z = values[4 + 3 * j] * UNITS_PER_METRE;
    const double distance = CAMERA_Z - z;
    joints.push_back({WINDOW_W / 2.0 + x / distance * FOCAL_PX, WINDOW_H / 2.0 - y / distance * FOCAL_PX,
                      FOCAL_PX * UNITS_PER_METRE / distance});
  }
  return joints;
}

// The lit red of the spheres (the ambient light keeps green and blue at about
// 90), outside the two pictures on the left and off the middle rows where the
// red X axis and the grid, seen edge on, run.
std::vector<std::pair<int, int>> spherePixels(const std::vector<unsigned char>& rgb) {
  std::vector<std::pair<int, int>> found;
  for (int y = 0; y < WINDOW_H; ++y) {
    if (std::abs(y - WINDOW_H / 2) <= 4) continue;
    for (int x = 320; x < WINDOW_W; ++x) {
      const unsigned char* p = &rgb[(static_cast<size_t>(y) * WINDOW_W + x) * 3];
      if (p[1] >= 60 && p[0] >= p[1] + 40 && std::abs(p[1] - p[2]) <= 8) found.emplace_back(x, y);
    }
  }
  return found;
}

struct SphereCheck {
  int compared = 0;  // joints whose sphere lies wholly inside the window
  int within10cm = -1;
  double worstCm = 0;
  double strayCm = 0;  // the sphere pixel farthest from every true joint
  std::string text;
};

// The feet of a person standing 2 to 3 m away lie below the window's bottom
// edge; only joints whose whole sphere (radius 5 cm) shows are compared.
SphereCheck compare(const std::vector<ScreenJoint>& truth, const std::vector<std::pair<int, int>>& pixels) {
  SphereCheck check;
  check.within10cm = 0;
  std::ostringstream text;
  for (int j = 0; j < JOINTS; ++j) {
    const double radius = truth[j].pxPerMetre * 0.05;
    if (truth[j].u < 320 + radius || truth[j].u > WINDOW_W - radius || truth[j].v < radius ||
        truth[j].v > WINDOW_H - radius) {
      continue;
    }
    double nearest = 1e9;
    for (const auto& p : pixels) nearest = std::min(nearest, std::hypot(p.first - truth[j].u, p.second - truth[j].v));
    const double cm = nearest / truth[j].pxPerMetre * 100.0;
    ++check.compared;
    check.within10cm += cm <= 10.0;
    check.worstCm = std::max(check.worstCm, cm);
    text << " j" << j << " " << std::lround(cm);
  }
  for (const auto& p : pixels) {
    double nearest = 1e9;
    for (const ScreenJoint& t : truth)
      nearest = std::min(nearest, std::hypot(p.first - t.u, p.second - t.v) / t.pxPerMetre * 100.0);
    check.strayCm = std::max(check.strayCm, nearest);
  }
  check.text = "cm from each true joint in view to the nearest sphere pixel:" + text.str();
  return check;
}

class ViewerSpheres : public testing::TestWithParam<bool> {
protected:
  static void SetUpTestSuite() {
    folder_ = new std::string(tempPath("vemo-spheres") + "/standing");
    std::filesystem::create_directories(std::filesystem::path(*folder_).parent_path());
    vemosynth::ScenePlan plan;
    std::string problem;
    ASSERT_TRUE(vemosynth::presetScene("standing", 1, "", plan, problem)) << problem;
    plan.frames = PERSON_FRAMES;
    vemosynth::WriteOptions options;
    options.stillColor = true;
    ASSERT_TRUE(vemosynth::writeRecording(plan, *folder_, options, problem)) << problem;
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(std::filesystem::path(*folder_).parent_path());
    delete folder_;
  }
  static std::string* folder_;
};
std::string* ViewerSpheres::folder_ = nullptr;

// Through the viewer's own replay the last frame stays shown; libfreenect's
// replay library ends the program after its last frame, so that route is
// captured during the recording's last second.
TEST_P(ViewerSpheres, TheJointSpheresSitOnThePerson) {
  VEMO_REQUIRE_DISPLAY();
  const bool throughLibfreenect = GetParam();
  const std::vector<ScreenJoint> truth = projectedTruth(*folder_);
  ASSERT_EQ(truth.size(), size_t(JOINTS));
  XClient x;
  ASSERT_TRUE(x.connected());
  std::unique_ptr<ChildProcess> viewer;
  if (throughLibfreenect)
    viewer.reset(new ChildProcess(VEMO_VIEWER_PATH, {std::string("LD_LIBRARY_PATH=") + REPLAY_LIBRARY_DIR,
                                                     "FAKENECT_PATH=" + *folder_, "VEMO_SENSOR=freenect"}));
  else
    viewer.reset(new ChildProcess(VEMO_VIEWER_PATH, {}, {"--replay", *folder_}));
  // Found by the process id: other tests' viewers may show at the same time.
  std::vector<Window> windows;
  for (int tries = 0; tries < 1000 && windows.size() < 2; ++tries) {
    platform::sleepMs(20);
    windows = viewer->started() ? x.windowsOfProcess(viewer->pid()) : windows;
  }
  ASSERT_EQ(windows.size(), 2u) << "the viewer's window did not show";
  const Window window = windows[0];

  // Keep the best of the shots: on a loaded machine the replay may lag.
  SphereCheck best;
  const uint32_t start = platform::timeGetTime();
  while (platform::timeGetTime() - start < 20000 && (best.within10cm < best.compared || best.compared == 0)) {
    platform::sleepMs(250);
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    if (!x.capture(window, rgb, w, h) || w != WINDOW_W || h != WINDOW_H) {
      if (throughLibfreenect && best.within10cm >= 0) break;  // the library ended the program
      continue;
    }
    const std::vector<std::pair<int, int>> pixels = spherePixels(rgb);
    if (pixels.empty()) continue;
    const SphereCheck check = compare(truth, pixels);
    if (check.within10cm > best.within10cm) best = check;
  }
  // A standing person facing the sensor: the tracker gets nearly every joint
  // within 10 cm; spheres left at the origin would miss the head and hands by
  // more than half a metre.
  std::printf("best shot: %d of %d joints in view within 10 cm, worst %.1f cm, farthest sphere pixel %.1f cm\n",
              best.within10cm, best.compared, best.worstCm, best.strayCm);
  EXPECT_GE(best.compared, 14) << "too few joints in view: " << best.text;
  EXPECT_GE(best.within10cm, best.compared - 2) << best.text;
  EXPECT_LE(best.worstCm, 25.0) << best.text;
  EXPECT_LE(best.strayCm, 30.0) << "a sphere lies away from the person; " << best.text;
  x.sendDeleteWindow(window);
  int exitCode = -1;
  viewer->waitExit(20000, exitCode);
}

INSTANTIATE_TEST_SUITE_P(Replay, ViewerSpheres, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "ThroughLibfreenect" : "ThroughTheViewersReplay";
                         });

}  // namespace
