#pragma once
// What the three drawers share for half-edge solids: recognising them, walking
// their drawing lists in list or reverse order, walking a loop's cycle, and
// choosing each element's palette colour.
#include <cstdint>
#include <vector>

#include "engine/draw/DrawSupport.h"
#include "engine/solid/HalfCycle.h"
#include "engine/solid/SolidBase.h"

class vemo_Model;
class vemo_Shape;

namespace vemo_draw {

// The solid behind a shape of a solid kind; null for any other shape. Line
// shapes count only when withLines is set: they have edges only.
vemo_SolidBase* solidOf(vemo_Shape* shape, bool withLines);

template <typename Fn>
void forEachListed(const std::vector<int32_t>& list, bool reverse, Fn fn) {
  if (reverse) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) fn(*it);
  } else {
    for (int32_t id : list) fn(id);
  }
}

// Calls fn with each half-edge ID of the loop's cycle from its oneH.
template <typename Fn>
void forEachHalf(const vemo_DataBase& db, int32_t loop, Fn fn) {
  for (int32_t h : vemo_HalfCycle(db, db.loopData(loop).oneH)) fn(h);
}

// The palette index an element is drawn with (-1: the model's), or -2 for an
// element whose material mode 0 hides it.
int elementMaterialID(const vemo_TopologyMaterial& element, int paletteSize);

}  // namespace vemo_draw

// Per-element colours of edges and vertices: the colour changes only when the
// element's palette index differs from the last one applied.
class vemo_ElementColor {
public:
  vemo_ElementColor(vemo_Shape* shape, const float* modelColor) : shape_(shape), modelColor_(modelColor) {}
  // False for an element that is not drawn.
  bool apply(const vemo_TopologyMaterial& element);

private:
  vemo_Shape* shape_;
  const float* modelColor_;
  int lastID_ = -2;
};

namespace vemo_draw {

// The colour of a solid's edges or vertices for the model mode 1 and the
// "2, 1" row, or null; perElement is set for the "2, 2" row instead.
const float* solidWireColor(vemo_Model* model, vemo_Shape* shape, const vemo_Color* ownColor, bool& perElement);

}  // namespace vemo_draw
