#include "engine/draw/PointDraw.h"

#include <GL/gl.h>

#include "engine/draw/DrawSupport.h"
#include "engine/scene/Model.h"
#include "engine/shape/IndexFaceSet.h"

vemo_PointDraw::~vemo_PointDraw() = default;

void vemo_PointDraw::drawPointModel(vemo_Model* model, bool picking) {
  vemo_Shape* shape = model->getShape();
  if (!shape) return;
  glDisable(GL_LIGHTING);
  glPointSize(static_cast<GLfloat>(model->getPointSize()));
  if (!vemo_draw::isFaceSetKind(shape->getObjectType())) return;
  const vemo_IndexFaceSet& set = static_cast<const vemo_IndexFaceSet&>(*shape);
  if (picking) {
    drawPick(set);
    return;
  }
  if (const float* color = vemo_draw::wireColor(model, shape, model->getGlobalPointColor())) drawColored(set, color);
}

void vemo_PointDraw::drawColored(const vemo_IndexFaceSet& set, const float* color) {
  const float* pos = set.getPositionArray();
  const int count = set.getVertexCount();
  if (count == 0) return;
  glColor4fv(color);
  if (arrayMode_) {
    vemo_draw::useVertexArrayOnly(pos);
    glDrawArrays(GL_POINTS, 0, count);
    return;
  }
  glBegin(GL_POINTS);
  for (int v = 0; v < count; ++v) glVertex3fv(pos + 3 * v);
  glEnd();
}

void vemo_PointDraw::drawPick(const vemo_IndexFaceSet& set) {
  glDisableClientState(GL_VERTEX_ARRAY);
  const float* pos = set.getPositionArray();
  const int count = set.getVertexCount();
  for (int v = 0; v < count; ++v) {
    glPushName(PICK_NAME_STRIDE * static_cast<GLuint>(v) + PICK_NAME_VERTEX);
    glBegin(GL_POINTS);
    glVertex3fv(pos + 3 * v);
    glEnd();
    glPopName();
  }
}
