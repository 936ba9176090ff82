// Scenes and the recordings written of them: the truth lies inside the
// rendered bodies, persons come and go on their frames, and the folder is
// one the replay reads, with TRUTH.csv naming its depth files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/sensor/Recording.h"
#include "tracking/synth/RecordingWriter.h"

using namespace vemosynth;
using namespace vemotrack;

namespace {

// EXPECT rather than ASSERT, so a refused preset still returns a default plan and the test reports
// the problem.
ScenePlan preset(const std::string& name, uint64_t seed) {
  ScenePlan plan;
  std::string problem;
  EXPECT_TRUE(presetScene(name, seed, "", plan, problem)) << problem;
  return plan;
}

// A file that cannot be opened gives an empty list, which makes the size checks fail.
std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST(SynthScene, EveryJointLiesInsideTheBodyItsPixelShows) {
  for (uint64_t seed : {1u, 2u, 3u}) {
    ScenePlan plan = preset("standing", seed);
    // Effects are off, so labels and true depth show the bare bodies.
    plan.effects.shadow = plan.effects.edgeDropouts = plan.effects.noise = false;
    SceneRenderer scene(1);
    std::string problem;
    ASSERT_TRUE(scene.open(plan, problem)) << problem;
    scene.render(plan.emptyFrames + 10);
    ASSERT_EQ(scene.truth().size(), 1u);
    const PersonTruth& t = scene.truth()[0];
    for (int j = 0; j < JOINT_COUNT; ++j) {
      double u, v;
      // Projects onto the 640-by-480 picture of a step-1 renderer; the index below is row-major at
      // that width.
      skeletonToPixel(t.joints[j], 640, 480, &u, &v);
      const size_t i = size_t(std::lround(v)) * 640 + size_t(std::lround(u));
      SCOPED_TRACE(testing::Message() << "seed " << seed << " joint " << j);
      ASSERT_EQ(scene.picture().labels()[i], 1);
      // The joint must lie between 0.005 and 0.2 behind the visible surface at its pixel.
      const double inside = t.joints[j].z - scene.picture().trueDepth()[i];
      EXPECT_GT(inside, 0.005);
      EXPECT_LT(inside, 0.2);
    }
  }
}

TEST(SynthScene, EmptyRoomFirstThenThePerson) {
  const ScenePlan plan = preset("walking", 4);
  SceneRenderer scene(2);
  std::string problem;
  ASSERT_TRUE(scene.open(plan, problem)) << problem;
  // Frame 0 still shows the empty room; frame emptyFrames is the first with the person.
  scene.render(0);
  EXPECT_TRUE(scene.truth().empty());
  scene.render(plan.emptyFrames);
  ASSERT_EQ(scene.truth().size(), 1u);
  EXPECT_EQ(scene.truth()[0].person, 1);
  EXPECT_GT(scene.truth()[0].joints[JOINT_HIP_CENTER].z, 1.2);
}

TEST(SynthScene, PersonWalksInAndOut) {
  const ScenePlan plan = preset("enter-leave", 2);
  SceneRenderer scene(2);
  std::string problem;
  ASSERT_TRUE(scene.open(plan, problem)) << problem;
  std::vector<int> shown;
  // Samples every 5th frame after the empty room; the first and last samples show no joint, and
  // some sample shows all of them.
  for (int f = plan.emptyFrames; f < scene.frameCount(); f += 5) {
    scene.render(f);
    shown.push_back(scene.truth().empty() ? 0 : scene.truth()[0].jointsInView);
  }
  EXPECT_EQ(shown.front(), 0);
  EXPECT_EQ(shown.back(), 0);
  EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), JOINT_COUNT);
}

TEST(SynthScene, TwoPersonsAreTwoBodies) {
  const ScenePlan plan = preset("two", 9);
  SceneRenderer scene(2);
  std::string problem;
  ASSERT_TRUE(scene.open(plan, problem)) << problem;
  scene.render(plan.emptyFrames + 20);
  ASSERT_EQ(scene.truth().size(), 2u);
  // Person 0 stands to the left of person 1, by hip-centre x.
  EXPECT_LT(scene.truth()[0].joints[JOINT_HIP_CENTER].x, scene.truth()[1].joints[JOINT_HIP_CENTER].x);
}

