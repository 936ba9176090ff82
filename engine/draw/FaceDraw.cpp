/*
 * Draws the faces of a model's shape, either a half-edge solid or an index face set, following the
 * model's and shape's material modes, the shading model and the pick state. drawFaceModel sets
 * culling and chooses the path: solid loops, pick names, per-element materials, or one material
 * with smooth or flat shading. In array mode, smooth face sets are drawn from buffer objects kept
 * per face set and uploaded when its geometry version moves. beginPass ages these buffers and
 * deletes idle ones, and releaseBufferObjects or forgetBufferObjects ends all of them.
 */
#include "engine/draw/FaceDraw.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

#include "engine/draw/DrawSupport.h"
#include "engine/draw/SolidDrawSupport.h"
#include "engine/scene/Model.h"
#include "engine/shape/IndexFaceSet.h"

namespace {

// Buffer objects of face sets not drawn for this many passes are deleted.
constexpr uint64_t BUFFER_IDLE_PASSES = 600;

void setCulling(int drawMode) {
  // Both faces: no culling, and both sides are filled. Back face only: front faces are culled so
  // the back shows. Otherwise front faces are filled and back faces culled.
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

// The loop's triangles when it is triangulated, else the loop as one polygon;
// the normal, when given, before the first corner.
void solidLoop(vemo_DataBase& db, int32_t id, const vemo_Vector* normal) {
  vemo_Loop loop(&db, id);
  // Tessellated indices point into the loop's own vertex list, not into the data base, so they
  // pass through that list before the vertex lookup.
  if (loop.isTesselated()) {
    const std::vector<int32_t>& vertices = loop.getTessVertices();
    glBegin(GL_TRIANGLES);
    // One normal given before the first corner serves every corner, which gives the flat look.
    if (normal) glNormal3dv(&normal->x);
    for (int32_t index : loop.getTessIndices()) glVertex3dv(db.vertexData(vertices[static_cast<size_t>(index)]).pos);
  } else {
    glBegin(GL_POLYGON);
    if (normal) glNormal3dv(&normal->x);
    vemo_draw::forEachHalf(db, id, [&db](int32_t h) { glVertex3dv(db.vertexData(db.halfData(h).v).pos); });
  }
  glEnd();
}

// Loops without skip flag and with a normal, in the flat shade model.
void solidFlatLoop(vemo_DataBase& db, int32_t id) {
  if (db.loopData(id).skipDraw != 0) return;
  const vemo_Vector* normal = vemo_Loop(&db, id).getNormal();
  // A loop without a normal is not drawn at all in flat mode.
  if (normal) solidLoop(db, id, normal);
}

}  // namespace

vemo_FaceDraw::~vemo_FaceDraw() = default;

void vemo_FaceDraw::drawFaceModel(vemo_Model* model, bool lightsOn, int drawMode, bool picking) {
  vemo_Shape* shape = model->getShape();
  if (!shape) return;
  setCulling(drawMode);
  // Solids are tested first, and the face-set cast below is made only for the face-set tags.
  if (vemo_SolidBase* solid = vemo_draw::solidOf(shape, false)) {
    drawSolid(model, *solid, lightsOn, picking);
    return;
  }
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
    // Per-element drawing sets lighting and materials itself, so the shared material step below is
    // skipped.
    drawPerElement(model, set, lightsOn);
    return;
  } else if (modelMode == MODEL_MATERIAL_SHAPE && shapeMode == SHAPE_MATERIAL_WHOLE) {
    useModel = false;
  } else {
    // Model mode 0, or any mix not listed, draws nothing outside pick passes.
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
  // Normals are refreshed before their array is read, whichever of the buffer, array or immediate
  // paths follows.
  set.updateVertexNormals();
  const float* pos = set.getPositionArray();
  const float* normal = set.getVertexNormalArray();
  const int32_t* index = set.getFaceIndexArray();
  // Every face has the same corner count, so 200 triangles give 600 indices.
  const int count = set.getFaceCount() * set.getCornerCount();
  if (arrayMode_) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    // Texture coordinates are turned off so an array left on by an earlier shape is not read with
    // this set's indices.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (buffersSupported()) {
      drawSmoothFromBuffers(set, primitive, count);
      return;
    }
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

bool vemo_FaceDraw::buffersSupported() {
  // bufferSupport_ is -1 until first asked, then 1 or 0, so the version string is parsed once
  // until forgetBufferObjects resets it. "2.1" or "1.5" gives 1, "1.4" gives 0, and an unreadable
  // string gives 0.
  if (bufferSupport_ < 0) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    bufferSupport_ = version && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
                     (major > 1 || (major == 1 && minor >= 5));
  }
  return bufferSupport_ == 1;
}

