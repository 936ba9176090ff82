#include "engine/solid/Solid.h"

#include "engine/solid/IFSetHandle.h"

vemo_Solid::vemo_Solid() { setObjectType(OBJ_HALF_EDGE_SOLID); }

vemo_Solid::~vemo_Solid() = default;

void vemo_Solid::clearSolid(bool clearPaletteToo) {
  clearAllData();
  clearAllAttr();
  if (clearPaletteToo) clearPalette();
}

bool vemo_Solid::buildFromFaces(const std::vector<vemo_Vector>& vertices, const std::vector<std::vector<int>>& faces,
                                const std::vector<int>* materialIDs, int flag) {
  return build(nullptr, &vertices, &faces, materialIDs, flag);
}

bool vemo_Solid::buildFromFaceList(const vemo_FaceList& list, const std::vector<int>* materialIDs, int flag) {
  return build(&list, nullptr, nullptr, materialIDs, flag);
}

bool vemo_Solid::build(const vemo_FaceList* list, const std::vector<vemo_Vector>* vertices,
                       const std::vector<std::vector<int>>* faces, const std::vector<int>* materialIDs, int flag) {
  if (!db_) return false;
  clearDrawLists();
  vemo_IFSetHandle builder(db_);
  if (!(list ? builder.buildTopology(*list, flag) : builder.buildTopology(*vertices, *faces, flag))) return false;
  rebuildDrawLists();
  if (materialIDs && getPaletteSize() > 0) {
    for (size_t i = 0; i < materialIDs->size(); ++i) {
      vemo_Loop loop = getLoop(static_cast<int32_t>(i) + 1);
      if (loop) loop.setMaterialID((*materialIDs)[i]);
    }
  }
  return true;
}

bool vemo_Solid::buildFromIndexFaces(const std::vector<vemo_Vector>& vertices,
                                     const std::vector<std::vector<int>>& faces, int order) {
  std::vector<std::vector<int>> shifted = faces;
  for (std::vector<int>& face : shifted)
    for (int& index : face) index += 1 - order;
  return buildFromFaces(vertices, shifted, nullptr, 1);
}

void vemo_Solid::clearData() { clearAllData(); }

void vemo_Solid::copySolid(const vemo_Solid& other) {
  if (!db_ || !other.db_ || &other == this) return;
  *db_ = *other.db_;
  clearDrawLists();
}
