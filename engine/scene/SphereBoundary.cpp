/*
 * Tests two bounding spheres for contact within their radius sum. The swept tests work relative to
 * the first sphere, where the second starts at offset d and moves by m.
 */
#include "engine/scene/SphereBoundary.h"

#include <cmath>

namespace {
const double NO_MOTION = 1e-8;
}  // namespace

vemo_SphereBoundary::vemo_SphereBoundary() : radius_(0.0) {}

vemo_SphereBoundary::~vemo_SphereBoundary() = default;

void vemo_SphereBoundary::setRadius(double r) { radius_ = r < -1e-8 ? 0.0 : r; }

bool vemo_SphereBoundary::overlaps(const vemo_SphereBoundary& other) const {
  const double reach = radius_ + other.radius_;
  return (other.center_ - center_).lengthSquared() <= reach * reach;
}

bool vemo_SphereBoundary::sweptHit(const vemo_SphereBoundary& other) const {
  const double reach = radius_ + other.radius_;
  const vemo_Vector d = other.center_ - center_;
  const double dd = d.lengthSquared();
  if (dd <= reach * reach) return true;
  const vemo_Vector m = (other.endCenter_ - endCenter_) - d;
  const double mm = m.lengthSquared();
  // With almost no relative motion the offset stays d, which already failed the overlap test.
  if (mm < NO_MOTION) return false;
  const double md = m * d;
  // dd minus md squared over mm is the squared distance from the first center to the line of
  // relative motion.
  return dd - md * md / mm <= reach * reach;
}

double vemo_SphereBoundary::sweptHitTime(const vemo_SphereBoundary& other) const {
  const double reach = radius_ + other.radius_;
  const vemo_Vector d = other.center_ - center_;
  const vemo_Vector m = (other.endCenter_ - endCenter_) - d;
  const double mm = m.lengthSquared();
  if (mm < NO_MOTION) return 0.0;
  const double md = m * d;
  const double discriminant = md * md - (d.lengthSquared() - reach * reach) * mm;
  // Paths that never come within reach have no real root; the closest approach stands in.
  if (discriminant < 0.0) return -md / mm;
  // The smaller root of |d + t m| = reach is the entry time; d=(4,0,0), m=(-8,0,0), reach 2 give
  // t=0.25.
  return (-md - std::sqrt(discriminant)) / mm;
}
