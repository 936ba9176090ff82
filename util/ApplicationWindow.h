#pragma once
// A ready application frame: an outer FLTK window holding the engine's render
// window, a paced frame step, the Alt+Enter fullscreen toggle and polled
// input, and a default scene: a camera at (0, 0, 100) looking at the origin,
// one white parallel light, a mouse camera controller, and a ground grid with
// coordinate axes whose models the application may add to the scene. The
// application adds its models to the scene and loops while update() returns true.
#include <FL/Fl_Window.H>

#include <cstdint>

#include "engine/scene/Light.h"
#include "engine/scene/Model.h"
#include "engine/scene/Scene.h"
#include "engine/window/Window.h"
#include "util/CameraController.h"
#include "util/FramePacer.h"
#include "util/GridAxis.h"
#include "util/Fullscreen.h"
#include "util/InputDevices.h"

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
  // Off (the default): every paced step draws. On: a step draws only when the
  // render window's picture is out of date (vemo_Window::needsRedraw: a
  // change to something drawn, requestRedraw, a new size or GL context);
  // FLTK still draws on expose. Input is polled every step either way.
  void setRedrawOnChange(bool on) { redrawOnChange_ = on; }
  bool getRedrawOnChange() const { return redrawOnChange_; }
  // Draw in the next step, for what the engine cannot see.
  void requestRedraw() { renderWindow_->requestRedraw(); }

  Fl_Window* getOuterWindow() const { return outerWindow_; }
  vemo_Window* getRenderWindow() const { return renderWindow_; }
  const vemout_FramePacer& getPacer() const { return pacer_; }
  vemout_GridAxis& getGrid() { return grid_; }
  vemo_Model& getGridModel(int plane) { return grid_.getGridModel(plane); }
  vemo_Model& getAxisModel(int axis) { return grid_.getAxisModel(axis); }
  const vemout_FullscreenState& getFullscreenState() const { return fullscreen_; }
  bool isInputActive() const { return inputActive_; }
  const vemout_PadState& getPadState() const { return padState_; }
  const vemout_PadState& getPreviousPadState() const { return previousPadState_; }
  vemo_Scene& getScene() { return scene_; }
  vemo_Light& getLight() { return light_; }
  vemo_Model& getCameraModel() { return cameraModel_; }
  vemo_Model& getLightModel() { return lightModel_; }
  vemout_CameraController* getCameraController() const { return cameraController_; }

private:
  struct FullscreenKeys {
    bool leftAlt = false, rightAlt = false, enter = false;
  };
  FullscreenKeys readFullscreenKeys() const;
  void handleFullscreenKeys();
  void buildDefaultScene();
  void placeCamera();

  Fl_Window* outerWindow_ = nullptr;
  vemo_Window* renderWindow_ = nullptr;
  vemout_FramePacer pacer_;
  vemout_GridAxis grid_;
  vemout_CameraController* cameraController_ = nullptr;
  vemout_FullscreenState fullscreen_;
  vemo_Scene scene_;
  vemo_Light light_{LIGHT_PARALLEL};
  vemo_Model cameraModel_;
  vemo_Model lightModel_;
  int32_t framesPerSecond_ = 60;
  bool cameraControl_ = false;
  bool redrawOnChange_ = false;
  vemout_InputDevices input_;
  vemout_PadState previousPadState_;
  vemout_PadState padState_;
  bool inputActive_ = false;
  // Alt and Enter as they were before the current step's events.
  FullscreenKeys keys_;
};
