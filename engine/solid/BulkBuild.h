#pragma once
// Builds a whole face list into an empty database in a few passes over flat
// arrays: the sides are grouped by their end vertices with a counting sort
// (no hashing), the element counts are known before the first link, and the
// tables are filled in one pass in the order the element-by-element build
// would fill them, so both give the same IDs and links.
//
// The tolerant form repairs what real model files hold instead of refusing
// them: faces that repeat a vertex or have no area are skipped, a face that
// would put a third face on an edge (or a second face on one side of it) is
// skipped, and a vertex whose faces form several fans is split into one
// vertex per fan, the new ones appended after the given positions.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"

class vemo_DataBase;

// What a tolerant build repaired.
struct vemo_BuildRepairs {
  int32_t degenerateFaces = 0;
  int32_t splitVertices = 0;
  int32_t nonManifoldFaces = 0;
  // Indices of the faces left out by the last build, ascending.
  std::vector<int32_t> skippedFaces;

  bool any() const { return degenerateFaces + splitVertices + nonManifoldFaces > 0; }
};

// Positions given either as vectors or as flat x, y, z triples.
struct vemo_PositionView {
  const std::vector<vemo_Vector>* vectors = nullptr;
  const double* flat = nullptr;
  size_t count = 0;

  explicit vemo_PositionView(const std::vector<vemo_Vector>& v) : vectors(&v), count(v.size()) {}
  vemo_PositionView(const double* xyz, size_t n) : flat(xyz), count(n) {}
  void get(size_t k, double out[3]) const;
};

// Faces of 1-based vertex numbers, either as nested lists or as flat corners
// with the start of each face (starts has one entry more than there are faces).
struct vemo_FaceView {
  const std::vector<std::vector<int>>* nested = nullptr;
  const int32_t* corners = nullptr;
  const int32_t* starts = nullptr;
  size_t count = 0;

  explicit vemo_FaceView(const std::vector<std::vector<int>>& faces) : nested(&faces), count(faces.size()) {}
  vemo_FaceView(const int32_t* c, const int32_t* s, size_t n) : corners(c), starts(s), count(n) {}
  const int32_t* face(size_t f) const {
    return nested ? (*nested)[f].data() : corners + starts[f];
  }
  int32_t size(size_t f) const {
    return nested ? static_cast<int32_t>((*nested)[f].size()) : starts[f + 1] - starts[f];
  }
};

class vemo_BulkBuild {
public:
  vemo_BulkBuild(vemo_DataBase& db, const vemo_PositionView& positions, const vemo_FaceView& faces)
      : db_(db), positions_(positions), faces_(faces) {}

  // True when the faces are in and linked (the boundary not yet chained).
  // False, with the database as it was, when the lists are for the
  // element-by-element build: a database that is not empty, a vertex number
  // out of range, or an edge conflict it must report. Strict when repairs is
  // null; tolerant builds share sides as flag 1 does.
  bool build(int flag, vemo_BuildRepairs* repairs);

private:
  bool isDegenerate(size_t f);
  void groupSides(std::vector<int32_t>& group) const;
  bool assignEdges(std::vector<int32_t>& side, int flag, vemo_BuildRepairs* repairs);
  bool fitsEdges(const int32_t* corners, int32_t n, const int32_t* groups, const std::vector<uint8_t>& used) const;
  void fillTables(const std::vector<int32_t>& side, int flag);
  int32_t splitFans(int32_t halves);

  vemo_DataBase& db_;
  vemo_PositionView positions_;
  vemo_FaceView faces_;
  std::vector<uint8_t> kept_;        // per face
  std::vector<int32_t> sideStart_;   // first side of each face, and the total at the end
  int32_t edges_ = 0;
  int32_t loops_ = 0;
  // Scratch of the degeneracy test, reused from face to face.
  std::vector<int32_t> ids_;
  std::vector<std::array<double, 3>> corners_;
  std::vector<std::array<double, 3>> normals_;
};
