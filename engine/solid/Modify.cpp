/*
 * Shape operations on the solid: polygons and contractions built from this layer's edge, loop and
 * vertex operations, line and point sets, and primitives rebuilt from face-set generators. Lines
 * and primitives are later addressed by vertex ID, relying on the order their build gave the IDs.
 * The resize and redivide methods read a primitive's size back from the positions of fixed vertex
 * IDs before moving vertices or rebuilding.
 */
#include "engine/solid/Modify.h"

#include <algorithm>
#include <cmath>

#include "engine/diag/ErrorQueue.h"
#include "engine/shape/PrimitiveMesh.h"
#include "engine/solid/HalfCycle.h"
#include "engine/solid/IFSetHandle.h"

namespace {

const char* const CLASS_NAME = "vemo_Modify";
constexpr double PI = 3.141592653589793;
constexpr int MIN_RING_DIVISIONS = 3;

// The half of the edge that starts at the vertex.
vemo_Half halfFrom(const vemo_Edge& e, const vemo_Vertex& v) {
  vemo_Half h = e.getLH();
  return h.getV() == v ? h : e.getRH();
}

}  // namespace

vemo_Modify::~vemo_Modify() = default;

vemo_Topology vemo_Modify::makePolygon(const std::vector<vemo_Vector>& points, bool open, bool clearFirst) {
  if (!db_ || points.size() < 3) return vemo_Topology();
  if (clearFirst) clearAllData();
  // Any failure empties the whole solid, not only the part this call made.
  auto fail = [this](int code, const char* message) {
    reportError(CLASS_NAME, "makePolygon", code, message);
    clearAllData();
    return vemo_Topology();
  };
  std::vector<vemo_Vertex> v;
  for (const vemo_Vector& p : points) v.push_back(makeVertex(p));

  // The first edge joins two free vertices; each further one hangs the next
  // vertex on the end of the chain.
  vemo_Edge e = MakeEdge1(v[0], v[1]);
  if (!e) return fail(1, "Make Edge Error.");
  const vemo_Half firstForward = halfFrom(e, v[0]);
  vemo_Half forward = firstForward;
  for (size_t k = 2; k < v.size(); ++k) {
    e = MakeEdge2(v[k - 1], v[k], forward, forward.getNH(), true, false);
    if (!e) return fail(2, "Make Edge Error.");
    // This is the half of the new edge leaving v[k - 1], on which the next edge or the closing
    // edge hangs.
    forward = halfFrom(e, v[k - 1]);
  }
  if (open) return e;

  const vemo_Half firstBackward = firstForward.getPartner();
  // The closing edge runs from the last vertex to the first: with four points it is edge 3-0. The
  // loop is then made along the first forward half.
  e = MakeEdge3(v.back(), v.front(), forward, forward.getNH(), firstBackward, firstForward, false, false);
  if (!e) return fail(3, "Make Edge Error.");
  vemo_Loop loop = makeLoop(firstForward);
  if (!loop) return fail(4, "Make Loop Error.");
  return loop;
}

bool vemo_Modify::sideIsContractable(const vemo_Half& h) const {
  const vemo_Half next = h.getNH(), prev = h.getPH();
  return next != prev && next.getPartner().getPH().getPE() != prev.getPartner().getNH().getPE();
}

bool vemo_Modify::isContractable(const vemo_Edge& e) const {
  if (!db_ || !existEdge(e)) return false;
  for (const vemo_Half& side : {e.getRH(), e.getLH()})
    if (side.getPL() && !sideIsContractable(side)) return false;
  return countVertexEdges(e.getRH().getV()) > 2 && countVertexEdges(e.getLH().getV()) > 2;
}

