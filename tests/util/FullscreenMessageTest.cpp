#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/window/Window.h"
#include "support/Display.h"
#include "util/Fullscreen.h"

namespace {

// A desktop that offers no mode at all, so switching always fails.
class NoModes final : public platform::DisplaySettings {
public:
  bool current(platform::DisplayMode& m) override {
    m = {1920, 1080, 24, 60};
    return true;
  }
  bool mode(int, platform::DisplayMode&) override { return false; }
  bool change(const platform::DisplayMode&) override { return false; }
  bool restore() override { return true; }
};

// The message box's pixels as 0xRRGGBB, read back from the X server.
struct BoxShot {
  std::vector<unsigned long> pixels;
  int w = 0, h = 0;
  int waits = 0;
  bool seen = false;
};

Fl_Window* messageBox() {
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
    if (w->label() != nullptr && std::strcmp(w->label(), FULLSCREEN_FAILED_CAPTION) == 0) return w;
  return nullptr;
}

// Runs inside the message box's own event loop: reads the box and closes it.
void captureAndClose(void* data) {
  BoxShot& shot = *static_cast<BoxShot*>(data);
  Fl_Window* box = messageBox();
  // Shown is not yet drawn: the box gets a few of its own loop's turns first.
  if (box == nullptr || !box->shown() || ++shot.waits < 5) {
    Fl::repeat_timeout(0.1, captureAndClose, data);
    return;
  }
  Fl::flush();
  XSync(fl_display, False);
  XImage* image = XGetImage(fl_display, fl_xid(box), 0, 0, box->w(), box->h(), AllPlanes, ZPixmap);
  if (image != nullptr) {
    shot.w = box->w();
    shot.h = box->h();
    for (int y = 0; y < shot.h; ++y)
      for (int x = 0; x < shot.w; ++x) shot.pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    shot.seen = true;
  }
  box->hide();
}

// Columns of dark text pixels in the text area (right of the icon, above the
// button) that differ from one another. A font without the glyphs draws the
// same empty box for every character, which gives a handful of column
// patterns; real glyphs give hundreds.
size_t distinctInkColumns(const BoxShot& shot) {
  const int left = 65, bottom = shot.h - 45;
  std::set<std::vector<bool>> columns;
  for (int x = left; x < shot.w; ++x) {
    std::vector<bool> ink(static_cast<size_t>(bottom > 0 ? bottom : 0));
    bool any = false;
    for (int y = 0; y < bottom; ++y) {
      const unsigned long p = shot.pixels[static_cast<size_t>(y) * shot.w + x];
      const bool dark = ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96;
      ink[static_cast<size_t>(y)] = dark;
      any = any || dark;
    }
    if (any) columns.insert(ink);
  }
  return columns.size();
}

}  // namespace

TEST(FullscreenMessage, JapaneseTextIsDrawnWithGlyphsNotBoxes) {
  VEMO_REQUIRE_DISPLAY();
  NoModes modes;
  desktopServices().displaySettings = &modes;
  Fl_Window outer(100, 100, 320, 240, "outer");
  vemo_Window* render = new vemo_Window(0, 0, 320, 240, "render");
  outer.end();
  outer.show();
  pumpEvents(0.2);
  vemout_FullscreenState state;
  state.outerWindow = &outer;
  state.renderWindow = render;

  BoxShot shot;
  Fl::add_timeout(0.3, captureAndClose, &shot);
  EXPECT_FALSE(enterFullscreen(state));
  desktopServices() = vemout_DesktopServices();
  Fl::remove_timeout(captureAndClose, &shot);

  ASSERT_TRUE(shot.seen) << "the message box was not shown";
  const size_t distinct = distinctInkColumns(shot);
  EXPECT_GT(distinct, 150u) << "the message text looks like a row of empty boxes (" << distinct
                            << " different ink columns)";
}
