/*
 * Keeps one object's pose consistent across redundant copies: the position, the viewing and up
 * directions, the heading/pitch/bank angle and the rigid matrix. Angle-based setters rebuild the
 * matrix from the angle and read the direction and up back from its columns. Vector-based setters
 * instead derive the angle from the vectors and then rebuild the matrix. Rotations about lines are
 * built as translate-rotate-translate motions and passed to revolve. Scales live outside the rigid
 * matrix and are folded in only by getFullMatrix. A refused argument is reported through
 * reportError before any member changes.
 */
#include "engine/scene/MatrixAdmin.h"

#include <algorithm>
#include <cmath>

#include "engine/ChangeCount.h"
#include "engine/diag/ErrorQueue.h"

namespace {

const char* const CLASS_NAME = "vemo_MatrixAdmin";
const char* const ZERO_VECTOR = "Zero-Vector Defined.";
const char* const ZERO_SCALE = "Zero Scale Error.";
const char* const UP_PARALLEL = "Up Vector Parallel Error.";

constexpr double ZERO_EPS = 1e-12;
constexpr double AXIS_EPS = 1e-8;
constexpr double SCALE_EPS = 1e-8;
// An up vector whose cosine with the direction exceeds this in magnitude is refused; that is, it
// lies within about 0.008 degrees of the direction or its opposite.
constexpr double PARALLEL = 0.99999999;

// Reports under this class name and returns false, so a refusing setter can end with return
// fail(...).
bool fail(const char* method, int code, const char* message) {
  reportError(CLASS_NAME, method, code, message);
  return false;
}

// The angle of (x, y) measured from +y toward +x, snapped to 0 or +-pi/2 when y is nearly 0.
double sideAngle(double x, double y) {
  // Snapping avoids atan2's near-axis values; e.g. (1, 1e-9) gives exactly pi/2. (0, 0) gives 0.
  if (std::fabs(y) < AXIS_EPS) {
    if (std::fabs(x) < AXIS_EPS) return 0.0;
    return x > 0.0 ? M_PI / 2 : -M_PI / 2;
  }
  return std::atan2(x, y);
}

// Heading and pitch of a direction; a zero vector gives (0, 0).
void headPitch(const vemo_Vector& v, vemo_Angle& angle) {
  // Pitch is the elevation of the unit vector above the x-z plane. Heading is measured from -Z
  // toward +X, so (0, 0, -1) gives h = 0 and (1, 0, 0) gives h = pi/2.
  vemo_Vector d(v);
  d.normalize();
  // Rounding can push the unit y just past 1, where asin has no value.
  angle.p = std::asin(std::clamp(d.y, -1.0, 1.0));
  angle.h = sideAngle(d.x, -d.z);
}

// Setting w to 0 makes m act on v as a direction: only its 3x3 part applies and the translation is
// skipped.
vemo_Vector rotated(const vemo_OrthoMatrix& m, const vemo_Vector& v) { return (m * vemo_HVector(v, 0.0)).getVector(); }

// The squared length is compared, so the cutoff on the length itself is 1e-6.
bool isZero(const vemo_Vector& v) { return v.lengthSquared() < ZERO_EPS; }

// Negative scales pass; only magnitudes below 1e-8 are refused.
bool badScale(double s) { return std::fabs(s) < SCALE_EPS; }

bool isAxis(int axis) { return axis == AXIS_X || axis == AXIS_Y || axis == AXIS_Z; }

// T(origin) * R(axis, angle) * T(-origin)
vemo_OrthoMatrix axisRotation(const vemo_Vector& origin, int axis, double angle) {
  // The rightmost factor applies first. It moves origin to the coordinate origin, rotates about
  // the chosen axis, then moves back, so points on the axis line through origin stay fixed.
  vemo_OrthoMatrix to, rotation, back;
  to.makeTranslation(origin);
  rotation.makeRotation(angle, axis);
  back.makeTranslation(-origin);
  return to * rotation * back;
}

}  // namespace