TEST(SynthScene, UnknownNamesAreRefused) {
  ScenePlan plan;
  std::string problem;
  EXPECT_FALSE(presetScene("juggling", 1, "", plan, problem));
  EXPECT_NE(problem.find("juggling"), std::string::npos);
  plan = preset("arms", 1);
  // A script name that does not exist is refused by open, not by presetScene, and the message
  // names it.
  plan.persons[0].script.push_back("cartwheel");
  SceneRenderer scene(2);
  EXPECT_FALSE(scene.open(plan, problem));
  EXPECT_NE(problem.find("cartwheel"), std::string::npos);
}

TEST(RecordingWriter, WritesAFolderTheReplayReadsWithItsTruth) {
  // mkdtemp replaces the six X characters and creates the folder; the recording goes into a
  // subfolder, rec, that does not exist yet.
  char name[] = "/tmp/vemo-synth-XXXXXX";
  ASSERT_NE(mkdtemp(name), nullptr);
  const std::string folder = std::string(name) + "/rec";
  ScenePlan plan = preset("standing", 6);
  plan.emptyFrames = 3;
  plan.frames = 4;
  WriteOptions options;
  options.stillColor = true;
  std::string problem;
  ASSERT_TRUE(writeRecording(plan, folder, options, problem)) << problem;

  std::vector<platform::RecordingEntry> entries;
  std::vector<std::string> skipped;
  ASSERT_TRUE(platform::readRecordingIndex(folder, entries, skipped, problem)) << problem;
  EXPECT_TRUE(skipped.empty());
  // 3 empty frames plus 4 frames make 7 frames, with two entries each: 'r' at even positions and
  // 'd' at odd ones.
  ASSERT_EQ(entries.size(), 14u);
  ASSERT_TRUE(platform::checkRecordingFiles(folder, problem)) << problem;
  std::vector<std::string> depthFiles;
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].kind, i % 2 ? 'd' : 'r');
    if (i % 2) depthFiles.push_back(entries[i].name);
    if (i >= 2) {
      // Times must rise strictly within each kind.
      EXPECT_GT(entries[i].seconds, entries[i - 2].seconds);
    }
  }

  const std::vector<std::string> truth = lines(folder + "/TRUTH.csv");
  // One header line plus one row per frame that shows the person, here 4.
  ASSERT_EQ(truth.size(), 5u);
  std::string header = "file,player";
  for (int j = 0; j < 20; ++j) header += ",j" + std::to_string(j) + "_x,j" + std::to_string(j) + "_y,j" + std::to_string(j) + "_z";
  EXPECT_EQ(truth[0], header + ",pixels,joints_in_view");
  for (size_t r = 1; r < truth.size(); ++r) {
    std::stringstream row(truth[r]);
    std::string file, cell;
    std::getline(row, file, ',');
    EXPECT_EQ(file, depthFiles[plan.emptyFrames + r - 1]);
    int cells = 1;
    while (std::getline(row, cell, ',')) ++cells;
    // The file name, the player, 20 joints × 3 coordinates, pixels and joints_in_view give 64
    // cells.
    EXPECT_EQ(cells, 2 + 60 + 2);
  }

  // The last depth file holds the renderer's readings of that frame.
  SceneRenderer scene(1);
  ASSERT_TRUE(scene.open(plan, problem));
  scene.render(scene.frameCount() - 1);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::readRecordingFrame(folder + "/" + depthFiles.back(), 'd', bytes, problem)) << problem;
  const std::vector<uint16_t>& raw = scene.picture().raw();
  ASSERT_EQ(bytes.size(), raw.size() * 2);
  for (size_t i = 0; i < raw.size(); i += 97) {
    // Each reading is stored as two bytes, low byte first.
    ASSERT_EQ(bytes[2 * i] | (bytes[2 * i + 1] << 8), raw[i]) << i;
  }

  // Writing into a folder that already holds a recording is refused.
  EXPECT_FALSE(writeRecording(plan, folder, options, problem));
  EXPECT_NE(problem.find("already holds a recording"), std::string::npos);
  // Removes the whole temporary folder, with the recording inside it.
  EXPECT_EQ(std::system(("rm -rf " + std::string(name)).c_str()), 0);
}
