/*
 * Builds a plane frame (a base point, two in-plane axes and a normal) from a normal, from three
 * points or from two vectors, and answers distance, parallelism and line-intersection queries
 * against it. Each setter checks for degenerate input first and only then calls assign. assign
 * replaces all four vectors together and drops the origin distance that intersectParam caches
 * lazily. Tolerance tests compare squared lengths or dot products against EPS.
 */
#include "engine/math/Plane.h"

#include <cmath>

#include "engine/math/GeneralMatrix.h"

namespace {

constexpr double EPS = 1e-8;
// Above this |n.z| the cross product with +Z used below would be nearly zero, so fixed axes are
// taken instead.
constexpr double NEAR_Z = 0.99999999;

vemo_Vector unit(const vemo_Vector& v) {
  vemo_Vector u(v);
  u.normalize();
  return u;
}

}  // namespace

vemo_Plane::vemo_Plane()
    : vemo_BaseObject(OBJ_PLANE),
      basePos_(0, 0, 0),
      uAxis_(1, 0, 0),
      vAxis_(0, 1, 0),
      normal_(0, 0, 1),
      originDist_(0.0),
      originDistValid_(false) {}

void vemo_Plane::assign(const vemo_Vector& base, const vemo_Vector& u, const vemo_Vector& v, const vemo_Vector& n) {
  basePos_ = base;
  uAxis_ = u;
  vAxis_ = v;
  normal_ = n;
  originDistValid_ = false;
}

bool vemo_Plane::setByNormal(const vemo_Vector& point, const vemo_Vector& normal) {
  vemo_Vector n(normal);
  if (!n.normalize()) return false;
  if (std::fabs(n.z) > NEAR_Z) {
    // A downward normal keeps x and flips y so that u x v still equals n.
    if (n.z > 0)
      assign(point, vemo_Vector(1, 0, 0), vemo_Vector(0, 1, 0), vemo_Vector(0, 0, 1));
    else
      assign(point, vemo_Vector(1, 0, 0), vemo_Vector(0, -1, 0), vemo_Vector(0, 0, -1));
    return true;
  }
  // n x (n + Z) equals n x Z. For n = (1, 0, 0): u = (0, -1, 0), v = n x u = (0, 0, -1), and u x v
  // = (1, 0, 0) gives back n.
  vemo_Vector u = unit(n % vemo_Vector(n.x, n.y, n.z + 1));
  assign(point, u, unit(n % u), n);
  return true;
}

bool vemo_Plane::setByPoints(const vemo_Vector& p0, const vemo_Vector& p1, const vemo_Vector& p2) {
  const vemo_Vector a = p1 - p0, b = p2 - p0;
  if ((a % b).lengthSquared() < EPS) return false;
  // u and v are unit length but are not made perpendicular; only the base point and the span come
  // from the points.
  const vemo_Vector u = unit(a), v = unit(b);
  assign(p0, u, v, u % v);
  return true;
}

bool vemo_Plane::setByVectors(const vemo_Vector& point, const vemo_Vector& u, const vemo_Vector& v) {
  if ((u % v).lengthSquared() < EPS) return false;
  const vemo_Vector uu = unit(u);
  // The part of v along uu is removed, so vv is perpendicular to uu and their cross product is
  // already unit length.
  const vemo_Vector vv = unit(v - v.projectOnto(uu));
  assign(point, uu, vv, uu % vv);
  return true;
}

double vemo_Plane::distanceToOrigin() const { return std::fabs(basePos_ * normal_); }

double vemo_Plane::distanceToPoint(const vemo_Vector& point) const { return std::fabs((point - basePos_) * normal_); }

vemo_Vector vemo_Plane::pointAt(double s, double t) const { return basePos_ + s * uAxis_ + t * vAxis_; }

bool vemo_Plane::isParallelVector(const vemo_Vector& v) const { return std::fabs(normal_ * v) < EPS; }

bool vemo_Plane::isPerpendicularVector(const vemo_Vector& v) const { return (normal_ % v).lengthSquared() < EPS; }

bool vemo_Plane::isParallelPlane(const vemo_Plane& other) const {
  return (normal_ % other.normal_).lengthSquared() < EPS;
}

bool vemo_Plane::isPerpendicularPlane(const vemo_Plane& other) const {
  return std::fabs(normal_ * other.normal_) < EPS;
}

bool vemo_Plane::intersectParam(const vemo_Vector& p, const vemo_Vector& q, double& t) const {
  const double along = normal_ * (q - p);
  if (std::fabs(along) < EPS) return false;
  // The cache is mutable so that this const query can fill it; assign clears it whenever the frame
  // changes.
  if (!originDistValid_) {
    originDist_ = basePos_ * normal_;
    originDistValid_ = true;
  }
  // For the plane z = 0 with p = (0, 0, 2) and q = (0, 0, 1): along = -1, t = (0 - 2) / -1 = 2,
  // and the hit is -p + 2q = (0, 0, 0).
  t = (originDist_ - normal_ * p) / along;
  return true;
}

bool vemo_Plane::intersectPoint(const vemo_Vector& p, const vemo_Vector& q, vemo_Vector& hit) const {
  double t;
  if (!intersectParam(p, q, t)) return false;
  hit = (1.0 - t) * p + t * q;
  return true;
}

bool vemo_Plane::intersectFull(const vemo_Vector& p, const vemo_Vector& q, vemo_Vector& hit, double& t, double& s,
                               double& u) const {
  const vemo_Vector back = p - q;
  if (std::fabs(normal_ * back) < EPS) return false;
  vemo_GeneralMatrix m;
  m.setCol(0, uAxis_);
  m.setCol(1, vAxis_);
  // With the columns uAxis, vAxis and p - q, solving s uAxis + u vAxis + t (p - q) = p - basePos
  // gives basePos + s uAxis + u vAxis = p + t (q - p), so one solve yields all three parameters.
  m.setCol(2, back);
  // On failure hit, t, s and u are left untouched.
  if (!m.invert()) return false;
  vemo_Vector sut = p - basePos_;
  sut *= m;
  s = sut.x;
  u = sut.y;
  t = sut.z;
  hit = (1.0 - t) * p + t * q;
  return true;
}

bool vemo_Plane::intersectPlaneCoords(const vemo_Vector& p, const vemo_Vector& q, double& s, double& u) const {
  vemo_Vector hit;
  double t;
  // hit and t are computed but then discarded.
  return intersectFull(p, q, hit, t, s, u);
}