// Starts at the origin looking down -Z with +Y up and zero angles. These are the direction and up
// that vectorsFromMatrix reads from an identity rotation.
vemo_MatrixAdmin::vemo_MatrixAdmin(int32_t objectType)
    : vemo_BaseObject(objectType),
      position_(0, 0, 0, 1),
      direction_(0, 0, -1, 0),
      upDirection_(0, 1, 0, 0),
      angle_(0, 0, 0),
      scale_(1.0),
      xScale_(1.0),
      yScale_(1.0),
      zScale_(1.0),
      hasScaling_(false) {}

double vemo_MatrixAdmin::getScale(int axis) const {
  switch (axis) {
    case AXIS_X: return xScale_;
    case AXIS_Y: return yScale_;
    case AXIS_Z: return zScale_;
    default: return 0.0;
  }
}

// The matrix is row-major. Each of columns 0-2 is multiplied by its combined factor, which is
// right-multiplication by the diagonal scale, so scaling acts in local coordinates before the
// rotation; the translation column 3 is untouched. E.g. scale 2 with xScale 3 makes column 0 six
// times longer.
vemo_GeneralMatrix vemo_MatrixAdmin::getFullMatrix() const {
  vemo_GeneralMatrix full(rigidMatrix_);
  // With every scale within 1e-12 of 1, the rigid matrix is returned as it is.
  if (!hasScaling_) return full;
  const double factor[3] = {scale_ * xScale_, scale_ * yScale_, scale_ * zScale_};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) full.m[r * 4 + c] *= factor[c];
  return full;
}

// The matrix is inverted anew on each call. Every scale is kept at magnitude 1e-8 or more, so the
// diagonal factors are never zero.
vemo_GeneralMatrix vemo_MatrixAdmin::getFullInverse() const { return getFullMatrix().getInverse(); }

// ---- position

bool vemo_MatrixAdmin::glPlaceAt(const vemo_Vector& p) {
  // A camera controller places its camera every step, mostly where it was.
  if (p.x == position_.x && p.y == position_.y && p.z == position_.z) return true;
  // Only the translation column is rewritten; the rotation part and the direction vectors stay
  // valid.
  position_.set(p);
  refreshTranslation();
  return true;
}

bool vemo_MatrixAdmin::glPlaceAt(double x, double y, double z) { return glPlaceAt(vemo_Vector(x, y, z)); }

bool vemo_MatrixAdmin::glShift(const vemo_Vector& v) { return glPlaceAt(getPosition() + v); }

bool vemo_MatrixAdmin::glShift(double x, double y, double z) { return glShift(vemo_Vector(x, y, z)); }

// The offset is turned by the rigid rotation only, so loShift(0, 0, -1) steps one unit along the
// object's local -Z axis, its viewing direction.
bool vemo_MatrixAdmin::loShift(const vemo_Vector& v) { return glShift(rotated(rigidMatrix_, v)); }

bool vemo_MatrixAdmin::loShift(double x, double y, double z) { return loShift(vemo_Vector(x, y, z)); }

// ---- orientation by angle

bool vemo_MatrixAdmin::glOrient(const vemo_Angle& a) {
  // Here the angle is the source. The matrix is rebuilt from it first, because vectorsFromMatrix
  // reads the new columns; swapping the two calls would read the old orientation.
  angle_ = a;
  refreshMatrix();
  vectorsFromMatrix();
  return true;
}

bool vemo_MatrixAdmin::glOrient(double h, double p, double b) { return glOrient(vemo_Angle(h, p, b)); }

bool vemo_MatrixAdmin::loOrient(const vemo_Angle& a) {
  // Right-multiplying applies the turn in the object's own frame. The new direction and up are the
  // images of local -Z and +Y, and the angle is derived from them rather than summed, since Euler
  // angles do not add. deriveAngle must precede refreshMatrix, which builds from angle_.
  vemo_OrthoMatrix turn;
  turn.makeEuler(a);
  const vemo_OrthoMatrix combined = rigidMatrix_ * turn;
  direction_.set(rotated(combined, vemo_Vector(0, 0, -1)), 0.0);
  upDirection_.set(rotated(combined, vemo_Vector(0, 1, 0)), 0.0);
  deriveAngle();
  refreshMatrix();
  return true;
}

