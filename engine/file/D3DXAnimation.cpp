/*
 * Holds the skin animation's time and turns a vertex's rest position into its weighted sum over
 * the influences recorded for that vertex.
 */
#include "engine/file/D3DXAnimation.h"

vemo_D3DXAnimation::~vemo_D3DXAnimation() = default;

void vemo_D3DXAnimation::setTime(double t) { time_ = t; }

vemo_Vector vemo_D3DXAnimation::getAnimatedPosition(int vertex, const vemo_Vector& rest) const {
  vemo_Vector sum;
  if (vertex < 0 || static_cast<std::size_t>(vertex) >= influences_.size()) return sum;
  for (const Influence& influence : influences_[static_cast<std::size_t>(vertex)]) sum += rest * influence.weight;
  return sum;
}
