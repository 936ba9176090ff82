/*
 * Declares the forwarding layer between a solid and its vemo_DataBase, covering creation by next
 * free ID or by chosen ID, deletion, lookup, iteration, counts and the debug prints and checks.
 * Every call goes through the single db_ pointer, and the members not defined inline here are
 * defined in DataAccess.cpp.
 */
#pragma once
// The solid's access to its element database: the database pointer (not owned
// here; the solid that owns the database sets it) and the database operations,
// each answering none (null, false, 0 or -1) when there is no database.
#include <cstdint>

#include "engine/solid/DataBase.h"

class vemo_DataAccess {
public:
  vemo_DataAccess() = default;
  // Explicit, so a bare database pointer never converts into an access object unnoticed.
  explicit vemo_DataAccess(vemo_DataBase* db) : db_(db) {}
  virtual ~vemo_DataAccess();

  vemo_DataBase* getDataBase() const { return db_; }
  // Only swaps the pointer; the old database is neither freed nor cleared.
  void setDataBase(vemo_DataBase* db) { db_ = db; }
  bool hasDataBase() const { return db_ != nullptr; }

  // Inline: the modelling operations create elements by the million.
  vemo_Vertex newVertex() { return db_ ? db_->newVertex() : vemo_Vertex(); }
  vemo_Half newHalf() { return db_ ? db_->newHalf() : vemo_Half(); }
  vemo_Edge newEdge() { return db_ ? db_->newEdge() : vemo_Edge(); }
  vemo_Loop newLoop() { return db_ ? db_->newLoop() : vemo_Loop(); }
  vemo_Vertex newVertexWithID(int32_t id);
  vemo_Half newHalfWithID(int32_t id);
  vemo_Edge newEdgeWithID(int32_t id);
  vemo_Loop newLoopWithID(int32_t id);
  bool dropVertex(const vemo_Vertex& v);
  bool dropHalf(const vemo_Half& h);
  bool dropEdge(const vemo_Edge& e);
  bool dropLoop(const vemo_Loop& l);

  vemo_Vertex getVertex(int32_t id) const;
  vemo_Half getHalf(int32_t id) const;
  vemo_Edge getEdge(int32_t id) const;
  vemo_Loop getLoop(int32_t id) const;
  bool existVertex(int32_t id) const;
  bool existHalf(int32_t id) const;
  bool existEdge(int32_t id) const;
  bool existLoop(int32_t id) const;
  bool existVertex(const vemo_Vertex& v) const;
  bool existHalf(const vemo_Half& h) const;
  bool existEdge(const vemo_Edge& e) const;
  bool existLoop(const vemo_Loop& l) const;
  vemo_Vertex nextVertex(const vemo_Vertex& v) const;
  vemo_Half nextHalf(const vemo_Half& h) const;
  vemo_Edge nextEdge(const vemo_Edge& e) const;
  vemo_Loop nextLoop(const vemo_Loop& l) const;
  vemo_Vertex lastVertex() const;
  vemo_Half lastHalf() const;
  vemo_Edge lastEdge() const;
  vemo_Loop lastLoop() const;
  int32_t countVertices() const;
  int32_t countHalves() const;
  int32_t countEdges() const;
  int32_t countLoops() const;

  // The default -1 means every element in use; any other ID must be in use, or the database
  // reports an admin error.
  void VPrint(int32_t id = -1) const;
  void HPrint(int32_t id = -1) const;
  void EPrint(int32_t id = -1) const;
  void LPrint(int32_t id = -1) const;
  bool VCheck(int32_t id = -1) const;
  bool HCheck(int32_t id = -1) const;
  bool ECheck(int32_t id = -1) const;
  bool LCheck(int32_t id = -1) const;
  bool Check() const;

protected:
  // Protected, so derived classes can reach the database directly, as the draw cache does when it
  // clears all data.
  vemo_DataBase* db_ = nullptr;
};
