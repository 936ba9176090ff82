/*
 * Implements the free tests with fixed tolerances: lengths below 1e-8 count as zero, parameter
 * bounds sit 1e-8 inside or outside [0, 1], and cosines within 1e-8 of -1 or +1 mean opposite or
 * aligned. Crossings and triangle hits solve a 3 x 3 system through the general matrix inverse,
 * and distances clamp the line parameters to [0, 1].
 */
#include "engine/math/Geometry.h"

#include <cmath>

#include "engine/math/GeneralMatrix.h"

namespace {

constexpr double EPS = 1e-8;
constexpr double OPPOSITE = -0.99999999;
constexpr double ALIGNED = 0.99999999;
constexpr double UPPER = 1.00000001;

vemo_Vector unit(const vemo_Vector& v) {
  vemo_Vector u(v);
  u.normalize();
  return u;
}

// Solves x * col0 + y * col1 + z * col2 = rhs; false when the columns are dependent.
bool solve3(const vemo_Vector& col0, const vemo_Vector& col1, const vemo_Vector& col2, const vemo_Vector& rhs,
            vemo_Vector& solution) {
  vemo_GeneralMatrix m;
  m.setCol(0, col0);
  m.setCol(1, col1);
  m.setCol(2, col2);
  if (!m.invert()) return false;
  solution = rhs;
  solution *= m;
  return true;
}

// The open range pulls both ends in by 1e-8 and the closed range pushes them out by 1e-8, so t = 1
// fails the first and passes the second.
bool insideOpen(double x) { return EPS < x && x < ALIGNED; }
bool insideClosed(double x) { return -EPS < x && x < UPPER; }

}  // namespace

bool isCollinear(const vemo_Vector& a, const vemo_Vector& b, const vemo_Vector& c) {
  return ((c - a) % (c - b)).lengthSquared() < EPS;
}

bool isOnSegment(const vemo_Vector& a, const vemo_Vector& b, const vemo_Vector& p, bool endsCount) {
  if (p == a || p == b) return endsCount;
  // The directions to a and b are opposite only when p lies between them; beyond an end their
  // cosine is near +1.
  return unit(p - a) * unit(p - b) < OPPOSITE;
}

bool segmentsIntersect(const vemo_Vector& a, const vemo_Vector& b, const vemo_Vector& c, const vemo_Vector& d,
                       bool endsCount) {
  if (endsCount && (a == c || a == d || b == c || b == d)) return true;
  // s (b - a) + t (c - d) + w (1, 1, 1) = c - a: w absorbs the offset of skew lines.
  vemo_Vector stw;
  if (solve3(b - a, c - d, vemo_Vector(1, 1, 1), c - a, stw)) {
    if (std::fabs(stw.z) > EPS) return false;
    if (endsCount) return insideClosed(stw.x) && insideClosed(stw.y);
    return insideOpen(stw.x) && insideOpen(stw.y);
  }
  // No unique solution means the segments are parallel. c lying strictly inside ab counts as a
  // meeting, and when c is on the line outside ab, d is tested instead.
  double k = unit(a - c) * unit(b - c);
  if (k < OPPOSITE) return true;
  if (k >= ALIGNED) return unit(a - d) * unit(b - d) < OPPOSITE;
  return false;
}

double cosineBetween(const vemo_Vector& u, const vemo_Vector& w) {
  vemo_Vector nu(u), nw(w);
  if (!nu.normalize() || !nw.normalize()) return 0.0;
  return nu * nw;
}

double clampValue(double x, double lo, double hi) {
  if (x < lo) return lo;
  if (x > hi) return hi;
  return x;
}

double segmentDistance(const vemo_Vector& p1, const vemo_Vector& q1, const vemo_Vector& p2, const vemo_Vector& q2,
                       double& s, double& t, vemo_Vector& c1, vemo_Vector& c2) {
  const vemo_Vector d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const double a = d1 * d1, e = d2 * d2, f = d2 * r;
  if (a < EPS && e < EPS) {
    s = t = 0.0;
  } else if (a < EPS) {
    s = 0.0;
    t = clampValue(f / e, 0.0, 1.0);
  } else {
    const double c = d1 * r;
    if (e < EPS) {
      t = 0.0;
      s = clampValue(-c / a, 0.0, 1.0);
    } else {
      const double b = d1 * d2;
      const double denom = a * e - b * b;
      // denom is zero for parallel segments; s = 0 then picks p1 and t follows from it.
      s = denom != 0.0 ? clampValue((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
      // Example: p1 (0,0,0), q1 (1,0,0), p2 (0.5,1,0), q2 (0.5,2,0) give s = 0.5 and t = -1; t
      // clamps to 0, s is recomputed as 0.5 and the distance is 1.
      t = (b * s + f) / e;
      if (t < 0.0) {
        t = 0.0;
        s = clampValue(-c / a, 0.0, 1.0);
      } else if (t > 1.0) {
        t = 1.0;
        s = clampValue((b - c) / a, 0.0, 1.0);
      }
    }
  }
  c1 = p1 + s * d1;
  c2 = p2 + t * d2;
  return (c1 - c2).length();
}

void closestPointOnSegment(const vemo_Vector& p, const vemo_Vector& a, const vemo_Vector& b, double& t,
                           vemo_Vector& out) {
  const vemo_Vector ab = b - a;
  const double lengthSquared = ab.lengthSquared();
  t = lengthSquared > 0.0 ? clampValue(((p - a) * ab) / lengthSquared, 0.0, 1.0) : 0.0;
  out = a + t * ab;
}

bool segmentHitsTriangle(const vemo_Vector& a, const vemo_Vector& b, const vemo_Vector& t0, const vemo_Vector& t1,
                         const vemo_Vector& t2, vemo_Vector* out) {
  vemo_Vector uvr;
  // The hit satisfies u (t1 - t0) + v (t2 - t0) + r (a - b) = a - t0; a segment parallel to the
  // triangle's plane makes the columns dependent.
  if (!solve3(t1 - t0, t2 - t0, a - b, a - t0, uvr)) return false;
  if (out) *out = uvr;
  return uvr.x > -EPS && uvr.y > -EPS && uvr.x + uvr.y < UPPER && insideClosed(uvr.z);
}
