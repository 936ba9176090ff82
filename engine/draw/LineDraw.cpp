/*
 * Draws a model's edges as unlit lines at the model's line width. Solids go through their edge
 * list, grouped into GL_LINES primitives by edge width and coloured per element when the solid
 * asks for it. Face sets use their edge index array, drawn from a vertex array in array mode or
 * vertex by vertex otherwise. In pick passes each edge gets its own selection name, stride times
 * its index plus the edge slot, which the engine's decodeHits splits apart again.
 */
#include "engine/draw/LineDraw.h"

#include <GL/gl.h>

#include "engine/draw/DrawSupport.h"
#include "engine/draw/SolidDrawSupport.h"
#include "engine/scene/Model.h"
#include "engine/shape/Curve.h"
#include "engine/shape/IndexFaceSet.h"

vemo_LineDraw::~vemo_LineDraw() = default;

void vemo_LineDraw::drawLineModel(vemo_Model* model, bool picking) {
  vemo_Shape* shape = model->getShape();
  if (!shape) return;
  glDisable(GL_LIGHTING);
  glLineWidth(static_cast<GLfloat>(model->getLineWidth()));
  if (vemo_SolidBase* solid = vemo_draw::solidOf(shape, true)) {
    drawSolid(model, *solid, picking);
    return;
  }
  if (!vemo_draw::isFaceSetKind(shape->getObjectType())) return;
  const vemo_IndexFaceSet& set = static_cast<const vemo_IndexFaceSet&>(*shape);
  if (picking) {
    drawPick(set);
    return;
  }
  // A null colour means the face set's wireframe is not drawn.
  if (const float* color = vemo_draw::wireColor(model, shape, model->getGlobalLineColor())) drawColored(set, color);
}

void vemo_LineDraw::drawColored(const vemo_IndexFaceSet& set, const float* color) {
  const float* pos = set.getPositionArray();
  const int32_t* edge = set.getEdgeIndexArray();
  const int count = set.getEdgeIndexCount();
  // count is the number of indices, two per edge; an empty array draws nothing.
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
  // An odd trailing index is ignored.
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

void vemo_LineDraw::drawSolid(vemo_Model* model, vemo_SolidBase& solid, bool picking) {
  vemo_DataBase* db = solid.getDataBase();
  if (!db) return;
  // A stale edge list is rebuilt before it is read.
  if (!solid.isEdgeListCurrent()) solid.rebuildEdgeList();
  const std::vector<int32_t>& edges = solid.getEdgeList();
  const bool reverse = model->isReverseDraw();
  if (picking) {
    glDisableClientState(GL_VERTEX_ARRAY);
    vemo_draw::forEachListed(edges, reverse, [db](int32_t e) {
      glPushName(PICK_NAME_STRIDE * static_cast<GLuint>(e) + PICK_NAME_EDGE);
      glBegin(GL_LINES);
      edgeGeometry(*db, e);
      glEnd();
      glPopName();
    });
    return;
  }
  bool perElement = false;
  const float* color = vemo_draw::solidWireColor(model, &solid, model->getGlobalLineColor(), perElement);
  // Nothing is drawn when there is neither a single colour nor per-element colours.
  if (!color && !perElement) return;
  if (color) glColor4fv(color);
  vemo_ElementColor elementColor(&solid, vemo_draw::modelColor(model, model->getGlobalLineColor()));
  // Edges of one width share one GL_LINES primitive: the same pixels as one
  // primitive per edge, without a draw call for each of the grid's segments.
  const double modelWidth = model->getLineWidth();
  bool open = false;
  double openWidth = 0.0;
  vemo_draw::forEachListed(edges, reverse, [&](int32_t e) {
    const vemo_Edge edge(db, e);
    // An edge for which apply returns false is skipped.
    if (perElement && !elementColor.apply(edge)) return;
    double width = edge.getLineWidth();
    // A negative edge width means the model's line width is used.
    if (width < 0) width = modelWidth;
    // glLineWidth can't be called between glBegin and glEnd, so a width change closes the open
    // primitive. For example, edge widths 1, 1, 2 give two primitives.
    if (!open || width != openWidth) {
      if (open) glEnd();
      glLineWidth(static_cast<GLfloat>(width));
      glBegin(GL_LINES);
      openWidth = width;
      open = true;
    }
    edgeGeometry(*db, e);
  });
  if (open) glEnd();
}

void vemo_LineDraw::edgeGeometry(vemo_DataBase& db, int32_t edge) {
  // This is always called inside an open GL_LINES. A curved edge closes it, draws its samples as a
  // strip, and reopens GL_LINES so the caller's glEnd still matches.
  if (vemo_Curve* curve = vemo_Edge(&db, edge).getCurve()) {
    curve->updateSamples();
    glEnd();
    glBegin(GL_LINE_STRIP);
    for (const vemo_Vector& p : curve->getSamplePositions()) glVertex3dv(&p.x);
    glEnd();
    glBegin(GL_LINES);
    return;
  }
  const vemo_EdgeData& e = db.edgeData(edge);
  const int32_t first = db.halfData(e.lH).v, second = db.halfData(e.rH).v;
  // An edge whose half-edge or vertex index is 0 emits no vertices, which keeps the GL_LINES
  // vertex pairs aligned.
  if (e.lH == 0 || e.rH == 0 || first == 0 || second == 0) return;
  glVertex3dv(db.vertexData(first).pos);
  glVertex3dv(db.vertexData(second).pos);
}
