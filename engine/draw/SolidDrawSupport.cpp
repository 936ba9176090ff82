/*
 * Implements the solid helpers: recognising a solid shape, mapping an element's material mode to a
 * palette index, and setting the GL colour per element only when that index changes.
 */
#include "engine/draw/SolidDrawSupport.h"

#include <GL/gl.h>

#include "engine/scene/Model.h"
#include "engine/shape/Shape.h"

vemo_SolidBase* vemo_draw::solidOf(vemo_Shape* shape, bool withLines) {
  const int32_t kind = shape->getObjectType();
  // Line shapes pass only with withLines. A solid kind whose object is not a vemo_SolidBase still
  // yields null from the dynamic_cast.
  if (!isSolidKind(kind) || (kind == OBJ_LINE && !withLines)) return nullptr;
  return dynamic_cast<vemo_SolidBase*>(shape);
}

int vemo_draw::elementMaterialID(const vemo_TopologyMaterial& element, int paletteSize) {
  const uint8_t mode = element.getMaterialMode();
  // Example: with a palette of 4, mode 1 and ID 7 give -1, the model colour, while ID 2 gives 2.
  if (mode == 0) return -2;
  if (mode != 1) return -1;
  const int id = element.getMaterialID();
  return id >= 0 && id < paletteSize ? id : -1;
}

bool vemo_ElementColor::apply(const vemo_TopologyMaterial& element) {
  const int id = vemo_draw::elementMaterialID(element, shape_->getPaletteSize());
  // lastID_ starts at -2, which returns here before the comparison, so the first drawn element
  // always sets a colour.
  if (id == -2) return false;
  if (id != lastID_) {
    glColor4fv(id < 0 ? modelColor_ : shape_->getPaletteMaterial(id)->getAmbientColor()->col);
    lastID_ = id;
  }
  return true;
}

const float* vemo_draw::solidWireColor(vemo_Model* model, vemo_Shape* shape, const vemo_Color* ownColor, bool& perElement) {
  perElement = model->getMaterialMode() == MODEL_MATERIAL_SHAPE && shape->getMaterialMode() == SHAPE_MATERIAL_ELEMENTS;
  if (perElement) return nullptr;
  return wireColor(model, shape, ownColor);
}
