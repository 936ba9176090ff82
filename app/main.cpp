// The depth-camera viewer: one 960 x 544 window showing the sensor's colour
// and depth pictures and the tracked skeleton, until the user closes it.
#include <FL/Fl_Window.H>

#include "app/ViewerContent.h"
#include "engine/window/Window.h"
#include "util/ApplicationWindow.h"

namespace {
constexpr int WINDOW_W = 960;
constexpr int WINDOW_H = 544;
}  // namespace

int main() {
  ViewerContent content;
  if (!content.startUp()) return -1;

  {
    vemout_ApplicationWindow app;
    Fl_Window* outer = app.getOuterWindow();
    outer->resize(outer->x(), outer->y(), WINDOW_W, WINDOW_H);
    app.getRenderWindow()->setWindowGeometry(0, 0, WINDOW_W, WINDOW_H);

    content.setUpBeforeOpen(app);
    app.open();
    content.setUpAfterOpen(app);

    while (app.update()) content.frameStep();

    content.tearDown();
  }
  return 0;
}
