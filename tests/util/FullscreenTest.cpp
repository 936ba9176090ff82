/*
 * Tests display-mode choice and entering or leaving fullscreen, with ScriptedModes standing in for
 * the desktop: it lists scripted modes, records each change, counts restores and can refuse. The
 * fixture installs it and recordMessage as the desktop services in SetUp, and puts the defaults
 * back in TearDown. The mode-choosing tests need no display. The window tests build a shown outer
 * window holding a render window through ShownWindows.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <string>
#include <vector>

#include "engine/window/Window.h"
#include "support/Display.h"
#include "util/ApplicationWindow.h"
#include "util/Fullscreen.h"

namespace {

// The desktop is 1920 x 1080 at 24 bits and 60 Hz. mode() serves the scripted list with a bounds
// check, and change() records each accepted mode unless refuseChange is set.
class ScriptedModes final : public platform::DisplaySettings {
public:
  platform::DisplayMode desktop{1920, 1080, 24, 60};
  std::vector<platform::DisplayMode> modes;
  bool refuseChange = false;
  std::vector<platform::DisplayMode> changes;
  int restores = 0;

  bool current(platform::DisplayMode& m) override {
    m = desktop;
    return true;
  }
  bool mode(int index, platform::DisplayMode& m) override {
    if (index < 0 || static_cast<size_t>(index) >= modes.size()) return false;
    m = modes[static_cast<size_t>(index)];
    return true;
  }
  bool change(const platform::DisplayMode& m) override {
    if (refuseChange) return false;
    changes.push_back(m);
    return true;
  }
  bool restore() override {
    ++restores;
    return true;
  }
};

// recordMessage keeps nothing itself, so each shown message is stored here as "caption|text";
// SetUp clears the list before each test.
std::vector<std::string> messages;
void recordMessage(const char* caption, const char* text) { messages.push_back(std::string(caption) + "|" + text); }

// A 960 x 544 render window filling its outer window, shown at (130, 90).
struct ShownWindows {
  // outer is built before this body runs, and an FLTK window begins its group on construction, so
  // the new render window becomes outer's child until end() closes the group.
  ShownWindows() {
    render = new vemo_Window(0, 0, 960, 544, "render");
    outer.end();
    outer.show();
    pumpEvents(0.2);
    state.outerWindow = &outer;
    state.renderWindow = render;
  }
  Fl_Window outer{130, 90, 960, 544, "outer"};
  vemo_Window* render;  // owned by outer
  vemout_FullscreenState state;
};

class FullscreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    messages.clear();
    desktopServices().displaySettings = &modes;
    desktopServices().showMessage = recordMessage;
    // The three 1024 x 768 entries differ in refresh and depth, so choosing must filter on both.
    modes.modes = {{640, 480, 24, 60},  {1024, 768, 24, 75}, {1024, 768, 16, 60},
                   {1024, 768, 24, 60}, {1280, 720, 24, 60}, {1920, 1080, 24, 60}};
  }
  void TearDown() override { desktopServices() = vemout_DesktopServices(); }
  ScriptedModes modes;
};

}  // namespace

// 960 x 544 skips 1024 x 768 at 75 Hz and at 16 bits and takes the 24-bit 60 Hz entry. 1100 x 700
// takes 1280 x 720. No mode is 2000 wide, so that case finds nothing.
TEST_F(FullscreenTest, ChoosesTheFirstLargeEnoughModeAtTheDesktopDepthAnd60Hz) {
  struct Case {
    int w, h;
    bool found;
    int chosenW, chosenH;
  } cases[] = {{960, 544, true, 1024, 768}, {640, 480, true, 640, 480}, {1100, 700, true, 1280, 720},
               {1920, 1080, true, 1920, 1080}, {2000, 100, false, 0, 0}};
  for (const Case& c : cases) {
    platform::DisplayMode chosen;
    ASSERT_EQ(chooseDisplayMode(modes, modes.desktop, c.w, c.h, chosen), c.found) << c.w << "x" << c.h;
    if (!c.found) continue;
    EXPECT_EQ(chosen.width, c.chosenW);
    EXPECT_EQ(chosen.height, c.chosenH);
    EXPECT_EQ(chosen.refresh, 60);
    EXPECT_EQ(chosen.depth, 24);
  }
}

// X servers list the preferred (largest) mode first; the smallest that holds
// the window is the one wanted, whatever its place in the list.
TEST_F(FullscreenTest, ChoosesTheSmallestFittingModeWhateverTheServersOrder) {
  // 1024 x 576 at 24 bits and 60 Hz is the smallest that holds 960 x 544. 800 x 600 is too narrow,
  // and the other 1024 x 576 entries have the wrong refresh or depth.
  modes.modes = {{1920, 1080, 24, 60}, {1280, 720, 24, 60}, {1024, 768, 24, 60}, {1024, 576, 24, 75},
                 {1024, 576, 16, 60},  {1024, 576, 24, 60}, {1024, 600, 24, 60}, {800, 600, 24, 60}};
  platform::DisplayMode chosen;
  ASSERT_TRUE(chooseDisplayMode(modes, modes.desktop, 960, 544, chosen));
  EXPECT_EQ(chosen.width, 1024);
  EXPECT_EQ(chosen.height, 576);
  EXPECT_EQ(chosen.refresh, 60);
  EXPECT_EQ(chosen.depth, 24);

  vemout_FullscreenState state;
  // A successful set returns 1, records one change and stores the new screen size in the state.
  ASSERT_EQ(changeDisplayMode(DISPLAY_MODE_SET, state, 0, 960, 544), 1);
  ASSERT_EQ(modes.changes.size(), 1u);
  EXPECT_EQ(modes.changes[0].width, 1024);
  EXPECT_EQ(modes.changes[0].height, 576);
  EXPECT_EQ(state.screenWidth, 1024);
  EXPECT_EQ(state.screenHeight, 576);
}

TEST_F(FullscreenTest, DesktopSizedWindowChangesNoMode) {
  vemout_FullscreenState state;
  // A window as large as the desktop needs no switch, so nothing is recorded, yet the screen size
  // is still stored.
  EXPECT_EQ(changeDisplayMode(DISPLAY_MODE_SET, state, 0, 1920, 1080), 1);
  EXPECT_TRUE(modes.changes.empty());
  EXPECT_EQ(state.screenWidth, 1920);
  // Restoring clears the stored width and calls restore once. A request other than set or restore
  // also returns 1.
  EXPECT_EQ(changeDisplayMode(DISPLAY_MODE_RESTORE, state, 0, 0, 0), 1);
  EXPECT_EQ(state.screenWidth, 0);
  EXPECT_EQ(modes.restores, 1);
  EXPECT_EQ(changeDisplayMode(7, state, 0, 0, 0), 1);
}

TEST_F(FullscreenTest, RefusedSwitchReportsFailureWithNoScreenSize) {
  modes.refuseChange = true;
  vemout_FullscreenState state;
  EXPECT_EQ(changeDisplayMode(DISPLAY_MODE_SET, state, 0, 960, 544), 0);
  EXPECT_EQ(state.screenWidth, 0);
  EXPECT_EQ(state.screenHeight, 0);
}

TEST_F(FullscreenTest, EnterCentresTheRenderWindowAndLeaveRestoresEverything) {
  VEMO_REQUIRE_DISPLAY();
  ShownWindows shown;
  Fl_Window& outer = shown.outer;
  vemo_Window& render = *shown.render;
  vemout_FullscreenState& state = shown.state;

  ASSERT_TRUE(enterFullscreen(state));
  EXPECT_TRUE(state.fullscreen);
  ASSERT_EQ(modes.changes.size(), 1u);
  EXPECT_EQ(modes.changes[0].width, 1024);
  // The fixture's list gives 1024 x 768, so the render window sits at (1024 − 960) / 2 = 32 and
  // (768 − 544) / 2 = 112.
  EXPECT_EQ(render.x(), (1024 - 960) / 2);
  EXPECT_EQ(render.y(), (768 - 544) / 2);
  EXPECT_EQ(outer.w(), 1024);
  // A second enter while already fullscreen reports success without switching again.
  EXPECT_TRUE(enterFullscreen(state));  // already on: nothing more happens
  EXPECT_EQ(modes.changes.size(), 1u);

  leaveFullscreen(state);
  pumpEvents(0.2);
  EXPECT_FALSE(state.fullscreen);
  EXPECT_EQ(modes.restores, 1);
  EXPECT_EQ(render.x(), 0);
  EXPECT_EQ(render.w(), 960);
  EXPECT_EQ(outer.w(), 960);
  EXPECT_EQ(outer.h(), 544);
  EXPECT_TRUE(messages.empty());
}

TEST_F(FullscreenTest, NoFittingModeKeepsWindowedModeAndShowsTheMessage) {
  VEMO_REQUIRE_DISPLAY();
  // 640 x 480 is too small and 1024 x 768 runs at 75 Hz, so no mode qualifies.
  modes.modes = {{640, 480, 24, 60}, {1024, 768, 24, 75}};
  ShownWindows shown;
  Fl_Window& outer = shown.outer;
  vemout_FullscreenState& state = shown.state;

  EXPECT_FALSE(enterFullscreen(state));
  pumpEvents(0.2);
  EXPECT_FALSE(state.fullscreen);
  EXPECT_TRUE(modes.changes.empty());
  EXPECT_EQ(outer.w(), 960);
  EXPECT_EQ(outer.h(), 544);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], std::string(FULLSCREEN_FAILED_CAPTION) + "|" + FULLSCREEN_FAILED_TEXT);
  EXPECT_EQ(messages[0].substr(0, messages[0].find('|')), "フルスクリーン化失敗");
}
