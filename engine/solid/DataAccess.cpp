/*
 * Forwards each operation of the element database to db_ when one is set, and otherwise answers
 * the matching empty result: a default-constructed handle, false, -1 for counts, or no action for
 * prints. The class keeps no state beside the pointer, so every result comes from the database as
 * it stands at the call, and a later setDataBase redirects all following calls.
 */
#include "engine/solid/DataAccess.h"

vemo_DataAccess::~vemo_DataAccess() = default;

// Answers a null handle both without a database and when the database cannot claim the ID, so the
// result alone does not tell the two apart.
vemo_Vertex vemo_DataAccess::newVertexWithID(int32_t id) {
  return db_ ? db_->newVertexWithID(id) : vemo_Vertex();
}

vemo_Half vemo_DataAccess::newHalfWithID(int32_t id) {
  return db_ ? db_->newHalfWithID(id) : vemo_Half();
}

vemo_Edge vemo_DataAccess::newEdgeWithID(int32_t id) {
  return db_ ? db_->newEdgeWithID(id) : vemo_Edge();
}

vemo_Loop vemo_DataAccess::newLoopWithID(int32_t id) {
  return db_ ? db_->newLoopWithID(id) : vemo_Loop();
}

// False both without a database and when the handle is not in use in that very database, so a
// handle made by another database is never dropped here.
bool vemo_DataAccess::dropVertex(const vemo_Vertex& v) {
  return db_ ? db_->dropVertex(v) : false;
}

bool vemo_DataAccess::dropHalf(const vemo_Half& h) {
  return db_ ? db_->dropHalf(h) : false;
}

bool vemo_DataAccess::dropEdge(const vemo_Edge& e) {
  return db_ ? db_->dropEdge(e) : false;
}

bool vemo_DataAccess::dropLoop(const vemo_Loop& l) {
  return db_ ? db_->dropLoop(l) : false;
}

vemo_Vertex vemo_DataAccess::getVertex(int32_t id) const {
  return db_ ? db_->getVertex(id) : vemo_Vertex();
}

vemo_Half vemo_DataAccess::getHalf(int32_t id) const {
  return db_ ? db_->getHalf(id) : vemo_Half();
}

vemo_Edge vemo_DataAccess::getEdge(int32_t id) const {
  return db_ ? db_->getEdge(id) : vemo_Edge();
}

vemo_Loop vemo_DataAccess::getLoop(int32_t id) const {
  return db_ ? db_->getLoop(id) : vemo_Loop();
}

bool vemo_DataAccess::existVertex(int32_t id) const {
  return db_ ? db_->existVertex(id) : false;
}

bool vemo_DataAccess::existHalf(int32_t id) const {
  return db_ ? db_->existHalf(id) : false;
}

bool vemo_DataAccess::existEdge(int32_t id) const {
  return db_ ? db_->existEdge(id) : false;
}

bool vemo_DataAccess::existLoop(int32_t id) const {
  return db_ ? db_->existLoop(id) : false;
}

// Unlike the ID overloads, these also demand that the handle belongs to the database this object
// points at.
bool vemo_DataAccess::existVertex(const vemo_Vertex& v) const {
  return db_ ? db_->existVertex(v) : false;
}

bool vemo_DataAccess::existHalf(const vemo_Half& h) const {
  return db_ ? db_->existHalf(h) : false;
}

bool vemo_DataAccess::existEdge(const vemo_Edge& e) const {
  return db_ ? db_->existEdge(e) : false;
}

bool vemo_DataAccess::existLoop(const vemo_Loop& l) const {
  return db_ ? db_->existLoop(l) : false;
}

// Without a database the null handle comes back, so a walk by next calls until null ends at once.
vemo_Vertex vemo_DataAccess::nextVertex(const vemo_Vertex& v) const {
  return db_ ? db_->nextVertex(v) : vemo_Vertex();
}

vemo_Half vemo_DataAccess::nextHalf(const vemo_Half& h) const {
  return db_ ? db_->nextHalf(h) : vemo_Half();
}

vemo_Edge vemo_DataAccess::nextEdge(const vemo_Edge& e) const {
  return db_ ? db_->nextEdge(e) : vemo_Edge();
}

vemo_Loop vemo_DataAccess::nextLoop(const vemo_Loop& l) const {
  return db_ ? db_->nextLoop(l) : vemo_Loop();
}

vemo_Vertex vemo_DataAccess::lastVertex() const {
  return db_ ? db_->lastVertex() : vemo_Vertex();
}

vemo_Half vemo_DataAccess::lastHalf() const {
  return db_ ? db_->lastHalf() : vemo_Half();
}

vemo_Edge vemo_DataAccess::lastEdge() const {
  return db_ ? db_->lastEdge() : vemo_Edge();
}

vemo_Loop vemo_DataAccess::lastLoop() const {
  return db_ ? db_->lastLoop() : vemo_Loop();
}

// -1 rather than a count without a database, so a result below 0 means there is no database.
int32_t vemo_DataAccess::countVertices() const {
  return db_ ? db_->countVertices() : -1;
}

int32_t vemo_DataAccess::countHalves() const {
  return db_ ? db_->countHalves() : -1;
}

int32_t vemo_DataAccess::countEdges() const {
  return db_ ? db_->countEdges() : -1;
}

int32_t vemo_DataAccess::countLoops() const {
  return db_ ? db_->countLoops() : -1;
}

// Without a database nothing is printed and no error is reported.
void vemo_DataAccess::VPrint(int32_t id) const {
  if (db_) db_->VPrint(id);
}

void vemo_DataAccess::HPrint(int32_t id) const {
  if (db_) db_->HPrint(id);
}

void vemo_DataAccess::EPrint(int32_t id) const {
  if (db_) db_->EPrint(id);
}

void vemo_DataAccess::LPrint(int32_t id) const {
  if (db_) db_->LPrint(id);
}

bool vemo_DataAccess::VCheck(int32_t id) const {
  return db_ ? db_->VCheck(id) : false;
}

bool vemo_DataAccess::HCheck(int32_t id) const {
  return db_ ? db_->HCheck(id) : false;
}

bool vemo_DataAccess::ECheck(int32_t id) const {
  return db_ ? db_->ECheck(id) : false;
}

bool vemo_DataAccess::LCheck(int32_t id) const {
  return db_ ? db_->LCheck(id) : false;
}

// False without a database, so a solid with no tables never passes the check.
bool vemo_DataAccess::Check() const {
  return db_ ? db_->Check() : false;
}
