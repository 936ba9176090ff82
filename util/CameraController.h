#pragma once
// Turns, zooms and pans a camera model about a look-at point from the mouse
// state of a render window, one step per frame: right drag turns, the wheel
// and a right+left (or Shift+right) drag zoom, a middle drag pans.
#include <cstdint>

#include "engine/math/Vector.h"

class vemo_Model;
class vemo_Window;

class vemout_CameraController {
public:
  vemout_CameraController(vemo_Window* window, vemo_Model* camera);

  void panStep();
  void zoomStep();
  void rotateStep();

  void setLookAt(const vemo_Vector& p) { lookAt_ = p; }
  const vemo_Vector& getLookAt() const { return lookAt_; }
  void setInsideOnly(bool on) { insideOnly_ = on; }
  void setInertia(bool on) { inertia_ = on; }
  void setMoveDivisor(double d) { moveDivisor_ = d; }
  void setRotateDivisor(double d) { rotateDivisor_ = d; }
  void setMinimumDistance(double d) { minimumDistance_ = d; }
  void setRotateButton(int32_t b) { rotateButton_ = b; }
  void setZoomButtons(int32_t a, int32_t b) { zoomButtonA_ = a, zoomButtonB_ = b; }
  void setZoomWithShiftButton(int32_t b) { zoomWithShiftButton_ = b; }
  void setPanButton(int32_t b) { panButton_ = b; }

private:
  bool buttonDown(int32_t button) const;
  void readMouse(int& x, int& y) const;
  bool shiftDown() const;
  double distanceToLookAt() const;
  void turn(int dx, int dy);

  vemo_Window* window_;
  vemo_Model* camera_;
  vemo_Vector lookAt_;
  int32_t currentX_ = 0, currentY_ = 0;
  int32_t previousX_ = 0, previousY_ = 0;
  int32_t lastDx_ = 0, lastDy_ = 0;
  bool rotating_ = false, zooming_ = false, panning_ = false;
  int32_t rotateButton_;
  int32_t zoomButtonA_, zoomButtonB_;
  int32_t zoomWithShiftButton_;
  int32_t panButton_;
  bool insideOnly_ = false;
  double moveDivisor_ = 10.0;
  double rotateDivisor_ = 200.0;
  double minimumDistance_ = 1.0;
  bool inertia_ = false;
};
