/*
 * Builds the solid's half-edge topology from face lists and runs the file loaders. Each public
 * build call goes through build. build clears the draw lists and hands the input to a
 * vemo_IFSetHandle on the solid's database. It then rebuilds the draw lists and puts the material
 * IDs on the loops. runLoad sets loading_ around a reader, so that builds the reader starts with
 * flag 1 take the tolerant path and collect repairs in loadRepairs_, which runLoad then reports.
 */
#include "engine/solid/Solid.h"

#include "engine/diag/ErrorQueue.h"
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
  // Tolerant only inside a non-strict runLoad and only with flag 1; in every other case flag goes
  // on to the exact topology build.
  const bool tolerant = loading_ && flag == 1;
  bool built;
  if (tolerant)
    built = list ? builder.buildTolerant(*list, loadRepairs_) : builder.buildTolerant(*vertices, *faces, loadRepairs_);
  else
    built = list ? builder.buildTopology(*list, flag) : builder.buildTopology(*vertices, *faces, flag);
  if (!built) return false;
  rebuildDrawLists();
  if (materialIDs && getPaletteSize() > 0) {
    // Faces a tolerant build left out have no loop; the loops of the others are numbered on.
    const std::vector<int32_t> none;
    const std::vector<int32_t>& skipped = tolerant ? loadRepairs_.skippedFaces : none;
    // before counts the skipped faces passed so far, and the walk expects skippedFaces in
    // ascending order. Example: IDs for faces 0, 1 and 2 with face 1 skipped put face 0 on loop 1
    // and face 2 on loop 2.
    size_t before = 0;
    for (size_t i = 0; i < materialIDs->size(); ++i) {
      if (before < skipped.size() && static_cast<size_t>(skipped[before]) == i) {
        ++before;
        continue;
      }
      vemo_Loop loop = getLoop(static_cast<int32_t>(i - before) + 1);
      if (loop) loop.setMaterialID((*materialIDs)[i]);
    }
  }
  return true;
}

bool vemo_Solid::buildFromIndexFaces(const std::vector<vemo_Vector>& vertices,
                                     const std::vector<std::vector<int>>& faces, int order) {
  // Adds 1 - order to every index: with order 0, index 0 becomes vertex ID 1; with order 1 nothing
  // changes.
  std::vector<std::vector<int>> shifted = faces;
  for (std::vector<int>& face : shifted)
    for (int& index : face) index += 1 - order;
  return buildFromFaces(vertices, shifted, nullptr, 1);
}

void vemo_Solid::clearData() { clearAllData(); }

bool vemo_Solid::runLoad(const char* method, const std::string&, const std::function<bool()>& read) {
  // Reset on every load, so getLoadRepairs describes only the latest one.
  loadRepairs_ = vemo_BuildRepairs();
  if (strictLoad_) return read();
  loading_ = true;
  const bool ok = read();
  loading_ = false;
  if (loadRepairs_.any())
    reportError("vemo_Solid", method, 1,
                formatString("%d degenerate faces skipped, %d vertices split, %d faces skipped on non-manifold "
                             "edges",
                             loadRepairs_.degenerateFaces, loadRepairs_.splitVertices,
                             loadRepairs_.nonManifoldFaces));
  return ok;
}

void vemo_Solid::copySolid(const vemo_Solid& other) {
  // Copying onto itself is skipped; after the copy the draw lists are cleared because they
  // describe the old topology.
  if (!db_ || !other.db_ || &other == this) return;
  *db_ = *other.db_;
  clearDrawLists();
}
