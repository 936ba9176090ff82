#pragma once
// A ready application frame: an outer FLTK window holding the engine's render
// window, a paced frame step, the Alt+Enter fullscreen toggle and polled
// input. The application loops while update() returns true.
#include <cstdint>

#include "util/FramePacer.h"
#include "util/Fullscreen.h"
#include "util/InputDevices.h"

class Fl_Window;
class vemo_Window;

class vemout_ApplicationWindow {
public:
  explicit vemout_ApplicationWindow(platform::Clock& clock = platform::systemClock());
  ~vemout_ApplicationWindow();
  vemout_ApplicationWindow(const vemout_ApplicationWindow&) = delete;
  vemout_ApplicationWindow& operator=(const vemout_ApplicationWindow&) = delete;

  void open();
  // One frame step; false when the user has closed the window.
  bool update();
  void setCameraControl(bool on) { cameraControl_ = on; }
  bool getCameraControl() const { return cameraControl_; }

  Fl_Window* getOuterWindow() const { return outerWindow_; }
  vemo_Window* getRenderWindow() const { return renderWindow_; }
  const vemout_FramePacer& getPacer() const { return pacer_; }
  const vemout_FullscreenState& getFullscreenState() const { return fullscreen_; }
  bool isInputActive() const { return inputActive_; }
  const vemout_PadState& getPadState() const { return padState_; }
  const vemout_PadState& getPreviousPadState() const { return previousPadState_; }

private:
  struct FullscreenKeys {
    bool leftAlt = false, rightAlt = false, enter = false;
  };
  FullscreenKeys readFullscreenKeys() const;
  void handleFullscreenKeys(const FullscreenKeys& before);

  Fl_Window* outerWindow_ = nullptr;
  vemo_Window* renderWindow_ = nullptr;
  vemout_FramePacer pacer_;
  vemout_FullscreenState fullscreen_;
  int32_t framesPerSecond_ = 60;
  bool cameraControl_ = false;
  vemout_InputDevices input_;
  vemout_PadState previousPadState_;
  vemout_PadState padState_;
  bool inputActive_ = false;
};
