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
  if (!vemo_draw::isFaceSetKind(shape->getObjectType())) return;
  const vemo_IndexFaceSet& set = static_cast<const vemo_IndexFaceSet&>(*shape);
  if (picking) {
    drawPick(set);
    return;
  }
  if (const float* color = vemo_draw::wireColor(model, shape, model->getGlobalLineColor())) drawColored(set, color);
}

void vemo_LineDraw::drawColored(const vemo_IndexFaceSet& set, const float* color) {
  const float* pos = set.getPositionArray();
  const int32_t* edge = set.getEdgeIndexArray();
  const int count = set.getEdgeIndexCount();
  if (count == 0) return;
  glColor4fv(color);
  if (arrayMode_) {
    vemo_draw::useVertexArrayOnly(pos);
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
