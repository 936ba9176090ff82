#include "engine/draw/FaceDraw.h"

#include <GL/gl.h>

#include "engine/draw/DrawSupport.h"
#include "engine/scene/Model.h"
#include "engine/shape/IndexFaceSet.h"

namespace {

void setCulling(int drawMode) {
  if ((drawMode & DRAW_FACE) && (drawMode & DRAW_BOTH_FACES)) {
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  } else if ((drawMode & DRAW_FACE) && (drawMode & DRAW_BACK_FACE)) {
    glCullFace(GL_FRONT);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_BACK, GL_FILL);
  } else {
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT, GL_FILL);
  }
}

}  // namespace

vemo_FaceDraw::~vemo_FaceDraw() = default;

void vemo_FaceDraw::drawFaceModel(vemo_Model* model, bool lightsOn, int drawMode, bool picking) {
  vemo_Shape* shape = model->getShape();
  if (!shape) return;
  setCulling(drawMode);
  if (!vemo_draw::isFaceSetKind(shape->getObjectType())) return;
  vemo_IndexFaceSet& set = static_cast<vemo_IndexFaceSet&>(*shape);
  if (picking) {
    drawPick(set);
    return;
  }
  const int modelMode = model->getMaterialMode();
  const int shapeMode = shape->getMaterialMode();
  bool useModel;
  if (modelMode == MODEL_MATERIAL_MODEL) {
    useModel = true;
  } else if (modelMode == MODEL_MATERIAL_SHAPE && shapeMode == SHAPE_MATERIAL_ELEMENTS) {
    drawPerElement(model, set, lightsOn);
    return;
  } else if (modelMode == MODEL_MATERIAL_SHAPE && shapeMode == SHAPE_MATERIAL_WHOLE) {
    useModel = false;
  } else {
    return;
  }
  vemo_draw::applyModelMaterial(model, lightsOn, useModel);
  if (model->isSmoothShading())
    drawSmooth(set);
  else
    drawFlat(set);
}

void vemo_FaceDraw::drawSmooth(vemo_IndexFaceSet& set) {
  GLenum primitive;
  if (!vemo_draw::facePrimitive(set.getFaceType(), primitive)) return;
  glShadeModel(GL_SMOOTH);
  set.updateVertexNormals();
  const float* pos = set.getPositionArray();
  const float* normal = set.getVertexNormalArray();
  const int32_t* index = set.getFaceIndexArray();
  const int count = set.getFaceCount() * set.getCornerCount();
  if (arrayMode_) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, pos);
    glNormalPointer(GL_FLOAT, 0, normal);
    glDrawElements(primitive, count, GL_UNSIGNED_INT, index);
    return;
  }
  glBegin(primitive);
  for (int i = 0; i < count; ++i) {
    glNormal3fv(normal + 3 * index[i]);
    glVertex3fv(pos + 3 * index[i]);
  }
  glEnd();
}

void vemo_FaceDraw::drawFlat(vemo_IndexFaceSet& set) {
  GLenum primitive;
  if (!vemo_draw::facePrimitive(set.getFaceType(), primitive)) return;
  glShadeModel(GL_FLAT);
  set.updateFaceNormals();
  const float* pos = set.getPositionArray();
  const float* normal = set.getFaceNormalArray();
  const int32_t* index = set.getFaceIndexArray();
  const int faces = set.getFaceCount(), corners = set.getCornerCount();
  glBegin(primitive);
  for (int f = 0; f < faces; ++f, index += corners) {
    glNormal3fv(normal + 3 * f);
    for (int k = 0; k < corners; ++k) glVertex3fv(pos + 3 * index[k]);
  }
  glEnd();
}

void vemo_FaceDraw::drawPerElement(vemo_Model* model, vemo_IndexFaceSet& set, bool lightsOn) {
  GLenum primitive;
  if (!vemo_draw::facePrimitive(set.getFaceType(), primitive)) return;
  glShadeModel(GL_FLAT);
  set.updateFaceNormals();
  if (lightsOn)
    glEnable(GL_LIGHTING);
  else
    glDisable(GL_LIGHTING);
  const float* pos = set.getPositionArray();
  const float* normal = set.getFaceNormalArray();
  const int32_t* index = set.getFaceIndexArray();
  const int32_t* materialID = set.getFaceMaterialIDArray();
  const int faces = set.getFaceCount(), corners = set.getCornerCount();
  const int paletteSize = set.getPaletteSize();
  const bool perFace = set.isFaceMaterialUsed();
  glBegin(primitive);
  if (!perFace) vemo_draw::loadMaterial(*model->getGlobalMaterial(), lightsOn);
  int lastID = -2;
  for (int f = 0; f < faces; ++f, index += corners) {
    if (perFace) {
      int id = materialID[f];
      if (id < 0 || id >= paletteSize) id = -1;
      if (id != lastID) {
        vemo_draw::loadMaterial(id < 0 ? *model->getGlobalMaterial() : *set.getPaletteMaterial(id), lightsOn);
        lastID = id;
      }
    }
    glNormal3fv(normal + 3 * f);
    for (int k = 0; k < corners; ++k) glVertex3fv(pos + 3 * index[k]);
  }
  glEnd();
}

void vemo_FaceDraw::drawPick(vemo_IndexFaceSet& set) {
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (set.getCornerCount() == 0) return;
  const float* pos = set.getPositionArray();
  const int32_t* index = set.getFaceIndexArray();
  const int faces = set.getFaceCount(), corners = set.getCornerCount();
  for (int f = 0; f < faces; ++f, index += corners) {
    glPushName(PICK_NAME_STRIDE * static_cast<GLuint>(f) + PICK_NAME_FACE);
    glBegin(GL_POLYGON);
    for (int k = 0; k < corners; ++k) glVertex3fv(pos + 3 * index[k]);
    glEnd();
    glPopName();
  }
}
