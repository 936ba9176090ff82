#pragma once
// The element tables of one half-edge solid. Each kind has an ID admin (first
// ID 1) and a table of records indexed by ID; slot 0 is an empty record that
// every "none" link (ID 0) reads. Deleting an element releases its ID and
// resets its record; a later creation with that ID re-initialises the same
// slot. Rarely used per-element extras (materials, normals, widths, curves,
// triangulations, attributes) live in side tables that grow only when set.
// The prints and checks report "... Admin Error." for an ID not in use.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/shape/Attribute.h"
#include "engine/solid/ChunkArray.h"
#include "engine/solid/IDAdmin.h"
#include "engine/solid/Topology.h"

// Links are IDs; 0 means none.
struct vemo_VertexData {
  double pos[3];
  int32_t oneH;
  uint8_t mark;
  uint8_t flags;  // VERTEX_NORM_*
  uint8_t materialMode;
};

struct vemo_HalfData {
  int32_t v;
  int32_t nH;
  int32_t pH;
  int32_t pE;
  int32_t pL;
};

struct vemo_EdgeData {
  int32_t lH;
  int32_t rH;
  uint8_t mark;
  uint8_t materialMode;
};

struct vemo_LoopData {
  int32_t oneH;
  int32_t skipDraw;
  uint8_t mark;
  uint8_t flags;  // LOOP_*
  uint8_t materialMode;
};

enum : uint8_t {
  VERTEX_NORM_VALID = 1,
  VERTEX_NORM_FAILED = 2,
  VERTEX_NORM_STORED = 4,
  LOOP_NORMAL_VALID = 1,
  LOOP_NORMAL_FAILED = 2,
  LOOP_TESSELATION_VALID = 4,
  LOOP_TESSELATE_MODE = 8,
};

// The records of a fresh element; every table fills new slots with them.
constexpr vemo_VertexData VERTEX_FRESH{{0.0, 0.0, 0.0}, 0, 0, 0, 1};
constexpr vemo_HalfData HALF_FRESH{0, 0, 0, 0, 0};
constexpr vemo_EdgeData EDGE_FRESH{0, 0, 0, 1};
constexpr vemo_LoopData LOOP_FRESH{0, 0, 0, LOOP_TESSELATE_MODE, 1};

struct vemo_LoopTessData {
  std::vector<int32_t> vertices;
  std::vector<int32_t> indices;
};

// A side table that reads its default value for every slot never written.
template <typename T>
class vemo_SideTable {
public:
  explicit vemo_SideTable(const T& fallback) : fallback_(fallback), table_(fallback) {}
  const T& get(int32_t id) const { return id < table_.size() ? table_[id] : fallback_; }
  T& ref(int32_t id) {
    if (id >= table_.size()) table_.resize(id + 1);
    return table_[id];
  }
  void reset(int32_t id) {
    if (id < table_.size()) table_[id] = fallback_;
  }
  void truncate(int32_t n) {
    if (n < table_.size()) table_.resize(n);
  }
  void clear() { table_.clear(); }
  size_t bytes() const { return table_.bytes(); }

private:
  T fallback_;
  vemo_ChunkArray<T> table_;
};

class vemo_DataBase {
public:
  vemo_DataBase();
  vemo_DataBase(const vemo_DataBase& other);
  vemo_DataBase& operator=(const vemo_DataBase& other);
  virtual ~vemo_DataBase();

  vemo_Vertex newVertex() { return vemo_Vertex(this, newVertexID()); }
  vemo_Half newHalf() { return vemo_Half(this, newHalfID()); }
  vemo_Edge newEdge() { return vemo_Edge(this, newEdgeID()); }
  vemo_Loop newLoop() { return vemo_Loop(this, newLoopID()); }
  // The same, answering the new element's ID: the modelling operations make
  // elements by the million and pass IDs, not handles, around.
  int32_t newVertexID() { return initVertex(vertexIDs_.newID()); }
  int32_t newHalfID() { return initHalf(halfIDs_.newID()); }
  int32_t newEdgeID() { return initEdge(edgeIDs_.newID()); }
  int32_t newLoopID() { return initLoop(loopIDs_.newID()); }
  // Null when the ID cannot be claimed.
  vemo_Vertex newVertexWithID(int32_t id);
  vemo_Half newHalfWithID(int32_t id);
  vemo_Edge newEdgeWithID(int32_t id);
  vemo_Loop newLoopWithID(int32_t id);

