/*
 * Draws vertices as GL points through one entry, drawPointModel, which turns lighting off, sets
 * the model's point size and picks a path by shape: half-edge solids by their vertex list, point
 * sets by point ID, face sets by vertex index. Each path has a colour pass and a pick pass. The
 * pick pass wraps every vertex in its own primitive so that it can carry its own selection name.
 * arrayMode_ lets the colour passes for face sets and unbroken point sets draw in one glDrawArrays
 * call instead of one glVertex call per point.
 */
#include "engine/draw/PointDraw.h"

#include <GL/gl.h>

#include "engine/draw/DrawSupport.h"
#include "engine/draw/SolidDrawSupport.h"
#include "engine/scene/Model.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/shape/Point.h"

vemo_PointDraw::~vemo_PointDraw() = default;

void vemo_PointDraw::drawPointModel(vemo_Model* model, bool picking) {
  vemo_Shape* shape = model->getShape();
  if (!shape) return;
  glDisable(GL_LIGHTING);
  // Set once for every path; the solid path below sets it again for each run of vertices of one
  // size.
  glPointSize(static_cast<GLfloat>(model->getPointSize()));
  // Solids come first. false keeps line shapes out, so solidOf gives null for them and they reach
  // the kind tests below.
  if (vemo_SolidBase* solid = vemo_draw::solidOf(shape, false)) {
    drawSolid(model, *solid, picking);
    return;
  }
  const int32_t kind = shape->getObjectType();
  if (vemo_draw::isPointSetKind(kind)) {
    // Kind 49 is tested too, though no class of ours carries it.
    if (vemo_Point* points = dynamic_cast<vemo_Point*>(shape)) drawPointSet(model, *points, picking);
    return;
  }
  if (!vemo_draw::isFaceSetKind(kind)) return;
  // The static_cast rests on the face-set kind test above.
  const vemo_IndexFaceSet& set = static_cast<const vemo_IndexFaceSet&>(*shape);
  // Pick passes ignore colour and material modes.
  if (picking) {
    drawPick(set);
    return;
  }
  // With a null colour nothing is drawn.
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
  // Turns off a vertex array left enabled by an array-mode draw, since the pick points go through
  // glVertex calls.
  glDisableClientState(GL_VERTEX_ARRAY);
  const float* pos = set.getPositionArray();
  const int count = set.getVertexCount();
  for (int v = 0; v < count; ++v) {
    // A name cannot change between glBegin and glEnd, so every vertex gets its own GL_POINTS
    // primitive. Its name joins the vertex index with the vertex tag.
    glPushName(PICK_NAME_STRIDE * static_cast<GLuint>(v) + PICK_NAME_VERTEX);
    glBegin(GL_POINTS);
    glVertex3fv(pos + 3 * v);
    glEnd();
    glPopName();
  }
}

void vemo_PointDraw::drawPointSet(vemo_Model* model, vemo_Point& points, bool picking) {
  if (picking) {
    drawPick(points);
    return;
  }
  // Palette colours per point only when the model defers to the shape and the shape asks for
  // per-element colours.
  if (model->getMaterialMode() == MODEL_MATERIAL_SHAPE && points.getMaterialMode() == SHAPE_MATERIAL_ELEMENTS) {
    drawPerElement(model, points);
    return;
  }
  if (const float* color = vemo_draw::wireColor(model, &points, model->getGlobalPointColor())) drawColored(points, color);
}

// One vertex array call when the live IDs run unbroken from 0 and none is
// hidden; otherwise point by point in increasing ID order.
void vemo_PointDraw::drawColored(const vemo_Point& points, const float* color) {
  const int count = points.getPointCount();
  if (count == 0) return;
  const float* pos = points.getPositionArray();
  const int maxID = points.getMaxPointID();
  glColor4fv(color);
  // Example: IDs 0 to 4 all live give count 5 and maxID 4, so the array path runs. With ID 2 gone,
  // count 4 differs from maxID + 1 = 5, and the loop below goes ID by ID, drawing only those that
  // isPointVisible accepts.
  if (arrayMode_ && count == maxID + 1 && points.allPointsVisible()) {
    vemo_draw::useVertexArrayOnly(pos);
    glDrawArrays(GL_POINTS, 0, count);
    return;
  }
  glBegin(GL_POINTS);
  for (int id = 0; id <= maxID; ++id)
    if (points.isPointVisible(id)) glVertex3fv(pos + 3 * id);
  glEnd();
}