bool vemo_MatrixAdmin::loOrient(double h, double p, double b) { return loOrient(vemo_Angle(h, p, b)); }

// ---- orientation by vectors

bool vemo_MatrixAdmin::focusAlong(const vemo_Vector& d) {
  // headPitch overwrites only h and p of angle_, so the current bank survives into the rebuilt
  // matrix.
  headPitch(d, angle_);
  refreshMatrix();
  vectorsFromMatrix();
  return true;
}

bool vemo_MatrixAdmin::glFocus(const vemo_Vector& p) {
  const vemo_Vector d = p - getPosition();
  // A target closer than 1e-6 to the current position gives no direction and is refused.
  if (isZero(d)) return fail("glFocus", 1, ZERO_VECTOR);
  return focusAlong(d);
}

bool vemo_MatrixAdmin::glFocus(double x, double y, double z) { return glFocus(vemo_Vector(x, y, z)); }

bool vemo_MatrixAdmin::loFocus(const vemo_Vector& p) {
  if (isZero(p)) return fail("loFocus", 1, ZERO_VECTOR);
  // p is treated as a direction relative to the object and is turned by the rotation only, unlike
  // glFocus, which subtracts the position from a point.
  const vemo_Vector d = rotated(rigidMatrix_, p);
  if (isZero(d)) return fail("loFocus", 2, "Vector Undefined Error.");
  return focusAlong(d);
}

bool vemo_MatrixAdmin::loFocus(double x, double y, double z) { return loFocus(vemo_Vector(x, y, z)); }

bool vemo_MatrixAdmin::glVec(const vemo_Vector& v) {
  vemo_Vector d(v);
  // normalize returning false is taken as a zero vector.
  if (!d.normalize()) return fail("glVec", 1, ZERO_VECTOR);
  // The angle comes from the new direction and the kept up vector, and then the matrix is rebuilt
  // from that angle.
  direction_.set(d, 0.0);
  deriveAngle();
  refreshMatrix();
  return true;
}

bool vemo_MatrixAdmin::glVec(double x, double y, double z) { return glVec(vemo_Vector(x, y, z)); }

bool vemo_MatrixAdmin::setUpDirection(const vemo_Vector& up, const char* method, int zeroCode,
                                      const char* zeroMessage) {
  vemo_Vector u(up);
  if (!u.normalize()) return fail(method, zeroCode, zeroMessage);
  // u is unit length, so against a unit direction the dot product is the cosine of the angle
  // between them.
  if (std::fabs(u * direction_.getVector()) > PARALLEL) return fail(method, 2, UP_PARALLEL);
  upDirection_.set(u, 0.0);
  deriveAngle();
  refreshMatrix();
  return true;
}

bool vemo_MatrixAdmin::glUpvec(const vemo_Vector& v) { return setUpDirection(v, "glUpvec", 1, ZERO_VECTOR); }

bool vemo_MatrixAdmin::glUpvec(double x, double y, double z) { return glUpvec(vemo_Vector(x, y, z)); }

bool vemo_MatrixAdmin::loUpvec(const vemo_Vector& v) {
  // The local vector is rotated into the parent frame first, so a zero result is reported with
  // this method's own message under code 1.
  return setUpDirection(rotated(rigidMatrix_, v), "loUpvec", 1, "UpVector Undefined Error.");
}

bool vemo_MatrixAdmin::loUpvec(double x, double y, double z) { return loUpvec(vemo_Vector(x, y, z)); }

// ---- rotations

void vemo_MatrixAdmin::revolve(const vemo_OrthoMatrix& motion, bool turn) {
  // The position moves as a point, and w is forced back to 1 after the product.
  position_ = motion * position_;
  position_.w = 1.0;
  // With turn, the direction and up are turned and renormalized against rounding drift, then the
  // angle and the full matrix follow from them. Without it only the translation is rewritten and
  // the orientation is left as it was.
  if (turn) {
    vemo_Vector d = rotated(motion, direction_.getVector());
    vemo_Vector u = rotated(motion, upDirection_.getVector());
    d.normalize();
    u.normalize();
    direction_.set(d, 0.0);
    upDirection_.set(u, 0.0);
    deriveAngle();
    refreshMatrix();
  } else {
    refreshTranslation();
  }
}

