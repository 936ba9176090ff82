#include <gtest/gtest.h>

#include <vector>

#include "platform/Clock.h"
#include "support/ChildProcess.h"
#include "support/Display.h"
#include "support/XClient.h"

TEST(Viewer, OpensItsWindowAndExitsWithZeroWhenClosed) {
  VEMO_REQUIRE_DISPLAY();
  XClient x;
  ASSERT_TRUE(x.connected());
  ChildProcess viewer(VEMO_VIEWER_PATH, {"VEMO_SENSOR=sim"});
  ASSERT_TRUE(viewer.started());

  Window window = x.waitForWindow("VEMOUT Window", 20000);
  ASSERT_NE(window, 0u) << "the viewer's window did not appear";
  int width = 0, height = 0;
  ASSERT_TRUE(x.geometry(window, width, height));
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 544);
  // The render window is created as the outer window's X child once both are shown.
  int cx = -1, cy = -1, cw = 0, ch = 0;
  bool hasChild = false;
  for (int tries = 0; tries < 500 && !hasChild; ++tries) {
    hasChild = x.firstChildGeometry(window, cx, cy, cw, ch);
    if (!hasChild) platform::sleepMs(20);
  }
  ASSERT_TRUE(hasChild);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 0);
  EXPECT_EQ(cw, 960);
  EXPECT_EQ(ch, 544);

  x.sendDeleteWindow(window);
  int exitCode = -1;
  ASSERT_TRUE(viewer.waitExit(20000, exitCode)) << "the viewer did not end after the close request";
  EXPECT_EQ(exitCode, 0);
}

// Every window of the viewer that a tool finds by its process id takes a
// window manager's close request: each run asks one of them, at a different
// moment after the window shows. Within 2 s the viewer's windows must be gone
// (a lost request leaves them shown for good); the exit, which the sanitizers
// slow down, must then come with 0.
TEST(Viewer, EveryCloseRequestToAnyOfItsWindowsEndsItWithZero) {
  VEMO_REQUIRE_DISPLAY();
  XClient x;
  ASSERT_TRUE(x.connected());
  constexpr int RUNS = 10;
  int ended = 0;
  for (int run = 0; run < RUNS; ++run) {
    ChildProcess viewer(VEMO_VIEWER_PATH, {"VEMO_SENSOR=sim"});
    ASSERT_TRUE(viewer.started());
    // Found by the process id, not the title: other tests' viewers may show too.
    std::vector<Window> windows;
    for (int tries = 0; tries < 1000 && windows.size() < 2; ++tries) {
      platform::sleepMs(20);
      windows = x.windowsOfProcess(viewer.pid());
    }
    ASSERT_EQ(windows.size(), 2u) << "the outer and the render window should show with the viewer's process id";
    platform::sleepMs(run * 90);
    x.sendDeleteWindow(windows[run % 2]);
    const uint32_t sent = platform::timeGetTime();
    while (!x.windowsOfProcess(viewer.pid()).empty() && platform::timeGetTime() - sent < 2000) platform::sleepMs(10);
    EXPECT_TRUE(x.windowsOfProcess(viewer.pid()).empty())
        << "run " << run << ": the windows still show 2 s after the request to window " << run % 2;
    int exitCode = -1;
    const bool exited = viewer.waitExit(20000, exitCode);
    EXPECT_TRUE(exited && exitCode == 0) << "run " << run << ": no exit with 0";
    ended += exited && exitCode == 0 ? 1 : 0;
  }
  EXPECT_EQ(ended, RUNS);
}
