#include <gtest/gtest.h>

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
