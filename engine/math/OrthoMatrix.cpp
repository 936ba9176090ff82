/*
 * Implements the rigid matrix: builders for identity, axis rotations, translations and
 * heading-pitch-bank orientation, checked element access, transposition, the rigid inverse, and
 * products through vemo_multiply4x4 and vemo_multiply4x1. Each builder writes all 16 entries, the
 * rotation and translation builders by starting from the identity. Index errors are reported as
 * "ID Error" and change nothing; the getters report under a shorter class name.
 */
#include "engine/math/OrthoMatrix.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/diag/ErrorQueue.h"

namespace {

constexpr double EQUAL_EPS = 1e-12;
const char* const CLASS_NAME = "vemo_OrthoMatrix";
// The two getters report under this shorter class name.
const char* const GETTER_CLASS_NAME = "vemo_OrthMatrix";
const char* const ID_ERROR = "ID Error";

// One library call for both values, which the compiler does not always
// merge by itself; they are the same as sin and cos computed apart.
void sineAndCosine(double angle, double& s, double& c) { ::sincos(angle, &s, &c); }

}  // namespace

void vemo_OrthoMatrix::makeIdentity() {
  // In this range the diagonal indices 0, 5, 10, 15 are exactly those divisible by 5.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

bool vemo_OrthoMatrix::set(unsigned row, unsigned col, double value) {
  // The indices are unsigned, so a negative int argument wraps to a large value and fails the same
  // check.
  if (row > 3 || col > 3) {
    reportError(CLASS_NAME, "set", 1, ID_ERROR);
    return false;
  }
  m[row * 4 + col] = value;
  return true;
}

bool vemo_OrthoMatrix::setRow(unsigned row, const vemo_Vector& v) {
  if (row > 3) {
    reportError(CLASS_NAME, "setRow", 1, ID_ERROR);
    return false;
  }
  double* r = m + 4 * row;
  r[0] = v.x;
  r[1] = v.y;
  r[2] = v.z;
  return true;
}

bool vemo_OrthoMatrix::setRow(unsigned row, const vemo_HVector& v) {
  if (row > 3) {
    reportError(CLASS_NAME, "setRow", 2, ID_ERROR);
    return false;
  }
  double* r = m + 4 * row;
  r[0] = v.x;
  r[1] = v.y;
  r[2] = v.z;
  r[3] = v.w;
  return true;
}

bool vemo_OrthoMatrix::setCol(unsigned col, const vemo_Vector& v) {
  if (col > 3) {
    reportError(CLASS_NAME, "setCol", 1, ID_ERROR);
    return false;
  }
  m[col] = v.x;
  m[4 + col] = v.y;
  m[8 + col] = v.z;
  return true;
}

bool vemo_OrthoMatrix::setCol(unsigned col, const vemo_HVector& v) {
  if (col > 3) {
    reportError(CLASS_NAME, "setCol", 2, ID_ERROR);
    return false;
  }
  m[col] = v.x;
  m[4 + col] = v.y;
  m[8 + col] = v.z;
  m[12 + col] = v.w;
  return true;
}

vemo_HVector vemo_OrthoMatrix::getRow(unsigned row) const {
  if (row > 3) {
    reportError(GETTER_CLASS_NAME, "getRow", 1, ID_ERROR);
    return vemo_HVector();
  }
  const double* r = m + 4 * row;
  return vemo_HVector(r[0], r[1], r[2], r[3]);
}

vemo_HVector vemo_OrthoMatrix::getCol(unsigned col) const {
  if (col > 3) {
    reportError(GETTER_CLASS_NAME, "getCol", 1, ID_ERROR);
    return vemo_HVector();
  }
  return vemo_HVector(m[col], m[4 + col], m[8 + col], m[12 + col]);
}

void vemo_OrthoMatrix::makeRotation(double angle, int axis) {
  makeIdentity();
  double c = std::cos(angle);
  double s = std::sin(angle);
  switch (axis) {
    // Example: AXIS_Z with angle pi / 2 has c = 0 and s = 1, so column 0, the image of (1, 0, 0),
    // becomes (0, 1, 0).
    case AXIS_X: m[5] = c; m[6] = -s; m[9] = s; m[10] = c; break;
    case AXIS_Y: m[0] = c; m[2] = s; m[8] = -s; m[10] = c; break;
    case AXIS_Z: m[0] = c; m[1] = -s; m[4] = s; m[5] = c; break;
    default: break;
  }
}

void vemo_OrthoMatrix::makeTranslation(double x, double y, double z) {
  makeIdentity();
  m[3] = x;
  m[7] = y;
  m[11] = z;
}

void vemo_OrthoMatrix::makeTranslation(const vemo_Vector& v) { makeTranslation(v.x, v.y, v.z); }

// The product Ry(-heading) * Rx(pitch) * Rz(-bank) written out entry by entry,
// multiplied left to right as (Ry * Rx) * Rz.
void vemo_OrthoMatrix::makeEuler(double heading, double pitch, double bank) {
  double cy, sy, cx, sx, cz, sz;
  // Negating heading and bank makes positive heading turn -Z toward +X and positive bank tilt +Y
  // toward +X.
  sineAndCosine(-heading, sy, cy);
  sineAndCosine(pitch, sx, cx);
  sineAndCosine(-bank, sz, cz);
  // These are the entries (0, 1), (0, 2), (2, 1), (2, 2) of Ry * Rx; the product with Rz then
  // mixes its columns 0 and 1.
  const double a01 = sy * sx, a02 = sy * cx;
  const double a21 = cy * sx, a22 = cy * cx;
  m[0] = cy * cz + a01 * sz;
  m[1] = -cy * sz + a01 * cz;
  m[2] = a02;
  m[3] = 0.0;
  m[4] = cx * sz;
  m[5] = cx * cz;
  m[6] = -sx;
  m[7] = 0.0;
  m[8] = -sy * cz + a21 * sz;
  m[9] = sy * sz + a21 * cz;
  m[10] = a22;
  m[11] = 0.0;
  m[12] = 0.0;
  m[13] = 0.0;
  m[14] = 0.0;
  m[15] = 1.0;
}

void vemo_OrthoMatrix::makeEuler(const vemo_Angle& a) { makeEuler(a.h, a.p, a.b); }

void vemo_OrthoMatrix::transpose() {
  // Only pairs above the diagonal are visited, so each pair is swapped once.
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c) std::swap(m[r * 4 + c], m[c * 4 + r]);
}