// T(a) * Euler(h, p, angle) * Euler(h, p, 0)^-1 * T(-a), (h, p) the heading and pitch of b - a.
bool vemo_MatrixAdmin::lineRotation(const vemo_Vector& a, const vemo_Vector& b, double angle, const char* method,
                                    int code, vemo_OrthoMatrix& rotation) const {
  // Heading and pitch orient a frame whose viewing axis runs along b - a. Giving that frame the
  // bank angle and undoing the frame without bank leaves a turn about the line itself; the
  // translations move a to the origin and back.
  const vemo_Vector axis = b - a;
  // A and B closer than 1e-6 define no line. They are refused under the caller's method name and
  // code, and rotation is left unwritten.
  if (isZero(axis)) return fail(method, code, ZERO_VECTOR);
  vemo_Angle hp;
  headPitch(axis, hp);
  vemo_OrthoMatrix to, turned, frame, back;
  to.makeTranslation(a);
  turned.makeEuler(hp.h, hp.p, angle);
  frame.makeEuler(hp.h, hp.p, 0.0);
  back.makeTranslation(-a);
  rotation = to * turned * frame.getInverse() * back;
  return true;
}

bool vemo_MatrixAdmin::glRotate(const vemo_Vector& origin, int axis, double angle) {
  revolve(axisRotation(origin, axis, angle), false);
  return true;
}

bool vemo_MatrixAdmin::glRotate(double ox, double oy, double oz, int axis, double angle) {
  return glRotate(vemo_Vector(ox, oy, oz), axis, angle);
}

// code identifies the overload that was called: 1 for the vector form, 2 for the six-double form.
// It is passed through to the report, as in the other *Line helpers.
bool vemo_MatrixAdmin::glRotateLine(const vemo_Vector& a, const vemo_Vector& b, double angle, int code) {
  vemo_OrthoMatrix rotation;
  if (!lineRotation(a, b, angle, "glRotate", code, rotation)) return false;
  revolve(rotation, false);
  return true;
}

bool vemo_MatrixAdmin::glRotate(const vemo_Vector& a, const vemo_Vector& b, double angle) {
  return glRotateLine(a, b, angle, 1);
}

bool vemo_MatrixAdmin::glRotate(double ax, double ay, double az, double bx, double by, double bz, double angle) {
  return glRotateLine(vemo_Vector(ax, ay, az), vemo_Vector(bx, by, bz), angle, 2);
}

bool vemo_MatrixAdmin::glRotateWithVec(const vemo_Vector& origin, int axis, double angle) {
  revolve(axisRotation(origin, axis, angle), true);
  return true;
}

bool vemo_MatrixAdmin::glRotateWithVec(double ox, double oy, double oz, int axis, double angle) {
  return glRotateWithVec(vemo_Vector(ox, oy, oz), axis, angle);
}

bool vemo_MatrixAdmin::glRotateWithVecLine(const vemo_Vector& a, const vemo_Vector& b, double angle, int code) {
  vemo_OrthoMatrix rotation;
  if (!lineRotation(a, b, angle, "glRotateWithVec", code, rotation)) return false;
  revolve(rotation, true);
  return true;
}

bool vemo_MatrixAdmin::glRotateWithVec(const vemo_Vector& a, const vemo_Vector& b, double angle) {
  return glRotateWithVecLine(a, b, angle, 1);
}

bool vemo_MatrixAdmin::glRotateWithVec(double ax, double ay, double az, double bx, double by, double bz,
                                       double angle) {
  return glRotateWithVecLine(vemo_Vector(ax, ay, az), vemo_Vector(bx, by, bz), angle, 2);
}

// The local origin moved by the rotation, taken through the full (scaled) matrix.
bool vemo_MatrixAdmin::loRotate(const vemo_Vector& origin, int axis, double angle) {
  // motion applied to the local origin gives where that origin lands; getFullMatrix then carries
  // that local point, scales included, into the parent frame. E.g. origin (1,0,0), AXIS_Z, angle
  // pi and scale 2 with no rotation: the origin lands at local (2,0,0), so the object moves 4
  // units along parent +X.
  const vemo_OrthoMatrix motion = axisRotation(origin, axis, angle);
  return glPlaceAt((getFullMatrix() * (motion * vemo_HVector())).getVector());
}

