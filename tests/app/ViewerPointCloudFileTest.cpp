// The point-cloud key: the viewer on the simulated sensor, which stops on a
// known depth frame, saves that frame's points as a binary PLY; our reader
// and assimp's both find each depth pixel's point where the tracker's skeleton
// space puts it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/shape/Point.h"
#include "platform/Clock.h"
#include "platform/sensor/SimulatedSensor.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/FileText.h"
#include "support/PrintedLine.h"
#include "support/XClient.h"
#include "tracking/Skeleton.h"

namespace {

constexpr int W = 320, H = 240;
constexpr uint32_t FRAMES = 12;

// Depth frame n's points in the order the viewer writes them: row by row,
// every pixel with a reading, in metres in skeleton space.
std::vector<float> framePoints(uint32_t n) {
  std::vector<uint8_t> depth(static_cast<size_t>(W) * H * 2);
  platform::simulatedDepthFrame(n, depth.data());
  std::vector<float> points;
  for (int v = 0; v < H; ++v)
    for (int u = 0; u < W; ++u) {
      uint16_t value;
      std::memcpy(&value, &depth[(static_cast<size_t>(v) * W + u) * 2], 2);
      if ((value >> 3) == 0) continue;
      const vemotrack::Point3 p = vemotrack::pixelToSkeleton(u, v, (value >> 3) / 1000.0, W, H);
      points.insert(points.end(), {p.x, p.y, p.z});
    }
  return points;
}

bool samePoints(const std::vector<float>& got, const std::vector<float>& want, double tolerance) {
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < want.size(); ++i)
    if (std::abs(got[i] - want[i]) > tolerance) return false;
  return true;
}

// The frame among the last few the sensor delivered whose points these are; -1 for none.
int matchingFrame(const std::vector<float>& points, double tolerance) {
  for (uint32_t n = FRAMES; n + 3 > FRAMES; --n)
    if (samePoints(points, framePoints(n), tolerance)) return static_cast<int>(n);
  return -1;
}

// The positions of assimp's XML dump of the file (printed with six decimals).
std::vector<float> assimpPositions(const std::string& path) {
  const std::string xml = path + ".xml";
  std::vector<float> positions;
  if (std::system(("assimp dump '" + path + "' '" + xml + "' -x >/dev/null 2>&1").c_str()) != 0) return positions;
  const std::string text = readFile(xml);
  std::remove(xml.c_str());
  const size_t at = text.find("<Positions num=\"");
  if (at == std::string::npos) return positions;
  std::istringstream in(text.substr(at + 16));
  size_t count = 0;
  in >> count;
  in.ignore(1000, '\n');
  positions.resize(3 * count);
  for (float& value : positions) in >> value;
  if (!in) positions.clear();
  return positions;
}

TEST(ViewerPointCloudFile, TheKeySavesTheDepthFramesPointsAsPly) {
  VEMO_REQUIRE_DISPLAY();
  const std::string output = tempPath("cloud-key.txt");
  XClient x;
  ASSERT_TRUE(x.connected());
  ChildProcess viewer(VEMO_VIEWER_PATH, {"VEMO_SENSOR=sim", "VEMO_SENSOR_STOP_AFTER=" + std::to_string(FRAMES)}, {},
                      output);
  Window window = x.waitForWindow("VEMOUT Window", 20000);
  ASSERT_NE(window, 0u);
  // The sensor delivers its frames in under half a second and stops.
  platform::sleepMs(2500);
  const std::string prefix = "Point cloud saved: ";
  const std::string path = pressUntilPrinted("s", output, prefix);
  x.sendDeleteWindow(window);
  int exitCode = -1;
  EXPECT_TRUE(viewer.waitExit(20000, exitCode));
  ASSERT_FALSE(path.empty()) << "no \"" << prefix << "\" in: " << readFile(output);
  EXPECT_EQ(path.rfind(std::filesystem::current_path().string() + "/kinectviewer-", 0), 0u) << path;
  EXPECT_EQ(path.substr(path.size() - 4), ".ply");

  const std::string bytes = readFile(path);
  EXPECT_EQ(bytes.rfind("ply\nformat binary_little_endian 1.0\n", 0), 0u);
  vemo_Point cloud;
  ASSERT_TRUE(cloud.loadPLY(path));
  std::vector<float> ours;
  for (int id = 0; id < cloud.getPointCount(); ++id) ours.insert(ours.end(), cloud.getPointPosition(id), cloud.getPointPosition(id) + 3);
  const int frame = matchingFrame(ours, 1e-6);
  EXPECT_GE(frame, 0) << "the points are not those of the last depth frames (" << ours.size() / 3 << " points)";
  // Colours came along, the person stands at 2 m, the top-left pixel is wall at 3.5 m.
  EXPECT_FALSE(cloud.noPointColors());
  size_t person = 0;
  for (size_t i = 2; i < ours.size(); i += 3) person += std::abs(ours[i] - 2.0f) < 1e-6f;
  EXPECT_GT(person, 1000u);
  const vemotrack::Point3 corner = vemotrack::pixelToSkeleton(0, 0, 3.5, W, H);
  ASSERT_GE(ours.size(), 3u);
  EXPECT_FLOAT_EQ(ours[0], corner.x);
  EXPECT_FLOAT_EQ(ours[1], corner.y);
  EXPECT_FLOAT_EQ(ours[2], 3.5f);
  EXPECT_LT(ours[0], 0.0f);  // x right: the left column is at negative x
  EXPECT_GT(ours[1], 0.0f);  // y up: the top row is above the axis

  if (std::system("command -v assimp >/dev/null 2>&1") == 0) {
    const std::vector<float> theirs = assimpPositions(path);
    EXPECT_EQ(theirs.size(), ours.size());
    EXPECT_EQ(matchingFrame(theirs, 2e-6), frame) << "assimp reads other points";
  }
  std::filesystem::remove(path);
  std::filesystem::remove(output);
}

}  // namespace
