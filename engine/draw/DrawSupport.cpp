#include "engine/draw/DrawSupport.h"

#include <GL/gl.h>

#include "engine/scene/Model.h"
#include "engine/shape/Material.h"
#include "engine/shape/Shape.h"

void loadMaterial(const vemo_Material& material, bool lightsOn) {
  if (!lightsOn) {
    glColor4fv(material.getAmbientColor()->col);
    return;
  }
  glMaterialfv(GL_FRONT, GL_AMBIENT, material.getAmbientColor()->col);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, material.getDiffuseColor()->col);
  glMaterialfv(GL_FRONT, GL_SPECULAR, material.getSpecularColor()->col);
  glMaterialfv(GL_FRONT, GL_EMISSION, material.getEmissionColor()->col);
  const float shininess = material.getShininess();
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
