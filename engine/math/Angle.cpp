/*
 * Stores heading, pitch and bank, adds them with wrap-around and prints them through the error
 * queue.
 */
#include "engine/math/Angle.h"

#include <cmath>

#include "engine/diag/ErrorQueue.h"

namespace {

double keepInRange(double a) {
  if (a < -M_PI) return a + 2.0 * M_PI;
  if (a > M_PI) return a - 2.0 * M_PI;
  return a;
}

}  // namespace

void vemo_Angle::set(double h_, double p_, double b_) {
  h = h_;
  p = p_;
  b = b_;
}

vemo_Angle& vemo_Angle::operator+=(const vemo_Angle& a) {
  h = keepInRange(h + a.h);
  p = keepInRange(p + a.p);
  b = keepInRange(b + a.b);
  return *this;
}

void vemo_Angle::Print() const {
  reportError("vemo_Angle", "Print", 1, formatString("Angle = (%g, %g, %g)", h, p, b));
}

void vemo_Angle::Print(const char* tag) const {
  reportError("vemo_Angle", "Print", 2, formatString("Angle(%s) = (%f, %f, %f)\n", tag ? tag : "", h, p, b));
}

vemo_Angle operator+(const vemo_Angle& a, const vemo_Angle& b) {
  vemo_Angle sum = a;
  sum += b;
  return sum;
}
