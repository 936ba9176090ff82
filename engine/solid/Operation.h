#pragma once
// The topology-changing layer of the half-edge solid: paired Euler operations
// (make/delete vertex, three ways to make and delete an edge, make/delete
// loop, split/join loops, split/join edges, negate), each checking its
// preconditions before it changes anything, reporting a named error under
// vemo_Operation when they fail, and recording itself in the undo history when
// the history mode is on. An element ID of -1 takes the next free ID; any other
// value asks for that ID. Arguments that are not live elements of this solid
// are refused with "Illegal Element Error." (code 0) and requested IDs that are
// taken with "ID Not Available Error." (code 0).
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/history/History.h"
#include "engine/solid/DrawCache.h"
#include "engine/solid/OperationRecord.h"

// History command codes.
enum : int32_t {
  HISTORY_MAKE_VERTEX = 1,
  HISTORY_DELETE_VERTEX = 2,
  HISTORY_MOVE_VERTEX = 3,
  HISTORY_MAKE_EDGE1 = 4,
  HISTORY_MAKE_EDGE2 = 5,
  HISTORY_MAKE_EDGE3 = 6,
  HISTORY_DELETE_EDGE1 = 7,
  HISTORY_DELETE_EDGE2 = 8,
  HISTORY_DELETE_EDGE3 = 9,
  HISTORY_MAKE_LOOP = 10,
  HISTORY_DELETE_LOOP = 11,
  HISTORY_SEPARATE_LOOP = 12,
  HISTORY_UNITE_LOOP = 13,
  HISTORY_SEPARATE_EDGE = 14,
  HISTORY_UNITE_EDGE = 15,
  HISTORY_NEGATE_BODY = 16,
};

class vemo_Operation : public vemo_DrawCache {
public:
  vemo_Operation() = default;
  explicit vemo_Operation(vemo_DataBase* db) : vemo_DrawCache(db) {}
  ~vemo_Operation() override;

  vemo_Vertex makeVertex(const vemo_Vector& pos, int32_t vertexID = -1);
  bool DeleteVertex(const vemo_Vertex& v);
  bool moveVertex(const vemo_Vertex& v, const vemo_Vector& pos);

  // A free segment between two isolated vertices; lH starts at u.
  vemo_Edge MakeEdge1(const vemo_Vertex& u, const vemo_Vertex& w, int32_t edgeID = -1,
                      int32_t halfID1 = -1, int32_t halfID2 = -1);
  // Hangs the isolated vertex w on u between hPrev (into u) and hNext = hPrev's next.
  vemo_Edge MakeEdge2(const vemo_Vertex& u, const vemo_Vertex& w, const vemo_Half& hPrev,
                      const vemo_Half& hNext, bool swapSides, bool setOneH, int32_t edgeID = -1,
                      int32_t halfID1 = -1, int32_t halfID2 = -1);
  // Joins u and w, each between two consecutive half-edges around it.
  vemo_Edge MakeEdge3(const vemo_Vertex& u, const vemo_Vertex& w, const vemo_Half& h1Prev,
                      const vemo_Half& h1Next, const vemo_Half& h2Prev, const vemo_Half& h2Next,
                      bool setOneH1, bool setOneH2, int32_t edgeID = -1, int32_t halfID1 = -1,
                      int32_t halfID2 = -1);
  bool DeleteEdge1(const vemo_Edge& e);
  // p is the half-edge at the vertex that remains; its partner's vertex is a dead end.
  bool DeleteEdge2(const vemo_Half& p);
  bool DeleteEdge3(const vemo_Edge& e);
  // Chooses DeleteEdge1, 2 or 3 for an edge without loops.
  bool deleteEdge(const vemo_Edge& e);

  vemo_Loop SetLoop(const vemo_Half& h, bool requireFree, const vemo_Loop& loop, int32_t loopID);
  vemo_Loop makeLoop(const vemo_Half& h, int32_t loopID = -1);
  bool deleteLoop(const vemo_Loop& loop);
  // Splits the loop of h1 and h2 by a new edge from the end of h1 to the start of h2.
  vemo_Edge separateLoop(const vemo_Half& h1, const vemo_Half& h2, const vemo_Half& newLoopOneH,
                         const vemo_Half& oldLoopOneH, bool setOneH1, bool setOneH2,
                         int32_t edgeID = -1, int32_t halfID1 = -1, int32_t halfID2 = -1,
                         int32_t loopID = -1);
  bool uniteLoop(const vemo_Edge& e, const vemo_Half& keptLoopOneH = vemo_Half());
  // Splits e at a new vertex (at position, or the midpoint without one).
  vemo_Vertex separateEdge(const vemo_Edge& e, bool useLeft, bool leftIsFirst, bool setLoopOneH1,
                           bool setLoopOneH2, const vemo_Vector* position, int32_t vertexID = -1,
                           int32_t edgeID = -1, int32_t halfID1 = -1, int32_t halfID2 = -1);
  bool uniteEdge(const vemo_Vertex& m);
  bool negateBody();

  void setHistoryMode(bool on);
  bool getHistoryMode() const { return historyOn_; }
  bool setHistoryMark();
  bool undoHistory();
  bool redoHistory();
  const vemo_History& getHistory() const { return history_; }

  void setTesselateMode(bool on);
  bool getTesselateMode() const { return tesselateMode_; }

  // Outgoing half-edges around a vertex, found by turning (partner's next).
  int32_t countVertexEdges(const vemo_Vertex& v) const;

private:
  // Appends one history command when the history mode is on; reverting it
  // puts the links back after the inverse operation.
  template <class R>
  void record(int32_t code, std::initializer_list<vemo_RestoredLink> links, const R& r) {
    if (historyOn_) writeRecord(history_, code, links, r);
  }

  // Reports "ID Not Available Error." under method unless the IDs are free.
  bool edgeIDsFree(const char* method, int32_t edgeID, int32_t halfID1, int32_t halfID2);
  // A new edge and two new half-edges, unlinked; returns the edge's ID.
  int32_t makeEdgePair(int32_t edgeID, int32_t halfID1, int32_t halfID2, int32_t& p, int32_t& q);

  // Workers: arguments already checked, nothing reported, nothing recorded.
  void unlinkEdge2(int32_t p);
  void unlinkEdge3(int32_t e);
  // With clearNormals the vertices on the way lose their normal state (a
  // refused walk may have cleared some: the state is only a cache flag).
  // Both answer the loop's ID, 0 when they refused.
  int32_t setLoopWalk(int32_t h, bool requireFree, int32_t loop, int32_t loopID,
                      bool clearNormals = false);
  int32_t setLoop(const vemo_Half& h, bool requireFree, const vemo_Loop& loop, int32_t loopID,
                  bool clearNormals);
  void uniteEdgeWork(int32_t m);
  void uniteLoopWork(int32_t e, int32_t keptLoopOneH);
  void touchLoopsAround(int32_t v);
  void clearLoopVertexNormals(int32_t loop);

  bool revert(const vemo_Command& c);
  bool rerun(const vemo_Command& c);

  vemo_History history_;
  bool historyOn_ = false;
  bool tesselateMode_ = true;
  std::vector<std::pair<int32_t, int32_t>> scratch_;
};
