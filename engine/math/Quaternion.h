#pragma once
// Quaternion (s; v). A unit quaternion (cos(t/2); sin(t/2) * axis) is the
// right-handed rotation by t about the unit axis; q * p rotates the vector p.
// Only VectorToHeadPitch reports (a zero vector, class vemo_Quaternion).
#include "engine/math/Angle.h"
#include "engine/math/OrthoMatrix.h"
#include "engine/math/Vector.h"

class vemo_Quaternion {
public:
  double s;
  vemo_Vector v;

  vemo_Quaternion() : s(0.0), v() {}
  vemo_Quaternion(double s_, double x, double y, double z) : s(s_), v(x, y, z) {}
  vemo_Quaternion(double s_, const vemo_Vector& v_) : s(s_), v(v_) {}
  vemo_Quaternion(const vemo_Quaternion&) = default;
  vemo_Quaternion& operator=(const vemo_Quaternion&) = default;

  // The identity rotation (1; 0, 0, 0).
  void init();
  void set(double s_, double x, double y, double z);
  void set(double s_, const vemo_Vector& v_);
  // Unchanged when the axis length is below 1e-12.
  void setRotate(double angle, const vemo_Vector& axis);
  void setRotate(double angle, double x, double y, double z);
  // q(-heading about +Y) * q(pitch about +X) * q(-bank about +Z), as the matrix Euler product.
  void makeEuler(double heading, double pitch, double bank);
  void makeEuler(const vemo_Angle& a);

  double normSquared() const { return s * s + v.lengthSquared(); }
  double norm() const;
  // False, and unchanged, when normSquared is below 1e-12.
  bool normalize();
  void conjugate();
  bool invert();
  vemo_Quaternion getConjugate() const;
  // The quaternion itself when normSquared is below 1e-12.
  vemo_Quaternion getInverse() const;

  vemo_Quaternion& operator*=(double d);
  vemo_Quaternion& operator/=(double d);
  vemo_Quaternion& operator+=(const vemo_Quaternion& q);
  vemo_Quaternion& operator-=(const vemo_Quaternion& q);
  // this = this * q
  vemo_Quaternion& operator*=(const vemo_Quaternion& q);

  // Heading, pitch and bank of the rotation, from a normalised copy.
  vemo_Angle getAngle() const;
  vemo_OrthoMatrix getMatrix() const;

  // normalise((1 - t) * q1 + t * q2)
  static vemo_Quaternion lerp(const vemo_Quaternion& q1, const vemo_Quaternion& q2, double t);
  // Along the shorter arc; q1 itself when q2 equals q1 or -q1.
  static vemo_Quaternion slerp(const vemo_Quaternion& q1, const vemo_Quaternion& q2, double t);
  // Heading and pitch of the direction, bank 0; (0, 0, 0) after reporting a zero vector.
  static vemo_Angle VectorToHeadPitch(const vemo_Vector& direction);
  static vemo_Angle VectorToAngle(const vemo_Vector& direction, const vemo_Vector& up);
};

vemo_Quaternion operator+(const vemo_Quaternion& a, const vemo_Quaternion& b);
vemo_Quaternion operator-(const vemo_Quaternion& a, const vemo_Quaternion& b);
// Negation (-s; -v).
vemo_Quaternion operator-(const vemo_Quaternion& a);
vemo_Quaternion operator*(const vemo_Quaternion& a, double d);
vemo_Quaternion operator*(double d, const vemo_Quaternion& a);
vemo_Quaternion operator/(const vemo_Quaternion& a, double d);
// (sa sb - va.vb; sa vb + sb va + va x vb)
vemo_Quaternion operator*(const vemo_Quaternion& a, const vemo_Quaternion& b);
// (s^2 - |v|^2) p + 2s (v x p) + 2 (v.p) v, which is q p q* for a unit q.
vemo_Vector operator*(const vemo_Quaternion& q, const vemo_Vector& p);
// Four-component dot product.
double dot(const vemo_Quaternion& a, const vemo_Quaternion& b);
// Scalar parts within 1e-12 and vector parts equal.
bool operator==(const vemo_Quaternion& a, const vemo_Quaternion& b);
bool operator!=(const vemo_Quaternion& a, const vemo_Quaternion& b);