void vemo_PointDraw::drawPerElement(vemo_Model* model, vemo_Point& points) {
  const float* pos = points.getPositionArray();
  const int maxID = points.getMaxPointID();
  const int paletteSize = points.getPaletteSize();
  const float* ownColor = vemo_draw::modelColor(model, model->getGlobalPointColor());
  // Starts at -2, so the first point with an index of -1 or above sets a colour. Later points set
  // one only when their index changes.
  int lastID = -2;
  glBegin(GL_POINTS);
  for (int id = 0; id <= maxID; ++id) {
    if (!points.isPointVisible(id)) continue;
    int colorID = points.getPointColorID(id);
    // An index past the palette falls back to the model colour: with 3 entries, index 5 becomes
    // -1.
    if (colorID >= paletteSize) colorID = -1;
    if (colorID != lastID) {
      glColor4fv(colorID < 0 ? ownColor : points.getPaletteMaterial(colorID)->getAmbientColor()->col);
      lastID = colorID;
    }
    glVertex3fv(pos + 3 * id);
  }
  glEnd();
}

void vemo_PointDraw::drawPick(const vemo_Point& points) {
  glDisableClientState(GL_VERTEX_ARRAY);
  const float* pos = points.getPositionArray();
  const int maxID = points.getMaxPointID();
  for (int id = 0; id <= maxID; ++id) {
    if (!points.isPointVisible(id)) continue;
    glPushName(PICK_NAME_STRIDE * static_cast<GLuint>(id) + PICK_NAME_VERTEX);
    glBegin(GL_POINTS);
    glVertex3fv(pos + 3 * id);
    glEnd();
    glPopName();
  }
}

void vemo_PointDraw::drawSolid(vemo_Model* model, vemo_SolidBase& solid, bool picking) {
  vemo_DataBase* db = solid.getDataBase();
  if (!db) return;
  // Rebuilt only when stale, before the list is read.
  if (!solid.isVertexListCurrent()) solid.rebuildVertexList();
  const std::vector<int32_t>& vertices = solid.getVertexList();
  // Reverse draw walks the list from its end, in both the pick and the colour pass.
  const bool reverse = model->isReverseDraw();
  if (picking) {
    glDisableClientState(GL_VERTEX_ARRAY);
    vemo_draw::forEachListed(vertices, reverse, [db](int32_t v) {
      glPushName(PICK_NAME_STRIDE * static_cast<GLuint>(v) + PICK_NAME_VERTEX);
      glBegin(GL_POINTS);
      glVertex3dv(db->vertexData(v).pos);
      glEnd();
      glPopName();
    });
    return;
  }
  bool perElement = false;
  // Either one colour, or perElement with a null colour. Neither means nothing is drawn.
  const float* color = vemo_draw::solidWireColor(model, &solid, model->getGlobalPointColor(), perElement);
  if (!color && !perElement) return;
  if (color) glColor4fv(color);
  // Used only when perElement is set; vertices whose material mode is 0 are then skipped.
  vemo_ElementColor elementColor(&solid, vemo_draw::modelColor(model, model->getGlobalPointColor()));
  // Vertices of one size share one GL_POINTS primitive.
  const double modelSize = model->getPointSize();
  bool open = false;
  double openSize = 0.0;
  // glPointSize cannot be called inside glBegin/glEnd, so a size change closes the open primitive
  // and opens another: vertex sizes 2, 2, 5, 2 give three primitives.
  vemo_draw::forEachListed(vertices, reverse, [&](int32_t v) {
    const vemo_Vertex vertex(db, v);
    if (perElement && !elementColor.apply(vertex)) return;
    double size = vertex.getPointSize();
    // A negative vertex size means the model's size.
    if (size < 0) size = modelSize;
    if (!open || size != openSize) {
      if (open) glEnd();
      glPointSize(static_cast<GLfloat>(size));
      glBegin(GL_POINTS);
      openSize = size;
      open = true;
    }
    glVertex3dv(db->vertexData(v).pos);
  });
  if (open) glEnd();
}
