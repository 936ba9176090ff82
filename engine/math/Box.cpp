/*
 * Grows an axis-aligned box by points and boxes; the first point sets both corners, and later ones
 * widen each axis by min and max.
 */
#include "engine/math/Box.h"

#include <algorithm>
#include <cmath>

void vemo_Box::extend(double x, double y, double z) {
  if (isEmpty()) {
    low.set(x, y, z);
    high.set(x, y, z);
    return;
  }
  low.set(std::min(low.x, x), std::min(low.y, y), std::min(low.z, z));
  high.set(std::max(high.x, x), std::max(high.y, y), std::max(high.z, z));
}

void vemo_Box::extend(const vemo_Box& other) {
  if (other.isEmpty()) return;
  // The other box lies between its two corners, so adding just those covers all of it.
  extend(other.low);
  extend(other.high);
}

vemo_Vector vemo_Box::center() const {
  return vemo_Vector((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
}

double vemo_Box::radius() const {
  if (isEmpty()) return 0.0;
  const double dx = high.x - low.x, dy = high.y - low.y, dz = high.z - low.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz) / 2;
}
