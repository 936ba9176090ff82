#pragma once
// What the face, line, point and texture drawers share: the shape kinds they
// tell apart by object type tag, the GL primitive of a face type, and the
// loading of materials and colours.
#include <cstdint>

#include <GL/gl.h>

#include "engine/BaseObject.h"

class vemo_Color;
class vemo_Material;
class vemo_Model;
class vemo_Shape;

// Model material modes.
enum : int {
  MODEL_MATERIAL_NONE = 0,     // nothing drawn outside pick passes
  MODEL_MATERIAL_MODEL = 1,    // the model's own (or inherited) material
  MODEL_MATERIAL_SHAPE = 2,    // the shape's materials, as the shape's mode says
};

// Selection names: the element ID times three plus the element kind.
enum : uint32_t {
  PICK_NAME_FACE = 0,
  PICK_NAME_EDGE = 1,
  PICK_NAME_VERTEX = 2,
  PICK_NAME_STRIDE = 3,
};

namespace vemo_draw {

inline bool isFaceSetKind(int32_t tag) {
  return tag == OBJ_INDEX_FACE_SET || tag == OBJ_FACE_SET_A || tag == OBJ_FACE_SET_B || tag == OBJ_FACE_SET_C ||
         tag == OBJ_FACE_SET_D || tag == OBJ_FACE_SET_E;
}

inline bool isPointSetKind(int32_t tag) { return tag == OBJ_POINT || tag == OBJ_POINT_SET; }

inline bool isSolidKind(int32_t tag) {
  return tag == OBJ_HALF_EDGE_SOLID || tag == OBJ_SOLID_A || tag == OBJ_SOLID_B || tag == OBJ_SOLID_C ||
         tag == OBJ_LINE;
}

inline bool isTextureKind(int32_t tag) { return tag >= OBJ_RECT_TEXTURE && tag <= OBJ_IFS_TEXTURE; }

// GL_TRIANGLES or GL_QUADS for a face set's face type; false for a face type
// that draws nothing.
bool facePrimitive(int faceType, GLenum& primitive);

// Lit: GL_LIGHTING on and the front material loaded; unlit: GL_LIGHTING off
// and the ambient colour as the current colour.
void applyMaterial(const vemo_Material& material, bool lightsOn);
// The model's global material when useModel is set or the model has no
// shape, else material 0 of the shape's palette (the default material for an
// empty palette).
void applyModelMaterial(vemo_Model* model, bool lightsOn, bool useModel);
// As applyMaterial without switching GL_LIGHTING, so it may run between
// glBegin and glEnd.
void loadMaterial(const vemo_Material& material, bool lightsOn);

// The line or point colour of the model, or the ambient colour of its
// global material when no ancestor sets one.
const float* modelColor(vemo_Model* model, const vemo_Color* ownColor);
// Ambient colour of palette material 0, the default material for an empty palette.
const float* paletteColor(vemo_Shape* shape);
// The colour of a face set's edges or vertices, which carry no colours of
// their own, by the model's and the shape's material modes: the model's line
// or point colour, the palette colour, or null when nothing is drawn.
const float* wireColor(vemo_Model* model, vemo_Shape* shape, const vemo_Color* ownColor);
// Vertex array on, normal and texture-coordinate arrays off: an array left on
// by an earlier shape would be read with this shape's indices, past its end.
void useVertexArrayOnly(const float* positions);

}  // namespace vemo_draw
