/*
 * Builds the sphere into the inherited face set and keeps its radius.
 */
#include "util/SphereModel.h"

void vemout_SphereModel::setSphere(int divisions, double radius) {
  faceSet_.buildSphere(divisions, radius);
  radius_ = radius;
}