void vemo_FaceDraw::drawSmoothFromBuffers(vemo_IndexFaceSet& set, unsigned int primitive, int count) {
  // operator[] adds an empty entry on first use; lastPass marks the entry as used, for beginPass.
  FaceSetBuffers& buffers = buffers_[&set];
  buffers.lastPass = pass_;
  if (!buffers.vertices) {
    glGenBuffers(1, &buffers.vertices);
    glGenBuffers(1, &buffers.indices);
  }
  glBindBuffer(GL_ARRAY_BUFFER, buffers.vertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.indices);
  if (buffers.version != set.getGeometryVersion()) upload(set, buffers);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  // Normals start at the second half of the vertex buffer, where upload places them.
  glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(buffers.vertexBytes / 2));
  glDrawElements(primitive, count, GL_UNSIGNED_INT, nullptr);
  // The other drawers hand OpenGL client memory.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// A face set uploaded once is drawn as it is (static); one that changes again
// is re-specified for frequent updates.
void vemo_FaceDraw::upload(vemo_IndexFaceSet& set, FaceSetBuffers& buffers) {
  // Positions take 12 bytes per vertex: 100 vertices give half = 1200, a 2400-byte buffer, and
  // normals starting at byte 1200.
  const size_t half = 3 * sizeof(float) * static_cast<size_t>(set.getVertexCount());
  const GLenum usage = buffers.version == 0 ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
  // Storage is reallocated only on the first upload or when the vertex count changes; otherwise
  // the two halves are only overwritten.
  if (buffers.vertexBytes != 2 * half || buffers.version == 0) {
    buffers.vertexBytes = 2 * half;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffers.vertexBytes), nullptr, usage);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(half), set.getPositionArray());
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(half), static_cast<GLsizeiptr>(half),
                  set.getVertexNormalArray());
  const size_t indexBytes =
      sizeof(int32_t) * static_cast<size_t>(set.getFaceCount()) * static_cast<size_t>(set.getCornerCount());
  // The index buffer is always respecified with its data, at faces times corners times four bytes.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), set.getFaceIndexArray(), usage);
  buffers.version = set.getGeometryVersion();
}

void vemo_FaceDraw::beginPass() {
  // The scan runs only on every 600th pass. An entry unused for 600 passes or more is then
  // deleted: at pass 1200, an entry last drawn at pass 600 goes and one drawn at 601 stays.
  if (++pass_ % BUFFER_IDLE_PASSES != 0) return;
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (pass_ - it->second.lastPass < BUFFER_IDLE_PASSES) {
      ++it;
      continue;
    }
    glDeleteBuffers(1, &it->second.vertices);
    glDeleteBuffers(1, &it->second.indices);
    it = buffers_.erase(it);
  }
}

void vemo_FaceDraw::forgetBufferObjects() {
  // Drops the records without any GL call, and makes buffer support be checked again on next use.
  buffers_.clear();
  bufferSupport_ = -1;
}