vemo_Loop vemo_Modify::dissolveVertex(const vemo_Vertex& v) {
  if (!db_ || !existVertex(v) || !v.getOneH()) return vemo_Loop();
  // Everything around v, found by turning before anything changes.
  std::vector<vemo_Loop> loops;
  std::vector<vemo_Edge> edges;
  const vemo_Half start = v.getOneH();
  vemo_HalfCycle around(*db_, start.handleID(), vemo_HalfCycle::AROUND_VERTEX);
  for (int32_t id : around) {
    const vemo_Half h = db_->getHalf(id);
    // A neighbour with fewer than three edges refuses the dissolve before anything is changed.
    if (countVertexEdges(h.getPartner().getV()) < 3) return vemo_Loop();
    const vemo_Loop loop = h.getPL();
    if (loop && std::find(loops.begin(), loops.end(), loop) == loops.end()) loops.push_back(loop);
    edges.push_back(h.getPE());
  }
  // A walk around v that does not come back to its start is refused too.
  if (!around.closed()) return vemo_Loop();
  // s starts at a neighbour, so its edge is not among those deleted; the loop over what remains is
  // made along it.
  const vemo_Half s = start.getNH();
  for (const vemo_Loop& loop : loops)
    if (!deleteLoop(loop)) return vemo_Loop();
  for (const vemo_Edge& edge : edges)
    if (!deleteEdge(edge)) return vemo_Loop();
  if (!DeleteVertex(v)) return vemo_Loop();
  return makeLoop(s);
}

bool vemo_Modify::ContractEdge(const vemo_Edge& e, const vemo_Vector& position, bool keepRight) {
  if (!db_ || !existEdge(e) || !e.getRH().getPL() || !e.getLH().getPL() || !isContractable(e)) return false;
  const vemo_Half a = keepRight ? e.getLH() : e.getRH();
  const vemo_Half b = a.getPartner();
  // k, where b starts, stays; d, where a starts, is removed. With keepRight, b is the right half.
  const vemo_Vertex k = b.getV(), d = a.getV();
  const vemo_Half s = a.getNH();
  // s runs from k to x1 and b's predecessor from x2 to k, so k already shares an edge with both
  // apexes; this is why the fan leaves them out.
  const vemo_Vertex x1 = s.getNH().getV(), x2 = b.getPH().getV();

  if (!uniteLoop(e)) return false;
  // d's neighbours are read now, because dissolving d removes the half-edges this walk turns on.
  std::vector<vemo_Vertex> neighbours;
  for (int32_t id : vemo_HalfCycle(*db_, d.getOneH().handleID(), vemo_HalfCycle::AROUND_VERTEX))
    neighbours.push_back(db_->getHalf(id).getPartner().getV());

  const vemo_Loop hole = dissolveVertex(d);
  if (!hole || hole != s.getPL()) {
    reportError(CLASS_NAME, "ContractEdge", 1, "Illegal Loop Error.");
    return false;
  }
  // Predecessors of the hole's half-edges that start at a former neighbour of
  // d, the two apexes left out, in walk order.
  std::vector<vemo_Half> predecessors;
  for (vemo_Half c = s.getNH(); c != s; c = c.getNH()) {
    const vemo_Vertex w = c.getV();
    if (w == x1 || w == x2) continue;
    if (std::find(neighbours.begin(), neighbours.end(), w) != neighbours.end()) predecessors.push_back(c.getPH());
  }
  // A fan of new edges from k to each of them.
  vemo_Half t = s;
  for (const vemo_Half& p : predecessors) {
    const vemo_Edge fan = separateLoop(p, t, vemo_Half(), vemo_Half(), false, false);
    if (!fan) return false;
    t = halfFrom(fan, k);
  }
  return moveVertex(k, position);
}

vemo_Vertex vemo_Modify::addPointVertex(const vemo_Vector& p) { return makeVertex(p); }

void vemo_Modify::setPointVertices(int count, const vemo_Vector* points) {
  if (!db_) return;
  clearAllData();
  for (int i = 0; points && i < count; ++i) makeVertex(points[i]);
}

vemo_Edge vemo_Modify::addLine(const vemo_Vector& start, const vemo_Vector& end) {
  if (!db_) return vemo_Edge();
  const vemo_Vertex u = makeVertex(start);
  const vemo_Vertex w = makeVertex(end);
  return MakeEdge1(u, w);
}

bool vemo_Modify::changeLine(int k, const vemo_Vector& start, const vemo_Vector& end) {
  if (!db_) return false;
  const vemo_Vertex u = getVertex(2 * k + 1), w = getVertex(2 * k + 2);
  if (!u || !w) return false;
  return moveVertex(u, start) && moveVertex(w, end);
}

