// GoogleTest before Xlib, whose None macro would break it.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/FakenectRecording.h"
#include "support/XClient.h"
#include "support/FileText.h"

namespace {

void pressReturn() { ASSERT_EQ(std::system("xdotool key Return"), 0); }

}  // namespace

class ViewerWithoutSensor : public ::testing::TestWithParam<const char*> {};

TEST_P(ViewerWithoutSensor, ShowsBothAlertsOpensNoWindowAndExitsWithMinusOne) {
  VEMO_REQUIRE_DISPLAY();
  XClient x;
  ASSERT_TRUE(x.connected());
  ChildProcess viewer(VEMO_VIEWER_PATH, {std::string("VEMO_SENSOR=") + GetParam()});
  ASSERT_TRUE(viewer.started());

  // The device's own alert, then the content's: two dialogs, one after the other.
  const Window first = x.waitForDialog("VEMOUT Window", 20000);
  ASSERT_NE(first, 0u) << "no alert appeared";
  EXPECT_EQ(x.waitForWindow("VEMOUT Window", 0), 0u);
  pressReturn();
  int exitCode = 0;
  ASSERT_FALSE(viewer.waitExit(300, exitCode)) << "the viewer ended after one alert";
  const Window second = x.waitForDialog("VEMOUT Window", 20000);
  ASSERT_NE(second, 0u) << "the second alert did not appear";
  pressReturn();

  ASSERT_TRUE(viewer.waitExit(20000, exitCode)) << "the viewer did not end after the alerts";
  EXPECT_EQ(exitCode, 255);
  EXPECT_EQ(x.waitForWindow("VEMOUT Window", 0), 0u);
}

// "none" offers no sensor; "freenect" finds no device on a machine without one.
INSTANTIATE_TEST_SUITE_P(Settings, ViewerWithoutSensor, ::testing::Values("none", "freenect"));

TEST(ViewerWithSimulatedSensor, KeepsRunningWhenFrameRequestsFail) {
  VEMO_REQUIRE_DISPLAY();
  XClient x;
  ASSERT_TRUE(x.connected());
  ChildProcess viewer(VEMO_VIEWER_PATH, {"VEMO_SENSOR=sim", "VEMO_SENSOR_FAIL_AFTER=10"});
  ASSERT_TRUE(viewer.started());
  Window window = x.waitForWindow("VEMOUT Window", 20000);
  ASSERT_NE(window, 0u);
  // Well past the failure, the frame loop still runs and still closes normally.
  platform::sleepMs(1500);
  int exitCode = -1;
  ASSERT_FALSE(viewer.waitExit(0, exitCode));
  x.sendDeleteWindow(window);
  ASSERT_TRUE(viewer.waitExit(20000, exitCode));
  EXPECT_EQ(exitCode, 0);
}

// The replay library calls exit(1) on the sensor thread when a file of the
// index is missing, or on reading the index when the folder has none.
TEST(ViewerWithReplayLibrary, EndsWithTheLibrarysCodeWhenItGivesUp) {
  VEMO_REQUIRE_DISPLAY();
  const std::string folder = writeRecording();
  ASSERT_FALSE(folder.empty());
  ASSERT_EQ(std::remove(recordedFile(folder, 'd', 1).c_str()), 0);
  for (const std::string& replayed : {folder, folder + "/nowhere"}) {
    SCOPED_TRACE(replayed);
    const std::string output = folder + "/viewer-output.txt";
    ChildProcess viewer(VEMO_VIEWER_PATH,
                        {std::string("LD_LIBRARY_PATH=") + REPLAY_LIBRARY_DIR, "FAKENECT_PATH=" + replayed,
                         "VEMO_SENSOR=freenect"},
                        {}, output);
    ASSERT_TRUE(viewer.started());
    int exitCode = -1;
    ASSERT_TRUE(viewer.waitExit(30000, exitCode)) << "no normal exit: " << readFile(output);
    EXPECT_EQ(exitCode, 1) << readFile(output);
    const std::string text = readFile(output);
    EXPECT_NE(text.find("Error: Cannot open file"), std::string::npos) << text;
    EXPECT_EQ(text.find("Sanitizer"), std::string::npos) << text;
    EXPECT_EQ(text.find("terminate called"), std::string::npos) << text;
  }
  removeRecording(folder);
}
