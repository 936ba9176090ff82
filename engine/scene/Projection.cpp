/*
 * Builds the projection objects: a base that keeps its mode and object kind in step, a perspective
 * whose setters check ranges and report before storing, and a view volume, used by frustum and
 * ortho, that stores bounds unchecked. Each stored value goes through vemo_changed or
 * vemo_noteChange.
 */
#include "engine/scene/Projection.h"

#include <cmath>

#include "engine/ChangeCount.h"
#include "engine/diag/ErrorQueue.h"

namespace {
// 40 degrees, the field of view of a new display link.
const double DEFAULT_FOVY = 0.6981317007977318;
const double DEFAULT_NEAR = 1.0;
const double DEFAULT_FAR = 6000.0;
}  // namespace

// mode_ starts as PROJECTION_NONE, and setMode then stores the given mode and, for modes 0 to 3,
// replaces the object kind given to vemo_BaseObject.
vemo_ProjectBase::vemo_ProjectBase(int mode) : vemo_BaseObject(OBJ_PROJECTION), mode_(PROJECTION_NONE) {
  setMode(mode);
}

vemo_ProjectBase::~vemo_ProjectBase() = default;

void vemo_ProjectBase::setMode(int mode) {
  mode_ = mode;
  switch (mode) {
    case PROJECTION_NONE: setObjectType(OBJ_PROJECTION); break;
    case PROJECTION_PERSPECTIVE: setObjectType(OBJ_PERSPECTIVE); break;
    case PROJECTION_FRUSTUM: setObjectType(OBJ_FRUSTUM); break;
    case PROJECTION_ORTHO: setObjectType(OBJ_ORTHO); break;
    // An unknown mode is still stored in mode_, while the object kind stays as it was.
    default: break;
  }
}

vemo_Perspective::vemo_Perspective() : vemo_Perspective(DEFAULT_FOVY, DEFAULT_NEAR, DEFAULT_FAR) {}

// A rejected argument leaves the field at the display link's default.
vemo_Perspective::vemo_Perspective(double fovy, double nearPlane, double farPlane)
    : vemo_ProjectBase(PROJECTION_PERSPECTIVE), fovy_(DEFAULT_FOVY), near_(DEFAULT_NEAR), far_(DEFAULT_FAR) {
  // setAll is used instead of the initializer so that each argument passes the same checks and
  // error reports as the single setters.
  setAll(fovy, nearPlane, farPlane);
}

// Values from another perspective were stored through the same checks, so delegating to the
// checking constructor stores all three.
vemo_Perspective::vemo_Perspective(const vemo_Perspective& other)
    : vemo_Perspective(other.fovy_, other.near_, other.far_) {}

vemo_Perspective& vemo_Perspective::operator=(const vemo_Perspective& other) {
  setAll(other.fovy_, other.near_, other.far_);
  return *this;
}

vemo_Perspective::~vemo_Perspective() = default;

bool vemo_Perspective::setFovy(double fovy) {
  // The negated range test also rejects NaN; for example, pi/2 is stored, while 0 and 4.0 are
  // reported.
  if (!(fovy > 0.0 && fovy <= M_PI)) {
    reportError("vemo_Perspective", "setFovy", 1, "Fovy Angle Error.");
    return false;
  }
  fovy_ = vemo_changed(fovy);
  return true;
}

bool vemo_Perspective::setNear(double nearPlane) {
  if (!(nearPlane > 0.0)) {
    reportError("vemo_Perspective", "setNear", 1, "Near Plane Distance Error.");
    return false;
  }
  near_ = vemo_changed(nearPlane);
  return true;
}

bool vemo_Perspective::setFar(double farPlane) {
  if (!(farPlane > 0.0)) {
    reportError("vemo_Perspective", "setFar", 1, "Far Plane Distance Error.");
    return false;
  }
  far_ = vemo_changed(farPlane);
  return true;
}

bool vemo_Perspective::setAll(double fovy, double nearPlane, double farPlane) {
  // All three setters run even after one fails, so every bad argument is reported and every valid
  // one stored; (0, 1, 100) stores near and far, keeps the old fovy and returns false.
  const bool fovyStored = setFovy(fovy);
  const bool nearStored = setNear(nearPlane);
  const bool farStored = setFar(farPlane);
  return fovyStored && nearStored && farStored;
}

vemo_ViewVolume::vemo_ViewVolume(int mode, double left, double right, double bottom, double top,
                                 double nearPlane, double farPlane)
    : vemo_ProjectBase(mode), left_(left), right_(right), bottom_(bottom), top_(top), near_(nearPlane),
      far_(farPlane) {}

vemo_ViewVolume::~vemo_ViewVolume() = default;

void vemo_ViewVolume::setAll(double left, double right, double bottom, double top, double nearPlane,
                             double farPlane) {
  left_ = left;
  right_ = right;
  bottom_ = bottom;
  top_ = top;
  near_ = nearPlane;
  far_ = farPlane;
  // Unlike the single setters, the six fields are assigned directly and the change is noted once.
  vemo_noteChange();
}

vemo_Frustum::vemo_Frustum() : vemo_Frustum(-10.0, 10.0, -10.0, 10.0, 1.0, 6000.0) {}

vemo_Frustum::vemo_Frustum(double left, double right, double bottom, double top, double nearPlane,
                           double farPlane)
    : vemo_ViewVolume(PROJECTION_FRUSTUM, left, right, bottom, top, nearPlane, farPlane) {}

vemo_Frustum::~vemo_Frustum() = default;

vemo_Ortho::vemo_Ortho() : vemo_Ortho(-500.0, 500.0, -500.0, 500.0, 0.0, 10000.0) {}

vemo_Ortho::vemo_Ortho(double left, double right, double bottom, double top, double nearPlane,
                       double farPlane)
    : vemo_ViewVolume(PROJECTION_ORTHO, left, right, bottom, top, nearPlane, farPlane) {}

vemo_Ortho::~vemo_Ortho() = default;
