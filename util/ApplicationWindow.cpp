#include "util/ApplicationWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/diag/ErrorQueue.h"
#include "engine/scene/Projection.h"
#include "engine/shape/PresetMaterials.h"
#include "engine/window/Window.h"
#include "platform/Directory.h"
#include "platform/Focus.h"
#include "util/CameraController.h"

namespace {
constexpr int INITIAL_SIZE = 512;
constexpr uint32_t TIMER_PERIOD_MS = 1;
// Room around a framed model: it fills this much less than the whole picture.
constexpr double FRAME_MARGIN = 1.1;

// FLTK drops a close request for a window while another one is modal (the
// fullscreen failure box); it is kept here, for the top-level window it came
// to, and acted on once the box is gone.
std::vector<Fl_Window*> closedWhileModal;

int keepCloseWhileModal(int event, Fl_Window* window) {
  if (event == FL_CLOSE && window != nullptr && Fl::modal() != nullptr && Fl::modal() != window)
    closedWhileModal.push_back(window->top_window() ? window->top_window() : window);
  return Fl::handle_(event, window);
}

// A close request can come to the render window as well: it carries the
// program's process id, so tools that find a program's windows by it find
// both. On its own it would hide the picture and leave an empty frame open.
void closeOuterWindow(Fl_Widget*, void* outerWindow) { static_cast<Fl_Window*>(outerWindow)->do_callback(); }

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
  renderWindow_->callback(closeOuterWindow, outerWindow_);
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

bool vemout_ApplicationWindow::setWindowSize(int width, int height) {
  if (width < 1 || height < 1) {
    reportError("vemout_ApplicationWindow", "setWindowSize", 1, "Window Size Error.");
    return false;
  }
  outerWindow_->size(width, height);
  renderWindow_->setWindowGeometry(0, 0, width, height);
  return true;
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

namespace {
vemo_Box sceneBox(const vemo_Scene& scene, const vemo_Model* model) {
  vemo_Box box;
  if (model) {
    model->extendBoundingBox(box);
    return box;
  }
  for (const vemo_Model* listed : scene.getModels()) listed->extendBoundingBox(box, false);
  return box;
}
}  // namespace

bool vemout_ApplicationWindow::frameModel(const vemo_Model* model) {
  auto* perspective = dynamic_cast<vemo_Perspective*>(scene_.getProjection());
  const vemo_Box box = sceneBox(scene_, model);
  if (!perspective || box.isEmpty()) return false;

  const double aspect = renderWindow_->h() > 0 ? double(renderWindow_->w()) / renderWindow_->h() : 1.0;
  const double halfY = perspective->getFovy() / 2;
  const double halfAngle = std::min(halfY, std::atan(std::tan(halfY) * aspect));
  const double radius = std::max(box.radius(), 1e-6);
  const double distance = radius / std::sin(halfAngle) * FRAME_MARGIN;

  const vemo_Vector centre = box.center();
  vemo_HVector eye = cameraModel_.getGlobalPosition();
  vemo_Vector away(eye.x - centre.x, eye.y - centre.y, eye.z - centre.z);
  double length = std::sqrt(away.x * away.x + away.y * away.y + away.z * away.z);
  if (length < 1e-12) {
    away.set(0, 0, 1);
    length = 1;
  }
  cameraModel_.glPlaceAt(centre.x + away.x / length * distance, centre.y + away.y / length * distance,
                         centre.z + away.z / length * distance);
  cameraModel_.glFocus(centre.x, centre.y, centre.z);
  cameraController_->setLookAt(centre);

  vemo_Perspective fitted(*perspective);
  if (fitted.getFar() < distance + radius) fitted.setFar((distance + radius) * FRAME_MARGIN);
  if (fitted.getNear() > distance - radius) fitted.setNear(std::max((distance - radius) / 2, distance * 1e-3));
  scene_.setProjection(&fitted);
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
