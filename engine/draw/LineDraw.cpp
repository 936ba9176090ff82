#include "engine/draw/LineDraw.h"

#include <GL/gl.h>

#include "engine/draw/DrawSupport.h"
#include "engine/scene/Model.h"
#include "engine/shape/IndexFaceSet.h"

vemo_LineDraw::~vemo_LineDraw() = default;

void vemo_LineDraw::drawLineModel(vemo_Model* model, bool picking) {
  vemo_Shape* shape = model->getShape();
  if (!shape) return;
  glDisable(GL_LIGHTING);
  glLineWidth(static_cast<GLfloat>(model->getLineWidth()));
  if (!isFaceSetKind(shape->getObjectType())) return;
  const vemo_IndexFaceSet& set = static_cast<const vemo_IndexFaceSet&>(*shape);
  if (picking) {
    drawPick(set);
    return;
  }
  const int modelMode = model->getMaterialMode();
  const int shapeMode = shape->getMaterialMode();
  // Index face sets carry no per-edge colours: their edges take the model colour.
  if (modelMode == MODEL_MATERIAL_MODEL ||
      (modelMode == MODEL_MATERIAL_SHAPE && shapeMode == SHAPE_MATERIAL_ELEMENTS))
    drawColored(set, modelColor(model, model->getGlobalLineColor()));
  else if (modelMode == MODEL_MATERIAL_SHAPE && shapeMode == SHAPE_MATERIAL_WHOLE)
    drawColored(set, paletteColor(shape));
}

void vemo_LineDraw::drawColored(const vemo_IndexFaceSet& set, const float* color) {
  const float* pos = set.getPositionArray();
  const int32_t* edge = set.getEdgeIndexArray();
  const int count = set.getEdgeIndexCount();
  if (count == 0) return;
  glColor4fv(color);
  if (arrayMode_) {
    // A normal or texture-coordinate array left on by an earlier shape would
    // be read with this shape's indices, past the end of that shape's arrays.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, pos);
    glDrawElements(GL_LINES, count, GL_UNSIGNED_INT, edge);
    return;
  }
  glBegin(GL_LINES);
  for (int i = 0; i < count; ++i) glVertex3fv(pos + 3 * edge[i]);
  glEnd();
}

void vemo_LineDraw::drawPick(const vemo_IndexFaceSet& set) {
  glDisableClientState(GL_VERTEX_ARRAY);
  const float* pos = set.getPositionArray();
  const int32_t* edge = set.getEdgeIndexArray();
  const int edges = set.getEdgeIndexCount() / 2;
  for (int e = 0; e < edges; ++e, edge += 2) {
    glPushName(PICK_NAME_STRIDE * static_cast<GLuint>(e) + PICK_NAME_EDGE);
    glBegin(GL_LINES);
    glVertex3fv(pos + 3 * edge[0]);
    glVertex3fv(pos + 3 * edge[1]);
    glEnd();
    glPopName();
  }
}