bool vemo_MatrixAdmin::loRotate(double ox, double oy, double oz, int axis, double angle) {
  return loRotate(vemo_Vector(ox, oy, oz), axis, angle);
}

bool vemo_MatrixAdmin::loRotateLine(const vemo_Vector& a, const vemo_Vector& b, double angle, int code) {
  vemo_OrthoMatrix rotation;
  if (!lineRotation(a, b, angle, "loRotate", code, rotation)) return false;
  return glPlaceAt((getFullMatrix() * (rotation * vemo_HVector())).getVector());
}

bool vemo_MatrixAdmin::loRotate(const vemo_Vector& a, const vemo_Vector& b, double angle) {
  return loRotateLine(a, b, angle, 1);
}

bool vemo_MatrixAdmin::loRotate(double ax, double ay, double az, double bx, double by, double bz, double angle) {
  return loRotateLine(vemo_Vector(ax, ay, az), vemo_Vector(bx, by, bz), angle, 2);
}

bool vemo_MatrixAdmin::loRotateWithVec(const vemo_Vector& origin, int axis, double angle) {
  // Conjugating by the rigid matrix expresses the local motion in the parent frame: the rigid
  // inverse takes parent coordinates to local ones, the motion acts, and rigidMatrix_ maps back.
  // The scale is left out, so the line is read in unscaled local units.
  revolve(rigidMatrix_ * axisRotation(origin, axis, angle) * getRigidInverse(), true);
  return true;
}

bool vemo_MatrixAdmin::loRotateWithVec(double ox, double oy, double oz, int axis, double angle) {
  return loRotateWithVec(vemo_Vector(ox, oy, oz), axis, angle);
}

bool vemo_MatrixAdmin::loRotateWithVecLine(const vemo_Vector& a, const vemo_Vector& b, double angle, int code) {
  vemo_OrthoMatrix rotation;
  if (!lineRotation(a, b, angle, "loRotateWithVec", code, rotation)) return false;
  revolve(rigidMatrix_ * rotation * getRigidInverse(), true);
  return true;
}

bool vemo_MatrixAdmin::loRotateWithVec(const vemo_Vector& a, const vemo_Vector& b, double angle) {
  return loRotateWithVecLine(a, b, angle, 1);
}

bool vemo_MatrixAdmin::loRotateWithVec(double ax, double ay, double az, double bx, double by, double bz,
                                       double angle) {
  return loRotateWithVecLine(vemo_Vector(ax, ay, az), vemo_Vector(bx, by, bz), angle, 2);
}

// ---- scale

void vemo_MatrixAdmin::updateScaling() {
  // A scale counts as 1 only within 1e-12. hasScaling_ lets getFullMatrix skip the multiply.
  vemo_noteChange();
  hasScaling_ = std::fabs(scale_ - 1.0) >= ZERO_EPS || std::fabs(xScale_ - 1.0) >= ZERO_EPS ||
                std::fabs(yScale_ - 1.0) >= ZERO_EPS || std::fabs(zScale_ - 1.0) >= ZERO_EPS;
}

bool vemo_MatrixAdmin::setScale(double s) {
  if (badScale(s)) return fail("setScale", 1, ZERO_SCALE);
  scale_ = s;
  updateScaling();
  return true;
}

bool vemo_MatrixAdmin::setScale(double s, int axis) {
  if (badScale(s)) return fail("setScale", 2, ZERO_SCALE);
  switch (axis) {
    case AXIS_X: xScale_ = s; break;
    case AXIS_Y: yScale_ = s; break;
    case AXIS_Z: zScale_ = s; break;
    // An unknown axis returns before updateScaling, so nothing is stored and no change is noted.
    default: return true;
  }
  updateScaling();
  return true;
}

