#pragma once
// The drawing lists of a solid: its vertices, edges and loops by ID, each at
// most once, in the order the modelling operations created them. Elements made
// or deleted through this layer are listed or taken out at once; code that
// edits the database directly rebuilds the lists (ascending ID order), and a
// list left empty while its kind has elements counts as not current.
#include <cstdint>
#include <vector>

#include "engine/solid/ChunkArray.h"
#include "engine/solid/MassProperty.h"

// IDs in list order. Removal leaves a hole that the next read closes, so
// taking an element out costs O(1) however long the list is. The index of
// list places by ID is made on the first append, removal or lookup after a
// rebuild, so a list that is only drawn never pays for it.
class vemo_DrawList {
public:
  void append(int32_t id) {
    // A new element's ID is above every listed one: nothing to take out first.
    if (!indexed_ || id < where_.size()) remove(id);
    ids_.push_back(id);
    if (id >= where_.size()) where_.resize(id + 1);
    where_[id] = static_cast<int32_t>(ids_.size());
  }
  bool remove(int32_t id);
  bool contains(int32_t id) const;
  // Every ID in use, ascending.
  void assignUsed(const vemo_IDAdmin& admin);
  const std::vector<int32_t>& ids() const;
  int32_t count() const { return static_cast<int32_t>(ids_.size()) - holes_; }
  void clear();

private:
  mutable std::vector<int32_t> ids_;       // 0 marks a hole
  mutable vemo_ChunkArray<int32_t> where_;  // list position + 1 by ID, 0 when not listed
  mutable int32_t holes_ = 0;
  mutable bool indexed_ = true;

  void index() const;
};

class vemo_DrawCache : public vemo_MassProperty {
public:
  vemo_DrawCache() = default;
  explicit vemo_DrawCache(vemo_DataBase* db) : vemo_MassProperty(db) {}
  ~vemo_DrawCache() override;

  const std::vector<int32_t>& getVertexList() const { return vertexList_.ids(); }
  const std::vector<int32_t>& getEdgeList() const { return edgeList_.ids(); }
  const std::vector<int32_t>& getLoopList() const { return loopList_.ids(); }
  bool isVertexListCurrent() const;
  bool isEdgeListCurrent() const;
  bool isLoopListCurrent() const;

  void rebuildVertexList();
  void rebuildEdgeList();
  void rebuildLoopList();
  void rebuildDrawLists();
  void clearDrawLists();
  void clearAllData();

  // The database operations, listing the new element at the end of its list.
  vemo_Vertex newVertex() { return listed(vertexList_, vemo_DataAccess::newVertex()); }
  vemo_Vertex newVertexWithID(int32_t id);
  vemo_Edge newEdge() { return listed(edgeList_, vemo_DataAccess::newEdge()); }
  vemo_Edge newEdgeWithID(int32_t id);
  vemo_Loop newLoop() { return listed(loopList_, vemo_DataAccess::newLoop()); }
  vemo_Loop newLoopWithID(int32_t id);
  // The database operations, taking the element out of its list when they succeed.
  bool dropVertex(const vemo_Vertex& v);
  bool dropVertex(int32_t id);
  bool dropEdge(const vemo_Edge& e);
  bool dropEdge(int32_t id);
  bool dropLoop(const vemo_Loop& l);
  bool dropLoop(int32_t id);

protected:
  // Listed like newVertex, newEdge and newLoop, answering the new ID; the
  // database must be set.
  int32_t newVertexID() { return listedID(vertexList_, db_->newVertexID()); }
  int32_t newEdgeID() { return listedID(edgeList_, db_->newEdgeID()); }
  int32_t newLoopID() { return listedID(loopList_, db_->newLoopID()); }

private:
  static int32_t listedID(vemo_DrawList& list, int32_t id) {
    list.append(id);
    return id;
  }
  template <typename Element>
  static Element listed(vemo_DrawList& list, Element e) {
    if (!e.isNull()) list.append(e.handleID());
    return e;
  }

  vemo_DrawList vertexList_;
  vemo_DrawList edgeList_;
  vemo_DrawList loopList_;
};
