#pragma once
// Placement of one object in its parent's frame: a position, a viewing
// direction (the local -Z axis) with an up direction, the heading, pitch and
// bank they imply, a uniform and three per-axis scales, and the rigid matrix
// T(position) * Euler(angle) kept up to date by every setter. Operations
// starting with gl take their arguments in the parent frame, lo in the
// object's own frame. A refused argument is reported under class
// vemo_MatrixAdmin; the setter then returns false and changes nothing.
#include <cstdint>

#include "engine/BaseObject.h"
#include "engine/math/Angle.h"
#include "engine/math/GeneralMatrix.h"

class vemo_MatrixAdmin : public vemo_BaseObject {
public:
  // Derived classes pass their own object-kind tag (a model passes OBJ_MODEL).
  explicit vemo_MatrixAdmin(int32_t objectType = OBJ_CURVE);
  ~vemo_MatrixAdmin() override = default;

  vemo_Vector getPosition() const { return position_.getVector(); }
  vemo_Vector getDirection() const { return direction_.getVector(); }
  vemo_Vector getUpDirection() const { return upDirection_.getVector(); }
  vemo_Angle getAngle() const { return angle_; }
  double getScale() const { return scale_; }
  // xScale, yScale or zScale; 0 for any other axis value.
  double getScale(int axis) const;
  bool hasScaling() const { return hasScaling_; }

  const vemo_OrthoMatrix& getRigidMatrix() const { return rigidMatrix_; }
  vemo_OrthoMatrix getRigidInverse() const { return rigidMatrix_.getInverse(); }
  // rigidMatrix * diag(scale * xScale, scale * yScale, scale * zScale, 1).
  vemo_GeneralMatrix getFullMatrix() const;
  vemo_GeneralMatrix getFullInverse() const;

  bool glPlaceAt(const vemo_Vector& p);
  bool glPlaceAt(double x, double y, double z);
  bool glShift(const vemo_Vector& v);
  bool glShift(double x, double y, double z);
  // Shift along the object's own axes; the scale is not applied.
  bool loShift(const vemo_Vector& v);
  bool loShift(double x, double y, double z);

  bool glOrient(const vemo_Angle& a);
  bool glOrient(double h, double p, double b);
  // Turns by the given angle relative to the current orientation.
  bool loOrient(const vemo_Angle& a);
  bool loOrient(double h, double p, double b);

  // Looks at a point; the bank is kept.
  bool glFocus(const vemo_Vector& p);
  bool glFocus(double x, double y, double z);
  bool loFocus(const vemo_Vector& p);
  bool loFocus(double x, double y, double z);
  // Sets the viewing direction; the up direction is kept.
  bool glVec(const vemo_Vector& v);
  bool glVec(double x, double y, double z);
  bool glUpvec(const vemo_Vector& v);
  bool glUpvec(double x, double y, double z);
  bool loUpvec(const vemo_Vector& v);
  bool loUpvec(double x, double y, double z);

  // Revolves the position about the line through origin along a coordinate
  // axis, or through A and B (right-handed about B - A); the orientation stays.
  bool glRotate(const vemo_Vector& origin, int axis, double angle);
  bool glRotate(double ox, double oy, double oz, int axis, double angle);
  bool glRotate(const vemo_Vector& a, const vemo_Vector& b, double angle);
  bool glRotate(double ax, double ay, double az, double bx, double by, double bz, double angle);
  // As glRotate, and the object turns with the rotation.
  bool glRotateWithVec(const vemo_Vector& origin, int axis, double angle);
  bool glRotateWithVec(double ox, double oy, double oz, int axis, double angle);
  bool glRotateWithVec(const vemo_Vector& a, const vemo_Vector& b, double angle);
  bool glRotateWithVec(double ax, double ay, double az, double bx, double by, double bz, double angle);
  // The line is given in the object's scaled local frame; the orientation stays.
  bool loRotate(const vemo_Vector& origin, int axis, double angle);
  bool loRotate(double ox, double oy, double oz, int axis, double angle);
  bool loRotate(const vemo_Vector& a, const vemo_Vector& b, double angle);
  bool loRotate(double ax, double ay, double az, double bx, double by, double bz, double angle);
  // The line is given in the unscaled local frame; the object turns with the rotation.
  bool loRotateWithVec(const vemo_Vector& origin, int axis, double angle);
  bool loRotateWithVec(double ox, double oy, double oz, int axis, double angle);
  bool loRotateWithVec(const vemo_Vector& a, const vemo_Vector& b, double angle);
  bool loRotateWithVec(double ax, double ay, double az, double bx, double by, double bz, double angle);

  // Scales below 1e-8 in magnitude are refused. An axis value other than
  // AXIS_X, AXIS_Y, AXIS_Z stores nothing and succeeds.
  bool setScale(double s);
  bool setScale(double s, int axis);
  bool setScale(double sx, double sy, double sz);
  bool prdScale(double s);
  bool prdScale(double s, int axis);
  bool prdScale(double sx, double sy, double sz);

  // Writes heading and pitch of the direction v; the bank is not touched.
  static bool VectorToHeadPitch(vemo_Angle& angle, const vemo_Vector& v);
  static bool VectorToHeadPitch(vemo_Angle& angle, double x, double y, double z);
  // Heading and pitch of the direction, and the bank that brings +Y to the up
  // vector as seen from that direction; used wherever a direction and an up
  // vector become an angle.
  static vemo_Angle angleFromVectors(const vemo_Vector& direction, const vemo_Vector& up);

private:
  void refreshMatrix();
  void refreshTranslation();
  void vectorsFromMatrix();
  void deriveAngle();
  bool focusAlong(const vemo_Vector& d);
  void revolve(const vemo_OrthoMatrix& motion, bool turn);
  bool setUpDirection(const vemo_Vector& up, const char* method, int zeroCode, const char* zeroMessage);
  bool lineRotation(const vemo_Vector& a, const vemo_Vector& b, double angle, const char* method, int code,
                    vemo_OrthoMatrix& rotation) const;
  bool glRotateLine(const vemo_Vector& a, const vemo_Vector& b, double angle, int code);
  bool glRotateWithVecLine(const vemo_Vector& a, const vemo_Vector& b, double angle, int code);
  bool loRotateLine(const vemo_Vector& a, const vemo_Vector& b, double angle, int code);
  bool loRotateWithVecLine(const vemo_Vector& a, const vemo_Vector& b, double angle, int code);
  void updateScaling();

  vemo_OrthoMatrix rigidMatrix_;
  vemo_HVector position_;
  vemo_HVector direction_;
  vemo_HVector upDirection_;
  vemo_Angle angle_;
  double scale_;
  double xScale_;
  double yScale_;
  double zScale_;
  bool hasScaling_;
};
