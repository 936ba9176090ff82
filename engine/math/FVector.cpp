/*
 * Narrows a double-precision vector to single precision, component by component, for construction
 * and assignment alike.
 */
#include "engine/math/FVector.h"

#include "engine/math/Vector.h"

vemo_FVector::vemo_FVector(const vemo_Vector& v)
    : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}

vemo_FVector& vemo_FVector::operator=(const vemo_Vector& v) {
  x = static_cast<float>(v.x);
  y = static_cast<float>(v.y);
  z = static_cast<float>(v.z);
  return *this;
}
