/*
 * Implements quaternion algebra and its use for rotations: building from an axis and angle or from
 * Euler angles, normalising and inverting, rotating vectors, interpolating, and converting back to
 * heading, pitch and bank. getAngle rotates the forward (-Z) and up (+Y) vectors and passes them
 * to VectorToAngle. VectorToAngle takes heading and pitch from VectorToHeadPitch and then derives
 * bank. getMatrix goes through those angles into an OrthoMatrix. Divisions by the norm are guarded
 * by the 1e-12 tolerance.
 */
#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/diag/ErrorQueue.h"

namespace {

constexpr double EQUAL_EPS = 1e-12;
constexpr double AXIS_EPS = 1e-8;

// Starting from the identity means an axis too short for setRotate leaves the identity rather than
// the zero quaternion.
vemo_Quaternion rotation(double angle, double x, double y, double z) {
  vemo_Quaternion q;
  q.init();
  q.setRotate(angle, x, y, z);
  return q;
}

// Heading of a unit direction: atan2(x, -z), or 0 / +-pi/2 when it points nearly straight up or down.
double headingOf(const vemo_Vector& d) {
  if (std::fabs(d.z) < AXIS_EPS) {
    if (std::fabs(d.x) < AXIS_EPS) return 0.0;
    return d.x > 0.0 ? M_PI / 2 : -M_PI / 2;
  }
  return std::atan2(d.x, -d.z);
}

}  // namespace

void vemo_Quaternion::init() { set(1.0, 0.0, 0.0, 0.0); }

void vemo_Quaternion::set(double s_, double x, double y, double z) {
  s = s_;
  v.set(x, y, z);
}

void vemo_Quaternion::set(double s_, const vemo_Vector& v_) {
  s = s_;
  v.set(v_.x, v_.y, v_.z);
}

void vemo_Quaternion::setRotate(double angle, const vemo_Vector& axis) {
  double len = axis.length();
  if (len < EQUAL_EPS) return;
  s = std::cos(angle / 2);
  // Dividing by the length lets the axis have any nonzero size: angle pi about (0, 0, 2) gives s =
  // cos(pi/2) = 0 and v = (0, 0, 1), a unit quaternion.
  double factor = std::sin(angle / 2) / len;
  v.set(axis.x * factor, axis.y * factor, axis.z * factor);
}

void vemo_Quaternion::setRotate(double angle, double x, double y, double z) {
  setRotate(angle, vemo_Vector(x, y, z));
}

void vemo_Quaternion::makeEuler(double heading, double pitch, double bank) {
  *this = rotation(-heading, 0, 1, 0) * rotation(pitch, 1, 0, 0) * rotation(-bank, 0, 0, 1);
}

void vemo_Quaternion::makeEuler(const vemo_Angle& a) { makeEuler(a.h, a.p, a.b); }

double vemo_Quaternion::norm() const { return std::sqrt(normSquared()); }

bool vemo_Quaternion::normalize() {
  if (normSquared() < EQUAL_EPS) return false;
  *this /= norm();
  return true;
}

void vemo_Quaternion::conjugate() { v = -v; }

bool vemo_Quaternion::invert() {
  // The inverse is the conjugate divided by the squared norm; for (2; 0, 0, 0) that gives (0.5; 0,
  // 0, 0).
  double n = normSquared();
  if (n < EQUAL_EPS) return false;
  s /= n;
  v = -v / n;
  return true;
}

vemo_Quaternion vemo_Quaternion::getConjugate() const { return vemo_Quaternion(s, -v); }

vemo_Quaternion vemo_Quaternion::getInverse() const {
  vemo_Quaternion inverse(*this);
  inverse.invert();
  return inverse;
}

vemo_Quaternion& vemo_Quaternion::operator*=(double d) {
  s *= d;
  v *= d;
  return *this;
}

vemo_Quaternion& vemo_Quaternion::operator/=(double d) {
  s /= d;
  v /= d;
  return *this;
}

vemo_Quaternion& vemo_Quaternion::operator+=(const vemo_Quaternion& q) {
  s += q.s;
  v += q.v;
  return *this;
}

vemo_Quaternion& vemo_Quaternion::operator-=(const vemo_Quaternion& q) {
  s -= q.s;
  v -= q.v;
  return *this;
}

vemo_Quaternion& vemo_Quaternion::operator*=(const vemo_Quaternion& q) {
  *this = *this * q;
  return *this;
}

vemo_Angle vemo_Quaternion::getAngle() const {
  vemo_Quaternion unit(*this);
  unit.normalize();
  return VectorToAngle(unit * vemo_Vector(0, 0, -1), unit * vemo_Vector(0, 1, 0));
}

vemo_OrthoMatrix vemo_Quaternion::getMatrix() const {
  vemo_OrthoMatrix matrix;
  matrix.makeEuler(getAngle());
  return matrix;
}

vemo_Quaternion vemo_Quaternion::lerp(const vemo_Quaternion& q1, const vemo_Quaternion& q2, double t) {
  vemo_Quaternion q = (1.0 - t) * q1 + t * q2;
  q.normalize();
  return q;
}

