/*
 * Helpers the drawers share: they map face types to GL primitives and set the current material or
 * colour, in lit and unlit form.
 */
#include "engine/draw/DrawSupport.h"

#include <GL/gl.h>

#include "engine/scene/Model.h"
#include "engine/shape/Material.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/Shape.h"

namespace vemo_draw {

bool facePrimitive(int faceType, GLenum& primitive) {
  if (faceType == FACE_TYPE_TRIANGLE) {
    primitive = GL_TRIANGLES;
    return true;
  }
  if (faceType == FACE_TYPE_QUAD) {
    primitive = GL_QUADS;
    return true;
  }
  return false;
}

void loadMaterial(const vemo_Material& material, bool lightsOn) {
  if (!lightsOn) {
    // Unlit drawing takes the ambient colour, alpha included, as the current colour.
    glColor4fv(material.getAmbientColor()->col);
    return;
  }
  glMaterialfv(GL_FRONT, GL_AMBIENT, material.getAmbientColor()->col);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, material.getDiffuseColor()->col);
  glMaterialfv(GL_FRONT, GL_SPECULAR, material.getSpecularColor()->col);
  glMaterialfv(GL_FRONT, GL_EMISSION, material.getEmissionColor()->col);
  const float shininess = material.getShininess();
  // glMaterialfv takes a pointer, so the shininess is copied into a local first.
  glMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
}

void applyMaterial(const vemo_Material& material, bool lightsOn) {
  if (lightsOn)
    glEnable(GL_LIGHTING);
  else
    glDisable(GL_LIGHTING);
  loadMaterial(material, lightsOn);
}

void applyModelMaterial(vemo_Model* model, bool lightsOn, bool useModel) {
  vemo_Shape* shape = model->getShape();
  // A model without a shape has no palette, so it also falls back to its global material.
  if (useModel || !shape)
    applyMaterial(*model->getGlobalMaterial(), lightsOn);
  else
    applyMaterial(*shape->getPaletteMaterial(0), lightsOn);
}

const float* modelColor(vemo_Model* model, const vemo_Color* ownColor) {
  if (ownColor) return ownColor->col;
  return model->getGlobalMaterial()->getAmbientColor()->col;
}

const float* paletteColor(vemo_Shape* shape) { return shape->getPaletteMaterial(0)->getAmbientColor()->col; }

const float* wireColor(vemo_Model* model, vemo_Shape* shape, const vemo_Color* ownColor) {
  const int modelMode = model->getMaterialMode();
  const int shapeMode = shape->getMaterialMode();
  // Model mode 1, or model mode 2 with per-element shape materials, takes the model's colour; mode
  // 2 with a whole-shape material takes palette material 0; any other mix, such as model mode 0,
  // gives null.
  if (modelMode == MODEL_MATERIAL_MODEL || (modelMode == MODEL_MATERIAL_SHAPE && shapeMode == SHAPE_MATERIAL_ELEMENTS))
    return modelColor(model, ownColor);
  if (modelMode == MODEL_MATERIAL_SHAPE && shapeMode == SHAPE_MATERIAL_WHOLE) return paletteColor(shape);
  return nullptr;
}

void useVertexArrayOnly(const float* positions) {
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  // Stride 0 means the x, y, z floats are tightly packed.
  glVertexPointer(3, GL_FLOAT, 0, positions);
}

}  // namespace vemo_draw
