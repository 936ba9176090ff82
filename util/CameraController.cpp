/*
 * Moves the camera model from the window's mouse state, one call of each step per frame. Pan, zoom
 * and rotate each keep a drag flag: the first frame a button is down only records the mouse, later
 * frames act on the movement since the last read, and a release clears the flag. lookAt_ is the
 * centre of turning, moved along with pans and used by both zoom limits.
 */
#include "util/CameraController.h"

#include "engine/scene/Model.h"
#include "engine/window/Window.h"

namespace {
// A wheel step moves the camera this far, and never closer to the look-at point.
constexpr double WHEEL_STEP = 5.0;
}  // namespace

vemout_CameraController::vemout_CameraController(vemo_Window* window, vemo_Model* camera)
    : window_(window), camera_(camera), rotateButton_(MOUSE_RIGHT), zoomButtonA_(MOUSE_RIGHT),
      zoomButtonB_(MOUSE_LEFT), zoomWithShiftButton_(MOUSE_RIGHT), panButton_(MOUSE_MIDDLE) {}

bool vemout_CameraController::buttonDown(int32_t button) const {
  return window_->getMouseButton(button, insideOnly_);
}

void vemout_CameraController::readMouse(int& x, int& y) const { window_->getMousePosition(x, y, insideOnly_); }

bool vemout_CameraController::shiftDown() const {
  return window_->getNamedKeyState(KEY_LEFT_SHIFT, false) || window_->getNamedKeyState(KEY_RIGHT_SHIFT, false);
}

double vemout_CameraController::distanceToLookAt() const { return (camera_->getPosition() - lookAt_).length(); }

void vemout_CameraController::panStep() {
  const bool down = buttonDown(panButton_);
  if (!panning_ && down) {
    readMouse(previousX_, previousY_);
    panning_ = true;
    return;
  }
  if (!(panning_ && down)) {
    panning_ = false;
    return;
  }
  const vemo_Vector before = camera_->getPosition();
  readMouse(currentX_, currentY_);
  // With moveDivisor_ at 10, a 20-pixel drag shifts the camera 2 units in its own frame.
  camera_->loShift(-(currentX_ - previousX_) / moveDivisor_, (currentY_ - previousY_) / moveDivisor_, 0.0);
  // The look-at point moves with the camera, so later turns keep circling the same spot on screen.
  lookAt_ += camera_->getPosition() - before;
  readMouse(previousX_, previousY_);
}

void vemout_CameraController::zoomStep() {
  const vemo_Vector before = camera_->getPosition();
  const bool shift = shiftDown();
  camera_->loShift(0.0, 0.0, window_->getMouseWheel() * WHEEL_STEP);
  // The wheel move is undone as a whole when it would leave the camera nearer than WHEEL_STEP to
  // the look-at point.
  if (distanceToLookAt() < WHEEL_STEP) camera_->glPlaceAt(before);
  const bool bothButtons = buttonDown(zoomButtonA_) && buttonDown(zoomButtonB_);
  const bool shiftButton = buttonDown(zoomWithShiftButton_) && shift;
  if (!zooming_ && (bothButtons || shiftButton)) {
    readMouse(previousX_, previousY_);
    zooming_ = true;
    return;
  }
  if (!(zooming_ && (bothButtons || shiftButton))) {
    zooming_ = false;
    return;
  }
  readMouse(currentX_, currentY_);
  // Dragging down or left both move along the camera's own z axis, divided by moveDivisor_.
  camera_->loShift(0.0, 0.0, (currentY_ - previousY_) / moveDivisor_ + (previousX_ - currentX_) / moveDivisor_);
  if (distanceToLookAt() < minimumDistance_) camera_->glPlaceAt(before);
  readMouse(previousX_, previousY_);
}

void vemout_CameraController::turn(int dx, int dy) {
  camera_->glRotateWithVec(lookAt_, AXIS_Y, dx / rotateDivisor_);
  const vemo_Vector side = camera_->getDirection() % camera_->getUpDirection();
  camera_->glRotateWithVec(lookAt_, lookAt_ + side, dy / rotateDivisor_);
}

void vemout_CameraController::rotateStep() {
  const bool down = buttonDown(rotateButton_);
  if (!rotating_ && down) {
    readMouse(previousX_, previousY_);
    rotating_ = true;
    // Zeroing the last movement on a fresh press stops inertia from replaying an older drag.
    lastDx_ = lastDy_ = 0;
    return;
  }
  if (rotating_ && down) {
    readMouse(currentX_, currentY_);
    lastDx_ = previousX_ - currentX_;
    lastDy_ = previousY_ - currentY_;
    turn(lastDx_, lastDy_);
    previousX_ = currentX_;
    previousY_ = currentY_;
    return;
  }
  // With inertia on, every step after release repeats the last frame's turn, so the camera keeps
  // spinning until the next press.
  rotating_ = false;
  if (inertia_) turn(lastDx_, lastDy_);
}
