#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <unistd.h>

#include "engine/window/Window.h"
#include "platform/Clock.h"
#include "platform/Directory.h"
#include "support/Display.h"
#include "support/XClient.h"
#include "util/ApplicationWindow.h"

TEST(ApplicationWindow, ConstructionBuildsHiddenWindowsInTheExecutableFolder) {
  VEMO_REQUIRE_DISPLAY();
  std::string before = getCurrentDirectory();
  ASSERT_EQ(chdir("/"), 0);
  {
    vemout_ApplicationWindow app;
    EXPECT_EQ(getCurrentDirectory(), getExecutableDirectory());
    Fl_Window* outer = app.getOuterWindow();
    vemo_Window* render = app.getRenderWindow();
    EXPECT_STREQ(outer->label(), "VEMOUT Window");
    EXPECT_STREQ(render->label(), "VEMO Window");
    EXPECT_EQ(outer->w(), 512);
    EXPECT_EQ(outer->h(), 512);
    EXPECT_EQ(render->parent(), outer);
    EXPECT_EQ(render->x(), 0);
    EXPECT_EQ(render->w(), 512);
    EXPECT_FALSE(outer->shown());
    EXPECT_FALSE(app.getCameraControl());
    EXPECT_FLOAT_EQ(app.getPacer().getMsPerFrame(), 1000.0f / 60.0f);
    // Nothing is shown yet, so the loop would end at once.
    EXPECT_FALSE(app.update());
  }
  ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST(ApplicationWindow, UpdateRunsUntilTheWindowIsClosed) {
  VEMO_REQUIRE_DISPLAY();
  vemout_ApplicationWindow app;
  app.open();
  EXPECT_TRUE(app.getOuterWindow()->shown());
  EXPECT_TRUE(app.isInputActive());  // keyboard and mouse come from the X server
  EXPECT_EQ(app.getFullscreenState().outerWindow, app.getOuterWindow());
  EXPECT_FALSE(app.getFullscreenState().fullscreen);

  for (int i = 0; i < 30; ++i) ASSERT_TRUE(app.update());
  EXPECT_TRUE(app.getRenderWindow()->hasDrawn());

  app.getOuterWindow()->hide();
  EXPECT_FALSE(app.update());
}

// A window manager's close request (WM_DELETE_WINDOW to the outer window)
// ends the loop within 2 s, whenever it comes once the manager sees the
// window: before it is mapped, while it is drawn, at any step of the pacing.
TEST(ApplicationWindow, EveryCloseRequestEndsTheLoop) {
  VEMO_REQUIRE_DISPLAY();
  XClient manager;
  ASSERT_TRUE(manager.connected());
  constexpr int REQUESTS = 30;
  int ended = 0;
  for (int request = 0; request < REQUESTS; ++request) {
    vemout_ApplicationWindow app;
    app.open();
    const Window outer = static_cast<Window>(fl_xid(app.getOuterWindow()));
    int width = 0, height = 0;
    for (int step = 0; step < 500 && !manager.geometry(outer, width, height); ++step) ASSERT_TRUE(app.update());
    for (int step = 0; step < request % 6; ++step) ASSERT_TRUE(app.update());
    manager.sendDeleteWindow(outer);
    const uint32_t sent = platform::timeGetTime();
    bool running = true;
    while (running && platform::timeGetTime() - sent < 2000) running = app.update();
    EXPECT_FALSE(running) << "close request " << request << " was not acted on within 2 s";
    ended += running ? 0 : 1;
  }
  EXPECT_EQ(ended, REQUESTS);
}
