#pragma once
// The four half-edge elements: vertex, half-edge, edge and loop. An element is
// a small handle (its database and its ID) onto records that the database keeps
// in tables indexed by ID, so a handle stays valid while the element lives and
// a million elements cost no allocation each. A handle to a deleted element
// answers ID -1 and reads as empty; if its ID is handed out again the handle
// refers to the new element, as a pointer to a reused object would.
// Check reports inconsistent links to the error queue.
#include <cstdint>
#include <vector>

#include "engine/BaseObject.h"
#include "engine/math/Vector.h"

class vemo_Attribute;
class vemo_Curve;
class vemo_DataBase;
class vemo_Vertex;
class vemo_Half;
class vemo_Edge;
class vemo_Loop;

enum : uint8_t {
  ELEMENT_VERTEX = 1,
  ELEMENT_HALF = 2,
  ELEMENT_EDGE = 3,
  ELEMENT_LOOP = 4,
  ELEMENT_NONE = 255,
};

class vemo_Topology {
public:
  vemo_Topology() = default;

  vemo_DataBase* getDataBase() const { return db_; }
  // The element's ID, -1 for a null handle or an element not in use.
  int32_t getID() const;
  // The ID the handle refers to, whether or not it is in use (0 for null).
  int32_t handleID() const { return id_; }
  bool isNull() const { return db_ == nullptr || id_ <= 0; }
  explicit operator bool() const { return !isNull(); }
  bool isAlive() const;
  uint8_t getElementType() const { return isNull() ? static_cast<uint8_t>(ELEMENT_NONE) : type_; }
  int32_t getObjectType() const { return OBJ_CURVE; }

  uint8_t getMark() const;
  void setMark(uint8_t mark);
  // The element's attributes, created on first use; null for a dead element.
  vemo_Attribute* getAttribute() const;
  bool hasAttribute() const;

  bool operator==(const vemo_Topology& o) const {
    return id_ == o.id_ && (id_ <= 0 || (db_ == o.db_ && type_ == o.type_));
  }
  bool operator!=(const vemo_Topology& o) const { return !(*this == o); }

protected:
  vemo_Topology(vemo_DataBase* db, int32_t id, uint8_t type)
      : db_(db), id_(db ? id : 0), type_(type) {}

  vemo_DataBase* db_ = nullptr;
  int32_t id_ = 0;
  uint8_t type_ = ELEMENT_NONE;
};

// Palette index and material mode of vertices, edges and loops.
class vemo_TopologyMaterial : public vemo_Topology {
public:
  vemo_TopologyMaterial() = default;

  int32_t getMaterialID() const;  // -1 none
  void setMaterialID(int32_t materialID);
  uint8_t getMaterialMode() const;
  void setMaterialMode(uint8_t mode);

protected:
  using vemo_Topology::vemo_Topology;
};

class vemo_Vertex : public vemo_TopologyMaterial {
public:
  vemo_Vertex() = default;
  vemo_Vertex(vemo_DataBase* db, int32_t id) : vemo_TopologyMaterial(db, id, ELEMENT_VERTEX) {}

  vemo_Vector getPos() const;
  // Stores the position only; vemo_Operation::moveVertex also updates the loops.
  void setPos(const vemo_Vector& pos);
  vemo_Half getOneH() const;
  void setOneH(const vemo_Half& h);

  // Null until a normal was stored.
  const vemo_Vector* getNorm() const;
  // Copies and normalises; false (and the failed flag) for a zero vector.
  bool setNorm(const vemo_Vector& norm);
  void clearNormState();
  bool isNormValid() const;
  bool isNormFailed() const;

  double getPointSize() const;  // -1 default
  void setPointSize(double size);

  bool Check() const;
  void Print() const;
};

class vemo_Half : public vemo_Topology {
public:
  vemo_Half() = default;
  vemo_Half(vemo_DataBase* db, int32_t id) : vemo_Topology(db, id, ELEMENT_HALF) {}

  vemo_Vertex getV() const;
  vemo_Half getNH() const;
  vemo_Half getPH() const;
  vemo_Edge getPE() const;
  vemo_Loop getPL() const;
  void setV(const vemo_Vertex& v);
  void setNH(const vemo_Half& h);
  void setPH(const vemo_Half& h);
  void setPE(const vemo_Edge& e);
  void setPL(const vemo_Loop& l);

  // The other half of its edge.
  vemo_Half getPartner() const;
  bool isLeft() const;
  bool isRight() const;

  bool Check() const;
  void Print() const;
};

class vemo_Edge : public vemo_TopologyMaterial {
public:
  vemo_Edge() = default;
  vemo_Edge(vemo_DataBase* db, int32_t id) : vemo_TopologyMaterial(db, id, ELEMENT_EDGE) {}

  vemo_Half getLH() const;
  vemo_Half getRH() const;
  void setLH(const vemo_Half& h);
  void setRH(const vemo_Half& h);
  void swap();

  // 0 no edge, 1 no side has a loop, 2 one side has, 3 both have.
  int32_t getState() const;

  vemo_Curve* getCurve() const;
  void setCurve(vemo_Curve* curve);
  double getLineWidth() const;  // -1 default
  void setLineWidth(double width);

  bool Check() const;
  void Print() const;
};

class vemo_Loop : public vemo_TopologyMaterial {
public:
  vemo_Loop() = default;
  vemo_Loop(vemo_DataBase* db, int32_t id) : vemo_TopologyMaterial(db, id, ELEMENT_LOOP) {}

  vemo_Half getOneH() const;
  void setOneH(const vemo_Half& h);

  // Clears the normal's and the triangulation's validity.
  void markChanged();
  bool isNormalValid() const;
  bool isNormalFailed() const;
  bool isTesselationValid() const;
  uint8_t getLoopTesselateMode() const;
  void setLoopTesselateMode(uint8_t mode);
  int32_t getSkipDraw() const;
  void setSkipDraw(int32_t skip);

  // Computes the normal from the loop's corners; false for a degenerate loop.
  bool SetNormal();
  // The current normal, computed when needed; null when it cannot be.
  const vemo_Vector* getNormal();
  // Ear-clipping triangulation for drawing.
  void MakeTesselateData();
  bool isTesselated();
  // Vertex IDs in loop order, and three indices into them per triangle.
  const std::vector<int32_t>& getTessVertices() const;
  const std::vector<int32_t>& getTessIndices() const;
  // Number of half-edges on the loop's cycle (0 without oneH).
  int32_t countHalves() const;

  bool Check() const;
  void Print() const;
};
