#pragma once
// The undo records of the solid's operations: one type per kind of command,
// each listing its fields once in fields(), and that one list both writes the
// record into the history and reads it back, so a change to one operation's
// record cannot shift another's. A make and its delete share a type, so that
// undoing one is running the other on the same record. Before its fields a
// record holds the links that reverting it puts back (vemo_RestoredLink).
#include <cstdint>
#include <initializer_list>

#include "engine/history/History.h"

// makeVertex and DeleteVertex.
struct vemo_VertexRecord {
  int32_t vertex;
  vemo_Vector pos;
  template <class F> void fields(F& f) { f(vertex, pos); }
};

struct vemo_MoveVertexRecord {
  int32_t vertex;
  vemo_Vector from, to;
  template <class F> void fields(F& f) { f(vertex, from, to); }
};

// MakeEdge1 and DeleteEdge1: uHalf starts at u, wHalf at w.
struct vemo_Edge1Record {
  int32_t u, w, edge, uHalf, wHalf;
  template <class F> void fields(F& f) { f(u, w, edge, uHalf, wHalf); }
};

// MakeEdge2 and DeleteEdge2.
struct vemo_Edge2Record {
  int32_t u, w, hPrev, hNext, edge, uHalf, wHalf;
  bool swapSides, setOneH;
  template <class F> void fields(F& f) { f(u, w, hPrev, hNext, edge, uHalf, wHalf, swapSides, setOneH); }
};

// MakeEdge3 and DeleteEdge3.
struct vemo_Edge3Record {
  int32_t u, w, h1Prev, h1Next, h2Prev, h2Next, edge, uHalf, wHalf;
  bool setOneH1, setOneH2;
  template <class F> void fields(F& f) {
    f(u, w, h1Prev, h1Next, h2Prev, h2Next, edge, uHalf, wHalf, setOneH1, setOneH2);
  }
};

// makeLoop and deleteLoop: the loop and its first half-edge.
struct vemo_LoopRecord {
  int32_t loop, half;
  template <class F> void fields(F& f) { f(loop, half); }
};

// separateLoop's arguments (0 for a oneH not given) and what it made: the
// edge, its half-edge on the new loop's side and on the old one's, the new loop.
struct vemo_SeparateLoopRecord {
  int32_t h1, h2, newLoopOneH, oldLoopOneH, edge, newSideHalf, oldSideHalf, newLoop;
  bool setOneH1, setOneH2;
  template <class F> void fields(F& f) {
    f(h1, h2, newLoopOneH, oldLoopOneH, edge, newSideHalf, oldSideHalf, newLoop, setOneH1, setOneH2);
  }
};

// uniteLoop: the removed edge, its halves and the removed loop; the oneHs that
// splitting again gives the two loops (0: the default); the removed lHalf's
// neighbours, from which the split is redone; the kept loop's given oneH.
struct vemo_UniteLoopRecord {
  int32_t edge, lHalf, rHalf, goneLoop, goneLoopOneH, keptLoopOneHBefore, lHalfPrev, lHalfNext,
      keptLoopOneH;
  bool setOneH1, setOneH2;
  template <class F> void fields(F& f) {
    f(edge, lHalf, rHalf, goneLoop, goneLoopOneH, keptLoopOneHBefore, lHalfPrev, lHalfNext,
      keptLoopOneH, setOneH1, setOneH2);
  }
};

// separateEdge: the split edge, the new vertex, the new edge and its halves
// (intoMid ends at the new vertex, outOfMid starts there), flags, position.
struct vemo_SeparateEdgeRecord {
  int32_t edge, vertex, newEdge, intoMid, outOfMid;
  bool useLeft, leftIsFirst, setLoopOneH1, setLoopOneH2;
  vemo_Vector at;
  template <class F> void fields(F& f) {
    f(edge, vertex, newEdge, intoMid, outOfMid, useLeft, leftIsFirst, setLoopOneH1,
      setLoopOneH2, at);
  }
};

// uniteEdge: the kept edge, the removed vertex, edge and halves, and the flags
// and position that split the kept edge again.
struct vemo_UniteEdgeRecord {
  int32_t edge, vertex, goneEdge, intoMid, outOfMid;
  bool useLeft, leftIsFirst;
  vemo_Vector at;
  template <class F> void fields(F& f) {
    f(edge, vertex, goneEdge, intoMid, outOfMid, useLeft, leftIsFirst, at);
  }
};

struct vemo_NegateBodyRecord {
  template <class F> void fields(F& f) { f(); }
};

// A link that reverting a command puts back: element kind (ELEMENT_VERTEX or
// ELEMENT_LOOP), its ID and its former oneH.
struct vemo_RestoredLink {
  int32_t kind, id, oneH;
};

// Appends one command: the restored links, then the record's fields.
template <class R>
void writeRecord(vemo_History& history, int32_t code, std::initializer_list<vemo_RestoredLink> links,
                 R record);

// Reads a command written by writeRecord.
class vemo_RecordReader {
public:
  vemo_RecordReader(const vemo_History& history, const vemo_Command& command);

  int32_t countLinks() const { return linkCount_; }
  vemo_RestoredLink link(int32_t k) const;

  template <class R> R read() const;

private:
  const vemo_History& history_;
  vemo_Command command_;
  int32_t linkCount_;
};

// ---- implementation

namespace vemo_record_detail {
struct Writer {
  vemo_History& history;
  template <class... T> void operator()(const T&... values) { (put(values), ...); }
  void put(int32_t i) { history.PushInt(i); }
  void put(bool b) { history.PushBool(b); }
  void put(const vemo_Vector& v) { history.PushVec(v); }
};

struct Reader {
  const vemo_History& history;
  uint32_t nextInt, nextBool, nextVec;
  template <class... T> void operator()(T&... values) { (get(values), ...); }
  void get(int32_t& i) { i = history.GetInt(nextInt++); }
  void get(bool& b) { b = history.GetBool(nextBool++); }
  void get(vemo_Vector& v) { v = history.GetVec(nextVec++); }
};
}  // namespace vemo_record_detail

template <class R>
void writeRecord(vemo_History& history, int32_t code, std::initializer_list<vemo_RestoredLink> links,
                 R record) {
  if (!history.Open(code)) return;
  history.PushInt(static_cast<int32_t>(links.size()));
  for (const vemo_RestoredLink& l : links) {
    history.PushInt(l.kind);
    history.PushInt(l.id);
    history.PushInt(l.oneH);
  }
  vemo_record_detail::Writer writer{history};
  record.fields(writer);
  history.Close();
}

inline vemo_RecordReader::vemo_RecordReader(const vemo_History& history, const vemo_Command& command)
    : history_(history), command_(command), linkCount_(history.GetInt(command.intStart)) {}

inline vemo_RestoredLink vemo_RecordReader::link(int32_t k) const {
  const uint32_t at = command_.intStart + 1 + 3 * static_cast<uint32_t>(k);
  return {history_.GetInt(at), history_.GetInt(at + 1), history_.GetInt(at + 2)};
}

template <class R> R vemo_RecordReader::read() const {
  R record{};
  vemo_record_detail::Reader reader{history_, command_.intStart + 1 + 3 * static_cast<uint32_t>(linkCount_),
                                    command_.boolStart, command_.vecStart};
  record.fields(reader);
  return record;
}