bool vemo_Modify::setLineVertex(int k, int end, const vemo_Vector& p) {
  if (!db_ || (end != 0 && end != 1)) return false;
  const vemo_Vertex v = getVertex(2 * k + 1 + end);
  return v && moveVertex(v, p);
}

bool vemo_Modify::setSingleLineVertex(int end, const vemo_Vector& p) {
  if (!db_ || (end != 0 && end != 1)) return false;
  // On an empty solid a zero-length line at the origin is made first, so end 0 and end 1 address
  // vertex IDs 1 and 2.
  if (countVertices() == 0) addLine(vemo_Vector(), vemo_Vector());
  const vemo_Vertex v = getVertex(end + 1);
  return v && moveVertex(v, p);
}

void vemo_Modify::buildPrimitive(const vemo_PrimitiveMesh& mesh) {
  if (!db_) return;
  clearAllData();
  // The build's result is not checked. The draw lists are rebuilt either way, since the face-set
  // build writes the database directly rather than through this layer's listing operations.
  if (!mesh.empty()) vemo_IFSetHandle(db_).buildTopology(mesh.vertices, mesh.faces, 1);
  rebuildDrawLists();
}

void vemo_Modify::buildBlock(double x, double y, double z) { buildPrimitive(makeBlockMesh(x, y, z)); }

void vemo_Modify::buildCircle(int div, double radius) { buildPrimitive(makeCircleMesh(div, radius)); }

void vemo_Modify::buildSphere(int div, double radius) { buildPrimitive(makeSphereMesh(div, radius)); }

void vemo_Modify::buildPrism(int div, double topRadius, double bottomRadius, double height) {
  buildPrimitive(makePrismMesh(div, topRadius, bottomRadius, height));
}

void vemo_Modify::buildCone(int div, double radius, double height) {
  buildPrimitive(makeConeMesh(div, radius, height));
}

// Vertex index k of the face set generators is vertex ID k + 1 here.
vemo_Vector vemo_Modify::vertexPos(int32_t id) const { return getVertex(id).getPos(); }

void vemo_Modify::redivideCircle(int div) {
  // The radius is read from vertex 2 before buildCircle clears the data; nothing happens when the
  // loop count already equals 4 times div.
  if (!existVertex(2) || 4 * div == countLoops()) return;
  buildCircle(div, vertexPos(2).x);
}

void vemo_Modify::redivideSphere(int div) {
  if (existVertex(1)) buildSphere(div, vertexPos(1).y);
}

// A prism of 2d + 2 vertices has d divisions: 14 vertices give 6.
int vemo_Modify::prismDivisions() const { return countVertices() / 2 - 1; }

void vemo_Modify::redividePrism(int div) {
  const int d = prismDivisions();
  if (d < MIN_RING_DIVISIONS) return;
  // The top radius comes from vertex d + 3, the bottom radius from vertex 2, and the height from
  // vertex d + 2's z, negated. All are read before the rebuild.
  buildPrism(div, vertexPos(d + 3).x, vertexPos(2).x, -vertexPos(d + 2).z);
}

void vemo_Modify::redivideCone(int div) {
  if (countVertices() < 5) return;
  buildCone(div, vertexPos(3).x, -vertexPos(2).z);
}

bool vemo_Modify::isBlock() const { return countVertices() == 8 && countLoops() == 6; }

void vemo_Modify::scaleVertices(double fx, double fy, double fz, int32_t fromID) {
  if (!db_) return;
  const vemo_IDAdmin& ids = db_->getVertexIDs();
  // nextUsedID(fromID - 1) gives the first used ID at or above fromID. The loop stops when the
  // answer falls below fromID, after the last ID or on a wrap.
  for (int32_t id = ids.nextUsedID(fromID - 1); id >= fromID; id = ids.nextUsedID(id)) {
    const vemo_Vertex v = getVertex(id);
    const vemo_Vector p = v.getPos();
    moveVertex(v, vemo_Vector(p.x * fx, p.y * fy, p.z * fz));
  }
}

