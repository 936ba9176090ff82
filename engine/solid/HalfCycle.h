#pragma once
// One walk around a cycle of half-edges, for range-for:
//   for (int32_t h : vemo_HalfCycle(db, loop.oneH)) ...
// visits the half-edges of a loop's cycle in order, starting with the given
// one; with AROUND_VERTEX it turns around the start's vertex instead (each step
// goes to the successor of the current half-edge's partner), visiting the
// vertex's outgoing half-edges. The walk ends when it comes back to its start,
// at a missing link (0), or once it has visited as many half-edges as the
// solid has: a damaged cycle that never comes back cannot run away. closed()
// tells, after the walk, whether it came back to its start (a walk from 0 is
// empty and counts as closed). Links are read as the walk goes, so the body
// may change anything but the successor links of the half-edges ahead.
#include <cstdint>

#include "engine/solid/DataBase.h"

class vemo_HalfCycle {
public:
  enum Turn : uint8_t { ALONG_LOOP, AROUND_VERTEX };

  vemo_HalfCycle(const vemo_DataBase& db, int32_t start, Turn turn = ALONG_LOOP)
      : db_(db), start_(start), turn_(turn), limit_(db.countHalves()) {}

  class iterator {
  public:
    int32_t operator*() const { return h_; }
    iterator& operator++() {
      h_ = cycle_->after(h_, ++visited_);
      return *this;
    }
    bool operator!=(const iterator& o) const { return h_ != o.h_; }

  private:
    friend class vemo_HalfCycle;
    iterator(vemo_HalfCycle* cycle, int32_t h) : cycle_(cycle), h_(h) {}
    vemo_HalfCycle* cycle_;
    int32_t h_;
    int32_t visited_ = 0;
  };

  iterator begin() {
    closed_ = start_ == 0;
    return iterator(this, start_);
  }
  iterator end() { return iterator(this, 0); }
  bool closed() const { return closed_; }

  // Walks the whole cycle; the number of half-edges visited.
  int32_t count() {
    int32_t n = 0;
    for (iterator it = begin(); it != end(); ++it) ++n;
    return n;
  }

private:
  // The half-edge after h, or 0 when the walk ends there.
  int32_t after(int32_t h, int32_t visited) {
    const vemo_HalfData& d = db_.halfData(h);
    int32_t next = d.nH;
    if (turn_ == AROUND_VERTEX) {
      const vemo_EdgeData& e = db_.edgeData(d.pE);
      next = db_.halfData(e.lH == h ? e.rH : e.lH).nH;
    }
    if (next == start_) {
      closed_ = true;
      return 0;
    }
    return visited >= limit_ ? 0 : next;
  }

  const vemo_DataBase& db_;
  int32_t start_;
  Turn turn_;
  int32_t limit_;
  bool closed_ = false;
};

// A loop whose cycle or corners changed: its normal and triangulation are
// computed again when next needed.
inline void markLoopChanged(vemo_LoopData& loop) {
  loop.flags &= ~(LOOP_NORMAL_VALID | LOOP_TESSELATION_VALID);
}

// A vertex whose neighbourhood changed: its normal is computed again.
inline void clearNormalState(vemo_VertexData& vertex) {
  vertex.flags &= ~(VERTEX_NORM_VALID | VERTEX_NORM_FAILED);
}

inline void clearNormalState(vemo_DataBase& db, int32_t vertex) {
  if (db.mayHaveNormStates()) clearNormalState(db.vertexData(vertex));
}
