#pragma once
// Builds the half-edge topology of a solid's database from an indexed face
// list: one vertex per position, one loop per face, sides shared by two faces
// in opposite directions sharing one edge, and the remaining boundary linked
// into cycles without a loop. A failed build empties the database and reports
// "No Exist Vertex Error.", the edge conflict, or "Half Edge Count Error.".
// An empty database is filled in bulk (vemo_BulkBuild); one that already
// holds elements gets the new ones element by element, with the same result.
// The tolerant build repairs what model files hold instead of refusing it.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/solid/BulkBuild.h"

class vemo_DataBase;
struct vemo_FaceList;

class vemo_IFSetHandle {
public:
  // Edge IDs by their two end vertex IDs (edgeKey), so finding the edge of a
  // side takes the same time at a vertex of three edges as at the hub of a
  // fan of thousands.
  using VertexEdges = std::unordered_map<uint64_t, int32_t>;
  static uint64_t edgeKey(int32_t a, int32_t b);
  // Half-edge IDs.
  using HalfList = std::vector<int32_t>;

  explicit vemo_IFSetHandle(vemo_DataBase* database) : database_(database) {}
  virtual ~vemo_IFSetHandle();

  // Faces list vertex IDs. With flag 1 shared sides share an edge and the
  // boundary is chained and checked; with flag 0 every face gets edges of
  // its own, with an outer cycle of their partners.
  bool buildTopology(const std::vector<vemo_Vector>& positions, const std::vector<std::vector<int>>& faces,
                     int flag);
  bool buildTopology(const vemo_FaceList& list, int flag);
  // Shares sides as flag 1 does, skipping degenerate faces and faces that
  // would make an edge non-manifold, and splitting vertices where several
  // fans of faces meet; what it repaired is added to repairs. On a database
  // that already holds elements it is the strict build.
  bool buildTolerant(const std::vector<vemo_Vector>& positions, const std::vector<std::vector<int>>& faces,
                     vemo_BuildRepairs& repairs);
  bool buildTolerant(const vemo_FaceList& list, vemo_BuildRepairs& repairs);
  // The build one element at a time, whatever the database holds.
  bool buildTopologyByElement(const std::vector<vemo_Vector>& positions,
                              const std::vector<std::vector<int>>& faces, int flag);
  bool DefineNewEH(int fromID, int toID, VertexEdges& vertexEdges, HalfList& sides, HalfList& outer, int flag);
  bool SearchUndefLoop();

private:
  bool build(const vemo_PositionView& positions, const vemo_FaceView& faces, int flag, vemo_BuildRepairs* repairs);
  bool defineFace(const std::vector<int>& corners, VertexEdges& vertexEdges, int flag);
  void linkCycle(const HalfList& halves, int32_t loop);
  void reportConflict(int32_t edge);

  vemo_DataBase* database_;
  // Faces using each edge, by edge ID.
  std::vector<int32_t> useCount_;
};
