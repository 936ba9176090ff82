#pragma once
// An infinite plane with its own axes: a base point, two unit in-plane axes
// and their cross product as normal. Used to find where a viewing ray meets a
// plane. Nothing is reported: degenerate input gives false and changes nothing.
#include "engine/BaseObject.h"
#include "engine/math/Vector.h"

class vemo_Plane : public vemo_BaseObject {
public:
  vemo_Plane();
  ~vemo_Plane() override = default;

  bool setByNormal(const vemo_Vector& point, const vemo_Vector& normal);
  // The normal is the cross product of the two unit edge directions, not
  // rescaled: its length is the sine of the angle between the edges.
  bool setByPoints(const vemo_Vector& p0, const vemo_Vector& p1, const vemo_Vector& p2);
  bool setByVectors(const vemo_Vector& point, const vemo_Vector& u, const vemo_Vector& v);

  vemo_Vector getBasePosition() const { return basePos_; }
  vemo_Vector getUAxis() const { return uAxis_; }
  vemo_Vector getVAxis() const { return vAxis_; }
  vemo_Vector getNormalVector() const { return normal_; }

  double distanceToOrigin() const;
  double distanceToPoint(const vemo_Vector& point) const;
  vemo_Vector pointAt(double s, double t) const;
  bool isParallelVector(const vemo_Vector& v) const;
  bool isPerpendicularVector(const vemo_Vector& v) const;
  bool isParallelPlane(const vemo_Plane& other) const;
  bool isPerpendicularPlane(const vemo_Plane& other) const;

  // Line through p and q: the hit is p + t (q - p). False when the line is parallel to the plane.
  bool intersectParam(const vemo_Vector& p, const vemo_Vector& q, double& t) const;
  bool intersectPoint(const vemo_Vector& p, const vemo_Vector& q, vemo_Vector& hit) const;
  // Also the plane coordinates: hit = basePos + s uAxis + u vAxis.
  bool intersectFull(const vemo_Vector& p, const vemo_Vector& q, vemo_Vector& hit, double& t, double& s,
                     double& u) const;
  bool intersectPlaneCoords(const vemo_Vector& p, const vemo_Vector& q, double& s, double& u) const;

private:
  void assign(const vemo_Vector& base, const vemo_Vector& u, const vemo_Vector& v, const vemo_Vector& n);

  vemo_Vector basePos_;
  vemo_Vector uAxis_;
  vemo_Vector vAxis_;
  vemo_Vector normal_;
  mutable double originDist_;
  mutable bool originDistValid_;
};