  // False when the element is not in use here.
  bool dropVertex(const vemo_Vertex& v);
  bool dropHalf(const vemo_Half& h);
  bool dropEdge(const vemo_Edge& e);
  bool dropLoop(const vemo_Loop& l);

  vemo_Vertex getVertex(int32_t id) const;
  vemo_Half getHalf(int32_t id) const;
  vemo_Edge getEdge(int32_t id) const;
  vemo_Loop getLoop(int32_t id) const;

  bool existVertex(int32_t id) const { return vertexIDs_.existID(id); }
  bool existHalf(int32_t id) const { return halfIDs_.existID(id); }
  bool existEdge(int32_t id) const { return edgeIDs_.existID(id); }
  bool existLoop(int32_t id) const { return loopIDs_.existID(id); }
  // In use and an element of this very database.
  bool existVertex(const vemo_Vertex& v) const { return v.getDataBase() == this && existVertex(v.handleID()); }
  bool existHalf(const vemo_Half& h) const { return h.getDataBase() == this && existHalf(h.handleID()); }
  bool existEdge(const vemo_Edge& e) const { return e.getDataBase() == this && existEdge(e.handleID()); }
  bool existLoop(const vemo_Loop& l) const { return l.getDataBase() == this && existLoop(l.handleID()); }

  // The element with the next used ID above the given one's (the first for null).
  vemo_Vertex nextVertex(const vemo_Vertex& v) const;
  vemo_Half nextHalf(const vemo_Half& h) const;
  vemo_Edge nextEdge(const vemo_Edge& e) const;
  vemo_Loop nextLoop(const vemo_Loop& l) const;
  vemo_Vertex lastVertex() const;
  vemo_Half lastHalf() const;
  vemo_Edge lastEdge() const;
  vemo_Loop lastLoop() const;

  int32_t countVertices() const { return vertexIDs_.countIDs(); }
  int32_t countHalves() const { return halfIDs_.countIDs(); }
  int32_t countEdges() const { return edgeIDs_.countIDs(); }
  int32_t countLoops() const { return loopIDs_.countIDs(); }

  // Exactly that many fresh elements of each kind, IDs 1 ... n.
  void resize(int32_t vertices, int32_t halves, int32_t edges, int32_t loops);
  void clearAll();

  // Same IDs in use and the same links by ID (vertices also the same positions).
  bool operator==(const vemo_DataBase& other) const;
  bool operator!=(const vemo_DataBase& other) const { return !(*this == other); }

  void VPrint(int32_t id = -1) const;
  void HPrint(int32_t id = -1) const;
  void EPrint(int32_t id = -1) const;
  void LPrint(int32_t id = -1) const;
  bool VCheck(int32_t id = -1) const;
  bool HCheck(int32_t id = -1) const;
  bool ECheck(int32_t id = -1) const;
  bool LCheck(int32_t id = -1) const;
  bool Check() const;

  const vemo_IDAdmin& getVertexIDs() const { return vertexIDs_; }
  const vemo_IDAdmin& getHalfIDs() const { return halfIDs_; }
  const vemo_IDAdmin& getEdgeIDs() const { return edgeIDs_; }
  const vemo_IDAdmin& getLoopIDs() const { return loopIDs_; }

  // Raw records for hot loops; ID 0 reads the empty record. The caller keeps
  // the ID within 0 ... the highest ID handed out.
  vemo_VertexData& vertexData(int32_t id) { return vertices_[id]; }
  const vemo_VertexData& vertexData(int32_t id) const { return vertices_[id]; }
  vemo_HalfData& halfData(int32_t id) { return halves_[id]; }
  const vemo_HalfData& halfData(int32_t id) const { return halves_[id]; }
  vemo_EdgeData& edgeData(int32_t id) { return edges_[id]; }
  const vemo_EdgeData& edgeData(int32_t id) const { return edges_[id]; }
  vemo_LoopData& loopData(int32_t id) { return loops_[id]; }
  const vemo_LoopData& loopData(int32_t id) const { return loops_[id]; }
  // True when the ID addresses a slot of the table (in use or not).
  bool hasVertexSlot(int32_t id) const { return id >= 0 && id < vertices_.size(); }
  bool hasHalfSlot(int32_t id) const { return id >= 0 && id < halves_.size(); }
  bool hasEdgeSlot(int32_t id) const { return id >= 0 && id < edges_.size(); }
  bool hasLoopSlot(int32_t id) const { return id >= 0 && id < loops_.size(); }