bool vemo_MatrixAdmin::setScale(double sx, double sy, double sz) {
  if (badScale(sx) || badScale(sy) || badScale(sz)) return fail("setScale", 3, ZERO_SCALE);
  xScale_ = sx;
  yScale_ = sy;
  zScale_ = sz;
  updateScaling();
  return true;
}

bool vemo_MatrixAdmin::prdScale(double s) {
  // The product is checked rather than the factor, so repeated small factors cannot push the scale
  // below 1e-8; e.g. scale 1e-4 times 1e-5 is refused.
  if (badScale(s * scale_)) return fail("prdScale", 1, ZERO_SCALE);
  scale_ *= s;
  updateScaling();
  return true;
}

bool vemo_MatrixAdmin::prdScale(double s, int axis) {
  // An unknown axis succeeds here before getScale's 0 could make the product look like a zero
  // scale.
  if (!isAxis(axis)) return true;
  if (badScale(s * getScale(axis))) return fail("prdScale", 2, ZERO_SCALE);
  return setScale(s * getScale(axis), axis);
}

bool vemo_MatrixAdmin::prdScale(double sx, double sy, double sz) {
  if (badScale(sx * xScale_) || badScale(sy * yScale_) || badScale(sz * zScale_))
    return fail("prdScale", 3, ZERO_SCALE);
  return setScale(sx * xScale_, sy * yScale_, sz * zScale_);
}

// ---- conversion

bool vemo_MatrixAdmin::VectorToHeadPitch(vemo_Angle& angle, const vemo_Vector& v) {
  if (isZero(v)) return fail("VectorToHeadPitch", 1, "Zero Vector Error.");
  headPitch(v, angle);
  return true;
}

bool vemo_MatrixAdmin::VectorToHeadPitch(vemo_Angle& angle, double x, double y, double z) {
  return VectorToHeadPitch(angle, vemo_Vector(x, y, z));
}

// u = Rx(-pitch) * Ry(heading) * up, written out; the bank is the angle of u's (x, y).
vemo_Angle vemo_MatrixAdmin::angleFromVectors(const vemo_Vector& direction, const vemo_Vector& up) {
  vemo_Angle angle;
  headPitch(direction, angle);
  // Undoes the heading and then the pitch on the up vector, leaving it in a frame where the
  // direction is -Z; its x and y there give the bank. E.g. with direction (0,0,-1), up (0,1,0)
  // gives bank 0, and up (1,0,0) gives ux 1, uy 0 and a bank snapped to pi/2.
  const double ch = std::cos(angle.h), sh = std::sin(angle.h);
  const double cp = std::cos(-angle.p), sp = std::sin(-angle.p);
  const double ux = ch * up.x + sh * up.z;
  const double wz = -sh * up.x + ch * up.z;
  const double uy = cp * up.y - sp * wz;
  angle.b = sideAngle(ux, uy);
  return angle;
}

// ---- keeping the state consistent

void vemo_MatrixAdmin::refreshMatrix() {
  // Callers must set angle_ before this call. The translation is rewritten afterwards because the
  // rotation rebuild may not keep it.
  rigidMatrix_.makeEuler(angle_);
  refreshTranslation();
}

// The rotation part already is Euler(angle) when only the position moved.
void vemo_MatrixAdmin::refreshTranslation() {
  // In row-major order, elements 3, 7 and 11 are column 3 of rows 0-2, the translation. Every
  // position or orientation change passes through here, so it is also where the change is noted.
  vemo_noteChange();
  rigidMatrix_.m[3] = position_.x;
  rigidMatrix_.m[7] = position_.y;
  rigidMatrix_.m[11] = position_.z;
}

// After refreshMatrix: column 1 of the rotation is the image of +Y, column 2 of +Z.
void vemo_MatrixAdmin::vectorsFromMatrix() {
  const double* e = rigidMatrix_.m;
  // The direction is the negated third column (local -Z) and the up is the second column (local
  // +Y), both with w 0.
  direction_.set(-e[2], -e[6], -e[10], 0.0);
  upDirection_.set(e[1], e[5], e[9], 0.0);
}

void vemo_MatrixAdmin::deriveAngle() { angle_ = angleFromVectors(direction_.getVector(), upDirection_.getVector()); }
