#pragma once
// The projection of a display link: perspective, general frustum or
// orthographic. The perspective reports invalid field of view and plane
// distances and keeps the old value; frustum and ortho store anything.
#include "engine/BaseObject.h"
#include "engine/ChangeCount.h"

enum : int {
  PROJECTION_NONE = 0,
  PROJECTION_PERSPECTIVE = 1,
  PROJECTION_FRUSTUM = 2,
  PROJECTION_ORTHO = 3,
};

class vemo_ProjectBase : public vemo_BaseObject {
public:
  explicit vemo_ProjectBase(int mode = PROJECTION_NONE);
  ~vemo_ProjectBase() override;

  // Modes 0 to 3 also set the matching object kind; others leave it.
  void setMode(int mode);
  int getMode() const { return mode_; }

private:
  int mode_;
};

class vemo_Perspective : public vemo_ProjectBase {
public:
  vemo_Perspective();
  vemo_Perspective(double fovy, double nearPlane, double farPlane);
  vemo_Perspective(const vemo_Perspective& other);
  vemo_Perspective& operator=(const vemo_Perspective& other);
  ~vemo_Perspective() override;

  // Full vertical field of view in radians, 0 < fovy <= pi.
  bool setFovy(double fovy);
  bool setNear(double nearPlane);
  bool setFar(double farPlane);
  // Each setter reports on its own; true when all three were stored.
  bool setAll(double fovy, double nearPlane, double farPlane);

  double getFovy() const { return fovy_; }
  double getNear() const { return near_; }
  double getFar() const { return far_; }

private:
  double fovy_;
  double near_;
  double far_;
};

// The bounds of a view volume in camera coordinates, stored unchecked.
class vemo_ViewVolume : public vemo_ProjectBase {
public:
  vemo_ViewVolume(int mode, double left, double right, double bottom, double top, double nearPlane,
                  double farPlane);
  ~vemo_ViewVolume() override;

  void setLeft(double v) { left_ = vemo_changed(v); }
  void setRight(double v) { right_ = vemo_changed(v); }
  void setBottom(double v) { bottom_ = vemo_changed(v); }
  void setTop(double v) { top_ = vemo_changed(v); }
  void setNear(double v) { near_ = vemo_changed(v); }
  void setFar(double v) { far_ = vemo_changed(v); }
  void setAll(double left, double right, double bottom, double top, double nearPlane, double farPlane);

  double getLeft() const { return left_; }
  double getRight() const { return right_; }
  double getBottom() const { return bottom_; }
  double getTop() const { return top_; }
  double getNear() const { return near_; }
  double getFar() const { return far_; }

private:
  double left_;
  double right_;
  double bottom_;
  double top_;
  double near_;
  double far_;
};

class vemo_Frustum : public vemo_ViewVolume {
public:
  vemo_Frustum();
  vemo_Frustum(double left, double right, double bottom, double top, double nearPlane, double farPlane);
  ~vemo_Frustum() override;
};

class vemo_Ortho : public vemo_ViewVolume {
public:
  vemo_Ortho();
  vemo_Ortho(double left, double right, double bottom, double top, double nearPlane, double farPlane);
  ~vemo_Ortho() override;
};
