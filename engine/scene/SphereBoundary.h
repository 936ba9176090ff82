#pragma once
// Bounding-sphere contact tests: overlap at rest, and contact while both
// spheres move from center to endCenter.
#include "engine/math/Vector.h"

class vemo_SphereBoundary {
public:
  vemo_SphereBoundary();
  virtual ~vemo_SphereBoundary();

  // Values below -1e-8 become 0; others are stored as given.
  void setRadius(double r);
  double getRadius() const { return radius_; }
  void setCenter(const vemo_Vector& v) { center_ = v; }
  const vemo_Vector& getCenter() const { return center_; }
  void setEndCenter(const vemo_Vector& v) { endCenter_ = v; }
  const vemo_Vector& getEndCenter() const { return endCenter_; }

  // The spheres at their centers touch or intersect.
  bool overlaps(const vemo_SphereBoundary& other) const;
  // The line of relative motion passes within the sum of the radii; the
  // closest approach may lie outside the movement.
  bool sweptHit(const vemo_SphereBoundary& other) const;
  // Movement parameter of first contact, 0 at the start and 1 at the end;
  // 0 without relative motion. Meaningful after a positive sweptHit.
  double sweptHitTime(const vemo_SphereBoundary& other) const;

private:
  double radius_;
  vemo_Vector center_;
  vemo_Vector endCenter_;
};