void vemo_Modify::resizeBlock(double x, double y, double z) {
  if (!isBlock()) return;
  const vemo_Vector v = vertexPos(1);
  // Vertex 1's coordinates are taken as half the size: at x = 1, a length of 4 gives factor 2.
  scaleVertices(x / (2 * v.x), y / (2 * v.y), z / (2 * v.z));
}

void vemo_Modify::resizeBlock(double length, int axis) {
  if (!isBlock() || axis < 0 || axis > 2) return;
  const vemo_Vector v = vertexPos(1);
  const double current[3] = {v.x, v.y, v.z};
  double f[3] = {1.0, 1.0, 1.0};
  f[axis] = length / (2 * current[axis]);
  scaleVertices(f[0], f[1], f[2]);
}

void vemo_Modify::scaleBlock(double factor, int axis) {
  if (!isBlock() || axis < 0 || axis > 2) return;
  double f[3] = {1.0, 1.0, 1.0};
  f[axis] = factor;
  scaleVertices(f[0], f[1], f[2]);
}

void vemo_Modify::scaleBlock(double fx, double fy, double fz) {
  if (isBlock()) scaleVertices(fx, fy, fz);
}

void vemo_Modify::resizeCircle(double radius) {
  if (existVertex(2)) scaleCircle(radius / vertexPos(2).x);
}

void vemo_Modify::scaleCircle(double factor) { scaleVertices(factor, factor, 0.0, 2); }

void vemo_Modify::resizeSphere(double radius) {
  if (existVertex(1)) scaleSphere(radius / vertexPos(1).y);
}

void vemo_Modify::scaleSphere(double factor) { scaleVertices(factor, factor, factor); }

void vemo_Modify::placeRing(int32_t firstID, int count, double radius, double z) {
  for (int k = 0; k < count; ++k) {
    const vemo_Vertex v = getVertex(firstID + k);
    if (!v) continue;
    // The angles are even steps from the x axis: with count 4, vertices sit at 0, 90, 180 and 270
    // degrees. A missing ID leaves a gap.
    const double theta = 2 * k * PI / count;
    moveVertex(v, vemo_Vector(radius * std::cos(theta), radius * std::sin(theta), z));
  }
}

void vemo_Modify::resizePrismTop(double radius) {
  const int d = prismDivisions();
  if (d >= 1 && existVertex(d + 3)) placeRing(d + 3, d, radius, vertexPos(d + 3).z);
}

void vemo_Modify::resizePrismBottom(double radius) {
  const int d = prismDivisions();
  if (d >= 1) placeRing(2, d, radius, 0.0);
}

void vemo_Modify::resizePrismHeight(double height) {
  const int d = prismDivisions();
  // IDs d + 2 to 2d + 2, which is d + 1 vertices, go to z = -height; with d = 6 that is IDs 8 to
  // 14.
  for (int32_t id = d + 2; d >= 1 && id <= 2 * d + 2; ++id) {
    const vemo_Vertex v = getVertex(id);
    if (!v) continue;
    const vemo_Vector p = v.getPos();
    moveVertex(v, vemo_Vector(p.x, p.y, -height));
  }
}

void vemo_Modify::resizeCone(double radius) {
  const int n = countVertices();
  // The cone's ring is every vertex from ID 3, n - 2 of them; vertex 2 is the apex.
  if (n >= 3) placeRing(3, n - 2, radius, 0.0);
}

void vemo_Modify::resizeConeHeight(double height) {
  const vemo_Vertex apex = getVertex(2);
  if (apex) moveVertex(apex, vemo_Vector(0.0, 0.0, -height));
}

bool vemo_Modify::moveVertexByIndex(int index, const vemo_Vector& p, int order) {
  if (!db_) return false;
  // order is the index of the first vertex: with order 1 the index is the ID, and with order 0
  // index 5 is ID 6.
  const vemo_Vertex v = getVertex(index - order + 1);
  return v && moveVertex(v, p);
}

bool vemo_Modify::moveVertexByIndex(int index, double x, double y, double z, int order) {
  return moveVertexByIndex(index, vemo_Vector(x, y, z), order);
}

bool vemo_Modify::moveVertexByIndex(int index, const double p[3], int order) {
  return moveVertexByIndex(index, vemo_Vector(p[0], p[1], p[2]), order);
}