void vemo_FaceDraw::releaseBufferObjects() {
  for (auto& entry : buffers_) {
    glDeleteBuffers(1, &entry.second.vertices);
    glDeleteBuffers(1, &entry.second.indices);
  }
  forgetBufferObjects();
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
  // index steps a whole face at a time, and face f's normal is the f-th triple of the face normal
  // array.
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
  // Lighting is switched before glBegin because glEnable may not be called between glBegin and
  // glEnd; for the same reason, materials inside the loop use loadMaterial.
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
  // -2 matches no real ID, so the first face always loads its material. IDs outside the palette
  // become -1, the global material, and a material is loaded only when the ID changes.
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
  // With no corners there is nothing to pick. Otherwise each face gets its own glBegin, because
  // names may only be pushed outside glBegin and glEnd.
  if (set.getCornerCount() == 0) return;
  const float* pos = set.getPositionArray();
  const int32_t* index = set.getFaceIndexArray();
  const int faces = set.getFaceCount(), corners = set.getCornerCount();
  for (int f = 0; f < faces; ++f, index += corners) {
    // Face names are 3f + 0, so face 5 is named 15; a pick hit divided by three gives the face,
    // and the remainder gives the kind.
    glPushName(PICK_NAME_STRIDE * static_cast<GLuint>(f) + PICK_NAME_FACE);
    glBegin(GL_POLYGON);
    for (int k = 0; k < corners; ++k) glVertex3fv(pos + 3 * index[k]);
    glEnd();
    glPopName();
  }
}

void vemo_FaceDraw::drawSolid(vemo_Model* model, vemo_SolidBase& solid, bool lightsOn, bool picking) {
  vemo_DataBase* db = solid.getDataBase();
  if (!db) return;
  // A stale loop list is rebuilt before any loop is read.
  if (!solid.isLoopListCurrent()) solid.rebuildLoopList();
  const std::vector<int32_t>& loops = solid.getLoopList();
  const bool reverse = model->isReverseDraw();
  if (picking) {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    vemo_draw::forEachListed(loops, reverse, [db](int32_t l) {
      glPushName(PICK_NAME_STRIDE * static_cast<GLuint>(l) + PICK_NAME_FACE);
      solidLoop(*db, l, nullptr);
      glPopName();
    });
    return;
  }
  const int modelMode = model->getMaterialMode();
  const int shapeMode = solid.getMaterialMode();
  if (modelMode == MODEL_MATERIAL_SHAPE && shapeMode == SHAPE_MATERIAL_ELEMENTS) {
    glShadeModel(GL_FLAT);
    const int paletteSize = solid.getPaletteSize();
    int lastID = -2;
    vemo_draw::forEachListed(loops, reverse, [&](int32_t l) {
      // An ID of -2 skips the loop. A change of ID reapplies the material, here with
      // applyMaterial, since each loop opens its own glBegin.
      const int id = vemo_draw::elementMaterialID(vemo_Loop(db, l), paletteSize);
      if (id == -2) return;
      if (id != lastID) {
        vemo_draw::applyMaterial(id < 0 ? *model->getGlobalMaterial() : *solid.getPaletteMaterial(id), lightsOn);
        lastID = id;
      }
      solidFlatLoop(*db, l);
    });
    return;
  }
  const bool useModel = modelMode == MODEL_MATERIAL_MODEL;
  // Any mix other than model mode 1, or model mode 2 with a whole-shape material, draws nothing.
  if (!useModel && !(modelMode == MODEL_MATERIAL_SHAPE && shapeMode == SHAPE_MATERIAL_WHOLE)) return;
  vemo_draw::applyModelMaterial(model, lightsOn, useModel);
  if (!model->isSmoothShading()) {
    glShadeModel(GL_FLAT);
    vemo_draw::forEachListed(loops, reverse, [db](int32_t l) { solidFlatLoop(*db, l); });
    return;
  }
  glShadeModel(GL_SMOOTH);
  vemo_draw::forEachListed(loops, reverse, [db](int32_t l) {
    if (db->loopData(l).skipDraw != 0) return;
    glBegin(GL_POLYGON);
    vemo_draw::forEachHalf(*db, l, [db](int32_t h) {
      const vemo_Vertex v(db, db->halfData(h).v);
      const vemo_Vector* normal = v.getNorm();
      // A corner without a valid normal is left out entirely, vertex included, so the polygon
      // keeps only the corners that have one.
      if (!normal || !v.isNormValid()) return;
      glNormal3dv(&normal->x);
      glVertex3dv(db->vertexData(v.getID()).pos);
    });
    glEnd();
  });
}
