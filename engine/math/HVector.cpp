/*
 * Gives the homogeneous vector its setters, printing, comparison and four-component dot product.
 * The three-component setters, clear and assignment from a plain vector all set w to 1, making the
 * result a position.
 */
#include "engine/math/HVector.h"

#include <cmath>

#include "engine/diag/ErrorQueue.h"

vemo_HVector& vemo_HVector::operator=(const vemo_Vector& v) {
  x = v.x;
  y = v.y;
  z = v.z;
  w = 1.0;
  return *this;
}

void vemo_HVector::set(double x_, double y_, double z_) { set(x_, y_, z_, 1.0); }

void vemo_HVector::clear() { set(0.0, 0.0, 0.0, 1.0); }

void vemo_HVector::Print(const char* tag) const {
  // A null tag prints as an empty one.
  reportMessageF("HVector(%s) = (%g, %g, %g, %g)", tag ? tag : "", x, y, z, w);
}

void vemo_HVector::Print() const { reportMessageF("HVector = (%g, %g, %g, %g)", x, y, z, w); }

void vemo_HVector::set(double x_, double y_, double z_, double w_) {
  x = x_;
  y = y_;
  z = z_;
  w = w_;
}

void vemo_HVector::set(const vemo_Vector& v) { set(v.x, v.y, v.z, 1.0); }

void vemo_HVector::set(const vemo_Vector& v, double w_) { set(v.x, v.y, v.z, w_); }

bool operator==(const vemo_HVector& a, const vemo_HVector& b) {
  return static_cast<const vemo_Vector&>(a) == static_cast<const vemo_Vector&>(b) && std::fabs(a.w - b.w) < 1e-12;
}

bool operator!=(const vemo_HVector& a, const vemo_HVector& b) { return !(a == b); }

// w takes part: two positions (w = 1) add 1, two directions add nothing.
double dot4(const vemo_HVector& a, const vemo_HVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