  // False until some vertex had a normal stored: clearing the normal states
  // of a solid that was never drawn has nothing to do and touches no vertex.
  bool mayHaveNormStates() const { return normStates_; }

  // Bytes held by all tables, for memory budgets.
  size_t memoryBytes() const;

private:
  friend class vemo_Topology;
  friend class vemo_TopologyMaterial;
  friend class vemo_Vertex;
  friend class vemo_Half;
  friend class vemo_Edge;
  friend class vemo_Loop;

  // A fresh record in the slot of id, without extras; returns id.
  int32_t initVertex(int32_t id) {
    return fresh(ELEMENT_VERTEX, id, vertices_, VERTEX_FRESH, vertexMaterial_, vertexNorm_, pointSize_);
  }
  int32_t initHalf(int32_t id) {
    growTo(halfMarks_, id);
    halfMarks_[id] = 0;
    return fresh(ELEMENT_HALF, id, halves_, HALF_FRESH);
  }
  int32_t initEdge(int32_t id) {
    return fresh(ELEMENT_EDGE, id, edges_, EDGE_FRESH, edgeMaterial_, edgeCurve_, lineWidth_);
  }
  int32_t initLoop(int32_t id) {
    return fresh(ELEMENT_LOOP, id, loops_, LOOP_FRESH, loopMaterial_, loopNormal_, loopTess_);
  }
  template <typename Record, typename... Sides>
  int32_t fresh(uint8_t type, int32_t id, vemo_ChunkArray<Record>& table, const Record& record, Sides&... sides) {
    growTo(table, id);
    table[id] = record;
    (sides.reset(id), ...);
    dropAttribute(type, id);
    return id;
  }
  void dropAttribute(uint8_t type, int32_t id) {
    std::unordered_map<int32_t, vemo_Attribute>& attributes = attributes_[type - ELEMENT_VERTEX];
    if (!attributes.empty()) attributes.erase(id);
  }
  template <typename Table>
  static void growTo(Table& table, int32_t id) {
    if (id >= table.size()) table.resize(id + 1);
  }
  void copyFrom(const vemo_DataBase& other);

  vemo_IDAdmin vertexIDs_;
  vemo_IDAdmin halfIDs_;
  vemo_IDAdmin edgeIDs_;
  vemo_IDAdmin loopIDs_;
  vemo_ChunkArray<vemo_VertexData> vertices_{VERTEX_FRESH};
  vemo_ChunkArray<vemo_HalfData> halves_{HALF_FRESH};
  vemo_ChunkArray<uint8_t> halfMarks_;
  vemo_ChunkArray<vemo_EdgeData> edges_{EDGE_FRESH};
  vemo_ChunkArray<vemo_LoopData> loops_{LOOP_FRESH};

  vemo_SideTable<int32_t> vertexMaterial_{-1};
  vemo_SideTable<int32_t> edgeMaterial_{-1};
  vemo_SideTable<int32_t> loopMaterial_{-1};
  vemo_SideTable<vemo_Vector> vertexNorm_{vemo_Vector()};
  vemo_SideTable<double> pointSize_{-1.0};
  vemo_SideTable<vemo_Curve*> edgeCurve_{nullptr};
  vemo_SideTable<double> lineWidth_{-1.0};
  vemo_SideTable<vemo_Vector> loopNormal_{vemo_Vector()};
  vemo_SideTable<vemo_LoopTessData> loopTess_{vemo_LoopTessData()};
  std::unordered_map<int32_t, vemo_Attribute> attributes_[4];
  bool normStates_ = false;
};
