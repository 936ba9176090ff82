#include "util/ApplicationWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <vector>

#include "engine/shape/PresetMaterials.h"
#include "engine/window/Window.h"
#include "platform/Directory.h"
#include "platform/Focus.h"
#include "util/CameraController.h"

namespace {
constexpr int INITIAL_SIZE = 512;
constexpr uint32_t TIMER_PERIOD_MS = 1;

// FLTK drops a close request for a window while another one is modal (the
// fullscreen failure box); it is kept here and acted on once the box is gone.
std::vector<Fl_Window*> closedWhileModal;

int keepCloseWhileModal(int event, Fl_Window* window) {
  if (event == FL_CLOSE && window != nullptr && Fl::modal() != nullptr && Fl::modal() != window)
    closedWhileModal.push_back(window);
  return Fl::handle_(event, window);
}

bool takeCloseRequest(Fl_Window* window) {
  auto kept = std::find(closedWhileModal.begin(), closedWhileModal.end(), window);
  if (kept == closedWhileModal.end()) return false;
  closedWhileModal.erase(std::remove(closedWhileModal.begin(), closedWhileModal.end(), window),
                         closedWhileModal.end());
  return true;
}
}  // namespace

vemout_ApplicationWindow::vemout_ApplicationWindow(platform::Clock& clock) : pacer_(clock) {
  platform::timeBeginPeriod(TIMER_PERIOD_MS);
  // The grid, the scene and the input mapping are members, built by now;
  // the placeholder files are looked up from here on.
  setExecutableDirectory();

  outerWindow_ = new Fl_Window(INITIAL_SIZE, INITIAL_SIZE, "VEMOUT Window");
  renderWindow_ = new vemo_Window(0, 0, INITIAL_SIZE, INITIAL_SIZE, "VEMO Window");
  outerWindow_->end();
  if (Fl::event_dispatch() == nullptr) Fl::event_dispatch(keepCloseWhileModal);

  buildDefaultScene();
  pacer_.setFramesPerSecond(framesPerSecond_);
  pacer_.setSkipping(true);
  placeCamera();
  // Camera control and input stay off until asked for and opened.
  keys_ = readFullscreenKeys();
}

vemout_ApplicationWindow::~vemout_ApplicationWindow() {
  leaveFullscreen(fullscreen_);
  releaseInput(input_);
  takeCloseRequest(outerWindow_);
  renderWindow_->hide();
  outerWindow_->hide();
  delete cameraController_;
  delete renderWindow_;
  delete outerWindow_;
  platform::timeEndPeriod(TIMER_PERIOD_MS);
}

void vemout_ApplicationWindow::open() {
  outerWindow_->show();
  renderWindow_->show();
  unsigned long handle = static_cast<unsigned long>(fl_xid(outerWindow_));
  if (startInput(input_, handle) == 0) {
    inputActive_ = true;
    pollInput(input_);
    padState_ = makePadState(input_);
    previousPadState_ = padState_;
  }
  fullscreen_.outerWindow = outerWindow_;
  fullscreen_.renderWindow = renderWindow_;
  fullscreen_.nativeHandle = handle;
  fullscreen_.fullscreen = false;
}

bool vemout_ApplicationWindow::update() {
  keys_ = readFullscreenKeys();
  pacer_.pace();
  if (!outerWindow_->visible()) {
    Fl::wait();
    return Fl::first_window() != nullptr;
  }
  if (pacer_.shouldDraw() && (!redrawOnChange_ || renderWindow_->needsRedraw())) renderWindow_->drawWindow(true);
  if (!Fl::check()) return false;
  handleFullscreenKeys();
  if (takeCloseRequest(outerWindow_)) {
    outerWindow_->do_callback();
    if (!outerWindow_->visible()) return false;
  }
  if (inputActive_) {
    setInputWindow(input_, static_cast<unsigned long>(fl_xid(outerWindow_)));
    pollInput(input_);
    previousPadState_ = padState_;
    padState_ = makePadState(input_);
  }
  if (cameraControl_) {
    cameraController_->panStep();
    cameraController_->zoomStep();
    cameraController_->rotateStep();
  }
  return true;
}

// The preset materials, the white light shining along (-1, -1, -1) and the
// scene with its camera, handed to the render window.
void vemout_ApplicationWindow::buildDefaultScene() {
  vemo_InitPresetMaterials();
  lightModel_.setShape(&light_);
  lightModel_.setMaterial(PresetMaterial35);
  lightModel_.getMaterial()->setAmbientAndDiffuse(1.0f, 1.0f, 1.0f);
  lightModel_.glPlaceAt(0, 0, 0);
  lightModel_.glFocus(-1, -1, -1);
  scene_.setBlending(true);
  scene_.setCamera(&cameraModel_);
  scene_.addModel(&lightModel_);
  renderWindow_->setScene(&scene_);
}

void vemout_ApplicationWindow::placeCamera() {
  cameraModel_.glPlaceAt(0, 0, 100);
  cameraModel_.glFocus(0, 0, 0);
  cameraModel_.glUpvec(0, 1, 0);
  cameraController_ = new vemout_CameraController(renderWindow_, &cameraModel_);
}

vemout_ApplicationWindow::FullscreenKeys vemout_ApplicationWindow::readFullscreenKeys() const {
  FullscreenKeys keys;
  keys.leftAlt = renderWindow_->getNamedKeyState(KEY_LEFT_ALT, false);
  keys.rightAlt = renderWindow_->getNamedKeyState(KEY_RIGHT_ALT, false);
  keys.enter = renderWindow_->getNamedKeyState(KEY_ENTER, false);
  return keys;
}

void vemout_ApplicationWindow::handleFullscreenKeys() {
  FullscreenKeys now = readFullscreenKeys();
  if ((now.leftAlt || now.rightAlt) && now.enter && !keys_.enter) {
    if (fullscreen_.fullscreen)
      leaveFullscreen(fullscreen_);
    else
      enterFullscreen(fullscreen_);
  }
  // FLTK's focus widget is empty both when another program took the focus and
  // when no window manager ever gave any, so the X server is asked instead.
  if (fullscreen_.fullscreen && !platform::windowHasFocus(fl_display, fl_xid(outerWindow_)))
    leaveFullscreen(fullscreen_);
}
