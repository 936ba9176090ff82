/*
 * Keeps per-kind draw lists of vertex, edge and loop IDs beside the database and updates them when
 * elements are created with an ID or dropped. A vemo_DrawList holds its IDs in ids_ and, in
 * where_, each ID's position plus one, built lazily by index(); removals leave zero holes that
 * ids() squeezes out on its next call.
 */
#include "engine/solid/DrawCache.h"

void vemo_DrawList::index() const {
  if (indexed_) return;
  where_.clear();
  // The map is sized by the last ID, so the last ID in the list must be the largest.
  if (!ids_.empty()) where_.resize(ids_.back() + 1);
  for (size_t k = 0; k < ids_.size(); ++k) where_[ids_[k]] = static_cast<int32_t>(k + 1);
  indexed_ = true;
}

bool vemo_DrawList::contains(int32_t id) const {
  index();
  return id > 0 && id < where_.size() && where_[id] > 0;
}

void vemo_DrawList::assignUsed(const vemo_IDAdmin& admin) {
  clear();
  ids_.reserve(static_cast<size_t>(admin.countIDs()));
  admin.forEachUsed([this](int32_t id) { ids_.push_back(id); });
  // A non-empty list is left unindexed until the first contains call builds the map.
  indexed_ = ids_.empty();
}

bool vemo_DrawList::remove(int32_t id) {
  if (!contains(id)) return false;
  // Zeroing the slot keeps removal constant time. Example: ids {3, 5, 8}, removing 5 gives {3, 0,
  // 8} and one hole; ids() later turns it into {3, 8} with where_[8] = 2.
  ids_[where_[id] - 1] = 0;
  where_[id] = 0;
  ++holes_;
  return true;
}

const std::vector<int32_t>& vemo_DrawList::ids() const {
  if (holes_ == 0) return ids_;
  size_t kept = 0;
  for (int32_t id : ids_) {
    if (id == 0) continue;
    ids_[kept++] = id;
    where_[id] = static_cast<int32_t>(kept);
  }
  ids_.resize(kept);
  holes_ = 0;
  return ids_;
}

void vemo_DrawList::clear() {
  ids_.clear();
  where_.clear();
  holes_ = 0;
  indexed_ = true;
}

vemo_DrawCache::~vemo_DrawCache() = default;

bool vemo_DrawCache::isVertexListCurrent() const {
  // An empty list counts as stale whenever its kind has elements, so a cleared list calls for a
  // rebuild.
  return vertexList_.count() > 0 || countVertices() <= 0;
}

bool vemo_DrawCache::isEdgeListCurrent() const {
  return edgeList_.count() > 0 || countEdges() <= 0;
}

bool vemo_DrawCache::isLoopListCurrent() const {
  return loopList_.count() > 0 || countLoops() <= 0;
}

namespace {
void rebuild(vemo_DrawList& list, const vemo_DataBase* db, const vemo_IDAdmin& (vemo_DataBase::*ids)() const) {
  list.clear();
  if (db) list.assignUsed((db->*ids)());
}
}  // namespace

void vemo_DrawCache::rebuildVertexList() { rebuild(vertexList_, db_, &vemo_DataBase::getVertexIDs); }
void vemo_DrawCache::rebuildEdgeList() { rebuild(edgeList_, db_, &vemo_DataBase::getEdgeIDs); }
void vemo_DrawCache::rebuildLoopList() { rebuild(loopList_, db_, &vemo_DataBase::getLoopIDs); }

void vemo_DrawCache::rebuildDrawLists() {
  rebuildVertexList();
  rebuildEdgeList();
  rebuildLoopList();
}

void vemo_DrawCache::clearDrawLists() {
  vertexList_.clear();
  edgeList_.clear();
  loopList_.clear();
}

void vemo_DrawCache::clearAllData() {
  if (db_) db_->clearAll();
  clearDrawLists();
}

vemo_Vertex vemo_DrawCache::newVertexWithID(int32_t id) {
  return listed(vertexList_, vemo_DataAccess::newVertexWithID(id));
}
vemo_Edge vemo_DrawCache::newEdgeWithID(int32_t id) {
  return listed(edgeList_, vemo_DataAccess::newEdgeWithID(id));
}
vemo_Loop vemo_DrawCache::newLoopWithID(int32_t id) {
  return listed(loopList_, vemo_DataAccess::newLoopWithID(id));
}

bool vemo_DrawCache::dropVertex(const vemo_Vertex& v) {
  const int32_t id = v.handleID();
  // The list changes only after the database drop succeeded, so a failed drop leaves it as it was.
  if (!vemo_DataAccess::dropVertex(v)) return false;
  vertexList_.remove(id);
  return true;
}

// An ID not in use gives a null handle, which the database refuses, so this answers false.
bool vemo_DrawCache::dropVertex(int32_t id) { return dropVertex(getVertex(id)); }

bool vemo_DrawCache::dropEdge(const vemo_Edge& e) {
  const int32_t id = e.handleID();
  if (!vemo_DataAccess::dropEdge(e)) return false;
  edgeList_.remove(id);
  return true;
}

bool vemo_DrawCache::dropEdge(int32_t id) { return dropEdge(getEdge(id)); }

bool vemo_DrawCache::dropLoop(const vemo_Loop& l) {
  const int32_t id = l.handleID();
  if (!vemo_DataAccess::dropLoop(l)) return false;
  loopList_.remove(id);
  return true;
}

bool vemo_DrawCache::dropLoop(int32_t id) { return dropLoop(getLoop(id)); }
