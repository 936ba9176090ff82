#pragma once
// Whole-polygon modelling on the half-edge solid: polygons from point lists,
// edge contraction and vertex dissolution, free points and line segments,
// and the five primitive solids with their re-dividers and in-place editors
// (the same numbering and winding as the index face set's). Every operation
// answers false, null or 0 when the solid has no database. makePolygon
// reports "Make Edge Error." and "Make Loop Error.", ContractEdge "Illegal
// Loop Error.", all under vemo_Modify.
#include <cstdint>
#include <vector>

#include "engine/solid/Operation.h"

struct vemo_PrimitiveMesh;

class vemo_Modify : public vemo_Operation {
public:
  vemo_Modify() = default;
  explicit vemo_Modify(vemo_DataBase* db) : vemo_Operation(db) {}
  ~vemo_Modify() override;

  // The new loop of a closed polygon, the last edge of an open one; a null
  // handle for fewer than three points (nothing changed) or on failure (the
  // solid emptied).
  vemo_Topology makePolygon(const std::vector<vemo_Vector>& points, bool open, bool clearFirst);
  bool ContractEdge(const vemo_Edge& e, const vemo_Vector& position, bool keepRight);
  bool isContractable(const vemo_Edge& e) const;
  vemo_Loop dissolveVertex(const vemo_Vertex& v);

  vemo_Vertex addPointVertex(const vemo_Vector& p);
  void setPointVertices(int count, const vemo_Vector* points);

  // Segment k owns vertices 2k + 1 (its start) and 2k + 2 (its end).
  vemo_Edge addLine(const vemo_Vector& start, const vemo_Vector& end);
  vemo_Edge addLine(const vemo_Vector ends[2]) { return addLine(ends[0], ends[1]); }
  bool changeLine(int k, const vemo_Vector& start, const vemo_Vector& end);
  // end 0 moves the start, 1 the end; any other value is refused.
  bool setLineVertex(int k, int end, const vemo_Vector& p);
  // Makes the one segment from the origin first when there is no vertex yet.
  bool setSingleLineVertex(int end, const vemo_Vector& p);

  void buildBlock(double x, double y, double z);
  void buildCircle(int div, double radius);
  void buildSphere(int div, double radius);
  void buildPrism(int div, double topRadius, double bottomRadius, double height);
  void buildCone(int div, double radius, double height);
  void redivideCircle(int div);
  void redivideSphere(int div);
  void redividePrism(int div);
  void redivideCone(int div);
  void resizeBlock(double x, double y, double z);
  void resizeBlock(double length, int axis);
  void scaleBlock(double factor, int axis);
  void scaleBlock(double fx, double fy, double fz);
  void resizeCircle(double radius);
  void scaleCircle(double factor);
  void resizeSphere(double radius);
  void scaleSphere(double factor);
  void resizePrismTop(double radius);
  void resizePrismBottom(double radius);
  void resizePrismHeight(double height);
  void resizeCone(double radius);
  void resizeConeHeight(double height);

  // Moves the vertex with ID index - order + 1.
  bool moveVertexByIndex(int index, const vemo_Vector& p, int order);
  bool moveVertexByIndex(int index, double x, double y, double z, int order);
  bool moveVertexByIndex(int index, const double p[3], int order);

private:
  void buildPrimitive(const vemo_PrimitiveMesh& mesh);
  vemo_Vector vertexPos(int32_t id) const;
  bool isBlock() const;
  // Every vertex multiplied per axis, in ascending ID order.
  void scaleVertices(double fx, double fy, double fz, int32_t fromID = 1);
  void placeRing(int32_t firstID, int count, double radius, double z);
  int prismDivisions() const;
  bool sideIsContractable(const vemo_Half& h) const;
};
