/*
 * Implements the double vector: component-wise arithmetic, dot and cross products, length and
 * normalisation, projection, and tolerant comparison. Equality and ordering share the 1e-12
 * threshold. Equality applies it to the squared distance, while ordering applies it to each
 * component difference. Print sends its text through the engine's message reporting.
 */
#include "engine/math/Vector.h"

#include <cmath>

#include "engine/diag/ErrorQueue.h"

namespace {

constexpr double EQUAL_EPS = 1e-12;
constexpr double PROJECT_EPS = 1e-8;

// -1, 0 or 1 by the first component that differs by at least the tolerance.
int compareLexicographic(const vemo_Vector& a, const vemo_Vector& b) {
  const double da[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
  for (double d : da) {
    // Components are checked in x, y, z order, so (1, 5, 0) < (2, 0, 0) even though its y is
    // larger.
    if (d <= -EQUAL_EPS) return -1;
    if (d >= EQUAL_EPS) return 1;
  }
  return 0;
}

}  // namespace

vemo_Vector& vemo_Vector::operator=(const vemo_FVector& f) {
  x = f.x;
  y = f.y;
  z = f.z;
  return *this;
}

void vemo_Vector::set(double x_, double y_, double z_) {
  x = x_;
  y = y_;
  z = z_;
}

void vemo_Vector::clear() { x = y = z = 0.0; }

void vemo_Vector::Print(const char* tag) const {
  // A null tag prints as an empty tag.
  reportMessageF("Vector[%s] = (%g, %g, %g)", tag ? tag : "", x, y, z);
}

void vemo_Vector::Print() const { reportMessageF("Vector = (%g, %g, %g)", x, y, z); }

vemo_Vector& vemo_Vector::operator*=(double d) {
  x *= d;
  y *= d;
  z *= d;
  return *this;
}

vemo_Vector& vemo_Vector::operator/=(double d) {
  x /= d;
  y /= d;
  z /= d;
  return *this;
}

vemo_Vector& vemo_Vector::operator+=(const vemo_Vector& v) {
  x += v.x;
  y += v.y;
  z += v.z;
  return *this;
}

vemo_Vector& vemo_Vector::operator-=(const vemo_Vector& v) {
  x -= v.x;
  y -= v.y;
  z -= v.z;
  return *this;
}

double vemo_Vector::length() const { return std::sqrt(lengthSquared()); }

bool vemo_Vector::normalize() {
  // The test is on the squared length, so vectors shorter than 1e-6 are refused. Example: (3, 0,
  // 4) has length 5 and becomes (0.6, 0, 0.8).
  if (lengthSquared() < EQUAL_EPS) return false;
  double len = length();
  x /= len;
  y /= len;
  z /= len;
  return true;
}

vemo_Vector vemo_Vector::projectOnto(const vemo_Vector& b) const {
  double bb = b * b;
  // This tolerance is looser than the one normalize uses; below it the projection is zero, and
  // perpendicularTo then returns the vector itself.
  if (bb < PROJECT_EPS) return vemo_Vector();
  // Projecting (2, 3, 0) onto (0, 2, 0): the dot product 6 over bb 4 gives 1.5, so the result is
  // (0, 3, 0).
  return ((*this * b) / bb) * b;
}

vemo_Vector vemo_Vector::perpendicularTo(const vemo_Vector& b) const { return *this - projectOnto(b); }

vemo_Vector operator+(const vemo_Vector& a, const vemo_Vector& b) {
  return vemo_Vector(a.x + b.x, a.y + b.y, a.z + b.z);
}

vemo_Vector operator-(const vemo_Vector& a, const vemo_Vector& b) {
  return vemo_Vector(a.x - b.x, a.y - b.y, a.z - b.z);
}

vemo_Vector operator*(const vemo_Vector& a, double d) { return vemo_Vector(a.x * d, a.y * d, a.z * d); }

vemo_Vector operator*(double d, const vemo_Vector& a) { return vemo_Vector(a.x * d, a.y * d, a.z * d); }

vemo_Vector operator/(const vemo_Vector& a, double d) { return vemo_Vector(a.x / d, a.y / d, a.z / d); }

vemo_Vector operator-(const vemo_Vector& a) { return vemo_Vector(-a.x, -a.y, -a.z); }

double operator*(const vemo_Vector& a, const vemo_Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

vemo_Vector operator%(const vemo_Vector& a, const vemo_Vector& b) {
  // The product is right-handed: (1, 0, 0) % (0, 1, 0) = (0, 0, 1).
  return vemo_Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

bool operator==(const vemo_Vector& a, const vemo_Vector& b) { return (a - b).lengthSquared() < EQUAL_EPS; }

bool operator!=(const vemo_Vector& a, const vemo_Vector& b) { return !(a == b); }

bool operator<(const vemo_Vector& a, const vemo_Vector& b) { return compareLexicographic(a, b) < 0; }

bool operator>(const vemo_Vector& a, const vemo_Vector& b) { return compareLexicographic(a, b) > 0; }

bool operator<=(const vemo_Vector& a, const vemo_Vector& b) { return compareLexicographic(a, b) <= 0; }

bool operator>=(const vemo_Vector& a, const vemo_Vector& b) { return compareLexicographic(a, b) >= 0; }