bool vemo_OrthoMatrix::invert() {
  // The old translation is saved first, and the new one is computed after the swaps, when rows 0
  // to 2 already hold the transposed block; the bottom row is left as it is.
  const double tx = m[3], ty = m[7], tz = m[11];
  std::swap(m[1], m[4]);
  std::swap(m[2], m[8]);
  std::swap(m[6], m[9]);
  m[3] = -(m[0] * tx + m[1] * ty + m[2] * tz);
  m[7] = -(m[4] * tx + m[5] * ty + m[6] * tz);
  m[11] = -(m[8] * tx + m[9] * ty + m[10] * tz);
  // No test is made on the matrix, so the result is always true.
  return true;
}

vemo_OrthoMatrix vemo_OrthoMatrix::getInverse() const {
  vemo_OrthoMatrix inverse(*this);
  inverse.invert();
  return inverse;
}

vemo_OrthoMatrix& vemo_OrthoMatrix::operator*=(const vemo_OrthoMatrix& b) {
  // A temporary is needed because vemo_multiply4x4 must not write into its inputs.
  double product[16];
  vemo_multiply4x4(m, b.m, product);
  for (int i = 0; i < 16; ++i) m[i] = product[i];
  return *this;
}

void vemo_OrthoMatrix::Print(const char* tag) const {
  if (!tag || !*tag)
    reportMessage("Matrix = ");
  else
    reportMessage(std::string("Matrix[") + tag + "] = ");
  for (int r = 0; r < 4; ++r) {
    const double* row = m + 4 * r;
    reportMessageF("\t| %10.6f %10.6f %10.6f %10.6f |", row[0], row[1], row[2], row[3]);
  }
}

bool operator==(const vemo_OrthoMatrix& a, const vemo_OrthoMatrix& b) {
  for (int i = 0; i < 16; ++i)
    if (std::fabs(a.m[i] - b.m[i]) >= EQUAL_EPS) return false;
  return true;
}

bool operator!=(const vemo_OrthoMatrix& a, const vemo_OrthoMatrix& b) { return !(a == b); }

vemo_Vector& operator*=(vemo_Vector& v, const vemo_OrthoMatrix& a) {
  double out[4];
  // w = 1 makes the translation column apply; the fourth output is dropped.
  vemo_multiply4x1(a.m, v.x, v.y, v.z, 1.0, out);
  v.x = out[0];
  v.y = out[1];
  v.z = out[2];
  return v;
}

vemo_HVector& operator*=(vemo_HVector& h, const vemo_OrthoMatrix& a) {
  double out[4];
  vemo_multiply4x1(a.m, h.x, h.y, h.z, h.w, out);
  h.set(out[0], out[1], out[2], out[3]);
  return h;
}