vemo_Quaternion vemo_Quaternion::slerp(const vemo_Quaternion& q1, const vemo_Quaternion& q2, double t) {
  if (q1 == q2 || q1 == -q2) return q1;
  vemo_Quaternion a = q1;
  // q and -q are the same rotation; flipping q2 when the dot product is negative keeps the angle
  // at most pi/2, so the shorter arc is taken.
  vemo_Quaternion b = dot(q1, q2) >= 0.0 ? q2 : -q2;
  a.normalize();
  b.normalize();
  // Clamping keeps acos defined when rounding pushes the dot product of unit inputs just past 1.
  double theta = std::acos(std::clamp(dot(a, b), -1.0, 1.0));
  double sinTheta = std::sin(theta);
  // Nearly equal inputs would divide by almost zero, so the normalised linear blend is used
  // instead.
  if (std::fabs(sinTheta) < EQUAL_EPS) return lerp(q1, q2, t);
  return (std::sin((1.0 - t) * theta) / sinTheta) * a + (std::sin(t * theta) / sinTheta) * b;
}

vemo_Angle vemo_Quaternion::VectorToHeadPitch(const vemo_Vector& direction) {
  vemo_Vector d(direction);
  if (!d.normalize()) {
    reportError("vemo_Quaternion", "VectorToHeadPitch", 1, "Zero Vector Error.");
    return vemo_Angle();
  }
  // Rounding can push the unit y just past 1, where asin has no value.
  return vemo_Angle(headingOf(d), std::asin(std::clamp(d.y, -1.0, 1.0)), 0.0);
}

vemo_Angle vemo_Quaternion::VectorToAngle(const vemo_Vector& direction, const vemo_Vector& up) {
  vemo_Angle angle = VectorToHeadPitch(direction);
  // This undoes the heading and pitch factors of makeEuler in reverse order. What remains is the
  // unrotated up vector turned by -bank about Z, that is (sin bank, cos bank, 0), whose x and y
  // give bank below.
  vemo_Vector u = (rotation(-angle.p, 1, 0, 0) * rotation(angle.h, 0, 1, 0)) * up;
  // When u has no y part, atan2 is replaced by 0 or +-pi/2 according to the sign of x, as
  // headingOf does.
  if (std::fabs(u.y) < EQUAL_EPS) {
    if (std::fabs(u.x) < EQUAL_EPS)
      angle.b = 0.0;
    else
      angle.b = u.x > 0.0 ? M_PI / 2 : -M_PI / 2;
  } else {
    // Example: a bank of pi/6 leaves u = (0.5, 0.866, 0), and atan2(0.5, 0.866) = pi/6.
    angle.b = std::atan2(u.x, u.y);
  }
  return angle;
}

vemo_Quaternion operator+(const vemo_Quaternion& a, const vemo_Quaternion& b) {
  return vemo_Quaternion(a.s + b.s, a.v + b.v);
}

vemo_Quaternion operator-(const vemo_Quaternion& a, const vemo_Quaternion& b) {
  return vemo_Quaternion(a.s - b.s, a.v - b.v);
}

vemo_Quaternion operator-(const vemo_Quaternion& a) { return vemo_Quaternion(-a.s, -a.v); }

vemo_Quaternion operator*(const vemo_Quaternion& a, double d) { return vemo_Quaternion(a.s * d, a.v * d); }

vemo_Quaternion operator*(double d, const vemo_Quaternion& a) { return vemo_Quaternion(a.s * d, a.v * d); }

vemo_Quaternion operator/(const vemo_Quaternion& a, double d) { return vemo_Quaternion(a.s / d, a.v / d); }

vemo_Quaternion operator*(const vemo_Quaternion& a, const vemo_Quaternion& b) {
  // The cross-product term makes the product non-commutative, so a * b and b * a differ in
  // general.
  return vemo_Quaternion(a.s * b.s - a.v * b.v, a.s * b.v + b.s * a.v + a.v % b.v);
}

vemo_Vector operator*(const vemo_Quaternion& q, const vemo_Vector& p) {
  // Rotation by pi/2 about Z has s = v.z = sqrt(1/2); on p = (1, 0, 0) the first and third terms
  // are 0 and the second is sqrt(2) (0, sqrt(1/2), 0) = (0, 1, 0).
  return (q.s * q.s - q.v.lengthSquared()) * p + (2.0 * q.s) * (q.v % p) + (2.0 * (q.v * p)) * q.v;
}

double dot(const vemo_Quaternion& a, const vemo_Quaternion& b) { return a.s * b.s + a.v * b.v; }

bool operator==(const vemo_Quaternion& a, const vemo_Quaternion& b) {
  // The vector part uses vemo_Vector equality, which tests squared distance, so its tolerance
  // differs in form from the scalar one.
  return std::fabs(a.s - b.s) < EQUAL_EPS && a.v == b.v;
}

bool operator!=(const vemo_Quaternion& a, const vemo_Quaternion& b) { return !(a == b); }
