/*
 * Keeps the cached curve samples in step with the division: setDivision marks them dirty, and
 * updateSamples refills positions and derivatives only while they are dirty.
 */
#include "engine/shape/Curve.h"

#include <cstddef>

vemo_Curve::~vemo_Curve() = default;

void vemo_Curve::setDivision(int n) {
  if (n <= 0 || n == division_) return;
  division_ = n;
  samplesDirty_ = true;
}

void vemo_Curve::updateSamples() {
  if (division_ <= 0 || !samplesDirty_) return;
  samplePos_.clear();
  sampleDiff_.clear();
  samplePos_.reserve(static_cast<size_t>(division_) + 1);
  sampleDiff_.reserve(static_cast<size_t>(division_) + 1);
  // Example: division 4 gives t = 0, 0.25, 0.5, 0.75 and 1, which is five samples including both
  // ends.
  for (int i = 0; i <= division_; ++i) {
    const double t = static_cast<double>(i) / division_;
    samplePos_.push_back(positionAt(t));
    sampleDiff_.push_back(derivativeAt(t));
  }
  samplesDirty_ = false;
}
