#pragma once
// Alt+Enter in the running viewer under Xvfb, which has no 60 Hz mode: the
// fullscreen switch re-creates the window, fails and shows its box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Clock.h"
#include "support/XClient.h"

// The viewer polls key states once a frame, so the keys are held a while.
inline void pressAltEnter() {
  ASSERT_EQ(std::system("xdotool keydown alt keydown Return && sleep 0.3 && xdotool keyup Return keyup alt"), 0);
}

// The fullscreen failure box: an FLTK window other than the viewer's (whose
// native window the switch re-creates, so it is told by its title).
inline bool waitForBox(int timeoutMs) {
  XClient x;
  return x.waitForDialog("VEMOUT Window", timeoutMs) != 0;
}

// Alt+Enter until the fullscreen switch fails and shows its box: a loaded
// machine may run its first frames late and miss a key press. False when no
// box came.
inline bool openFullscreenBox() {
  for (int tries = 0; tries < 3; ++tries) {
    pressAltEnter();
    if (waitForBox(10000)) return true;
  }
  return false;
}

// Return goes to the window under the pointer, where FLTK puts its boxes; a
// loaded machine may map the box after the key, so it is pressed until the
// box is gone.
inline bool dismissFullscreenBox() {
  for (int tries = 0; tries < 20; ++tries) {
    platform::sleepMs(300);
    if (std::system("xdotool key Return") != 0) return false;
    platform::sleepMs(300);
    if (!waitForBox(0)) return true;
  }
  return false;
}
