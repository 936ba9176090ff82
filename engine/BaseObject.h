#pragma once
// Virtual root of every engine object: one object-kind tag by which models,
// drawers and pick results tell the kinds of objects apart.
#include <cstdint>

enum vemo_ObjectType : int32_t {
  OBJ_CURVE = 0,             // also half-edge topology elements
  OBJ_MODEL = 2,
  OBJ_DISPLAY_LINK = 3,
  OBJ_SCENE = 4,
  OBJ_SHAPE = 5,
  OBJ_SOLID_A = 6,           // solid kinds tested by the drawers
  OBJ_LINE = 7,
  OBJ_SOLID_B = 8,
  OBJ_POINT = 9,
  OBJ_FACE_SET_A = 10,       // face-set kinds tested by the drawers
  OBJ_FACE_SET_B = 11,
  OBJ_FACE_SET_C = 12,
  OBJ_SOLID_C = 13,
  OBJ_FACE_SET_D = 14,
  OBJ_FACE_SET_E = 15,
  OBJ_INDEX_FACE_SET = 16,
  OBJ_LIGHT = 17,
  OBJ_IMAGE = 22,
  OBJ_TEXTURE = 24,
  OBJ_RECT_TEXTURE = 25,
  OBJ_TRI_TEXTURE = 26,
  OBJ_MESH_TEXTURE = 27,
  OBJ_IFS_TEXTURE = 28,
  OBJ_UNI_STR = 30,
  OBJ_TEXT_IMAGE = 31,
  OBJ_COLOR = 32,
  OBJ_MATERIAL = 33,
  OBJ_PALETTE = 34,
  OBJ_PLANE = 35,
  OBJ_WINDOW = 36,
  OBJ_PICK_DATA = 37,
  OBJ_PROJECTION = 38,
  OBJ_PERSPECTIVE = 39,
  OBJ_FRUSTUM = 40,
  OBJ_ORTHO = 41,
  OBJ_PICK_VERTEX = 42,      // pick-result kinds
  OBJ_PICK_EDGE = 44,
  OBJ_PICK_FACE = 45,
  OBJ_HALF_EDGE_SOLID = 46,
  OBJ_POINT_SET = 49,
};

class vemo_BaseObject {
public:
  explicit vemo_BaseObject(int32_t objectType = OBJ_CURVE) : objectType_(objectType) {}
  virtual ~vemo_BaseObject() = default;

  int32_t getObjectType() const { return objectType_; }

protected:
  void setObjectType(int32_t objectType) { objectType_ = objectType; }

private:
  int32_t objectType_;
};
