/*
 * Binds the solid's own database and palette to the inherited machinery when the solid is built,
 * and grows a box to hold every vertex position.
 */
#include "engine/solid/SolidBase.h"

vemo_SolidBase::vemo_SolidBase() : vemo_ParserData(OBJ_SHAPE) {
  setDataBase(&database_);
  setPalette(&palette_);
}

vemo_SolidBase::~vemo_SolidBase() = default;

bool vemo_SolidBase::extendBounds(vemo_Box& box) const {
  bool any = false;
  for (vemo_Vertex v = nextVertex(vemo_Vertex()); v; v = nextVertex(v)) {
    box.extend(v.getPos());
    any = true;
  }
  return any;
}
