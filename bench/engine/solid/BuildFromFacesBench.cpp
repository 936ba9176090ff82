// Building a half-edge solid from face lists with shared sides
// (vemo_Solid::buildFromFaces, flag 1) against OpenMesh's TriMesh built with
// add_vertex/add_face from the same lists: on the closed subdivided
// icosahedron and on the faces of the generated million-facet STL grid. Then
// reading that STL file into a solid against reading it into an index face
// set, with and without merging equal vertices. Builds are timed including
// destruction.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "SolidBench.h"
#include "bench/engine/file/FileBench.h"
#include "engine/file/ShapeFaces.h"
#include "engine/shape/IndexFaceSet.h"
#include "engine/solid/Solid.h"

#ifdef VEMO_HAVE_OPENMESH
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#pragma GCC diagnostic pop
#endif

namespace {

struct FaceLists {
  std::vector<vemo_Vector> vertices;
  std::vector<std::vector<int>> faces;  // 1-based
};

const FaceLists& icosphereLists() {
  static const FaceLists lists = [] {
    FaceLists l;
    for (const auto& p : surface().positions) l.vertices.emplace_back(p[0], p[1], p[2]);
    for (const auto& f : surface().faces) l.faces.push_back({f[0] + 1, f[1] + 1, f[2] + 1});
    return l;
  }();
  return lists;
}

const std::string& stlFile() {
  static const std::string path = writtenGrid("/tmp/vemo_bench_solid_1m_facets.stl", writeGridSTL);
  return path;
}

// The STL grid's merged vertices and faces, as the reader hands them on.
const FaceLists& stlLists() {
  static const FaceLists lists = [] {
    vemo_IndexFaceSet set;
    set.loadSTL(stlFile(), true, 0.0);
    vemo_ShapeFaces shape;
    shape.collect(nullptr, &set);
    FaceLists l{shape.positions, shape.faces};
    for (auto& face : l.faces)
      for (int& k : face) ++k;
    return l;
  }();
  return lists;
}

#ifdef VEMO_HAVE_OPENMESH
struct OpenMeshLists {
  OpenMesh::TriMesh_ArrayKernelT<> mesh;

  explicit OpenMeshLists(const FaceLists& l) {
    std::vector<OpenMesh::VertexHandle> v;
    v.reserve(l.vertices.size());
    for (const vemo_Vector& p : l.vertices)
      v.push_back(mesh.add_vertex(OpenMesh::Vec3f(float(p.x), float(p.y), float(p.z))));
    for (const auto& f : l.faces) mesh.add_face(v[f[0] - 1], v[f[1] - 1], v[f[2] - 1]);
  }
};
#endif

void buildFromFaces(benchmark::State& state, const FaceLists& (*lists)()) {
  const FaceLists& l = lists();
  Measured ours, theirs;
  interleave(
      state,
      [&] {
        ours.add(measureBuild(
            [&] {
              auto* solid = new vemo_Solid;
              solid->buildFromFaces(l.vertices, l.faces, nullptr, 1);
              return solid;
            },
            [&](vemo_Solid& s) {
              // The strict build refuses lists whose vertices join separate fans (the STL grid's).
              if (s.countLoops() == 0) state.SkipWithError("the strict build refused the faces");
              else if (s.countLoops() != int32_t(l.faces.size())) state.SkipWithError("the solid lost faces");
            }));
      },
      [&] {
#ifdef VEMO_HAVE_OPENMESH
        theirs.add(measureBuild([&] { return new OpenMeshLists(l); }, [&](OpenMeshLists& m) {
          if (m.mesh.n_faces() != l.faces.size()) state.SkipWithError("OpenMesh lost faces");
        }));
#endif
      });
  state.counters["triangles"] = double(l.faces.size());
  reportPair(state, "solid", ours, "openmesh", theirs);
}

BENCHMARK_CAPTURE(buildFromFaces, icosphere, icosphereLists)
    ->Iterations(2)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(buildFromFaces, stl_grid, stlLists)
    ->Iterations(2)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

template <typename Shape>
Measured readSTL(benchmark::State& state, bool merge, size_t (*faces)(Shape&)) {
  return measureBuild(
      [merge] {
        auto* shape = new Shape;
        shape->loadSTL(stlFile(), merge, 0.0);
        return shape;
      },
      [&](Shape& s) {
        if (faces(s) != size_t(GRID_STL_FACETS)) state.SkipWithError("the STL read lost faces");
      });
}

size_t solidFaces(vemo_Solid& s) { return size_t(s.countLoops()); }
size_t setFaces(vemo_IndexFaceSet& s) { return size_t(s.getFaceCount()); }

// Argument 1 merges equal vertices (shared sides in the solid), 0 does not.
void stlIntoSolid(benchmark::State& state) {
  stlFile();
  const bool merge = state.range(0) != 0;
  Measured solid, set;
  interleave(
      state, [&] { solid.add(readSTL<vemo_Solid>(state, merge, solidFaces)); },
      [&] { set.add(readSTL<vemo_IndexFaceSet>(state, merge, setFaces)); });
  reportPair(state, "solid", solid, "faceset", set);
}

BENCHMARK(stlIntoSolid)->Arg(1)->Arg(0)->Iterations(2)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
