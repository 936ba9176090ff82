// Building a closed genus-0 triangle surface (a subdivided icosahedron of
// about a million triangles) through the Euler operations of vemo_Operation,
// against OpenMesh's TriMesh built from the same vertex and face lists. Each
// iteration builds both, in alternating order, timing each on the thread's CPU
// clock and measuring each one's peak heap growth; the ratios ours / OpenMesh
// are listed at the end.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/solid/Operation.h"

#ifdef VEMO_HAVE_OPENMESH
// OpenMesh's own headers warn under -Wextra at -O2; they are not ours to mend.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#pragma GCC diagnostic pop
#endif

// ---- heap accounting: every operator new/delete of this program is counted

namespace {
size_t heapNow = 0;
size_t heapPeak = 0;

void* counted(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  heapNow += malloc_usable_size(p);
  if (heapNow > heapPeak) heapPeak = heapNow;
  return p;
}

void uncounted(void* p) {
  if (!p) return;
  heapNow -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(size_t n) { return counted(n); }
void* operator new[](size_t n) { return counted(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return counted(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, size_t) noexcept { uncounted(p); }
void operator delete[](void* p, size_t) noexcept { uncounted(p); }

namespace {

struct Surface {
  std::vector<std::array<double, 3>> positions;
  std::vector<std::array<int32_t, 3>> faces;  // counter-clockwise seen from outside, 0-based
};

// An icosahedron with every triangle split into four, level times, on the unit sphere.
Surface icosphere(int level) {
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  Surface s;
  s.positions = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                 {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  s.faces = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
             {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
             {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
  for (int l = 0; l < level; ++l) {
    std::map<std::pair<int32_t, int32_t>, int32_t> middle;
    auto mid = [&s, &middle](int32_t a, int32_t b) {
      const auto key = std::make_pair(std::min(a, b), std::max(a, b));
      auto found = middle.find(key);
      if (found != middle.end()) return found->second;
      const auto &p = s.positions[a], &q = s.positions[b];
      s.positions.push_back({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2});
      return middle[key] = static_cast<int32_t>(s.positions.size() - 1);
    };
    std::vector<std::array<int32_t, 3>> finer;
    finer.reserve(s.faces.size() * 4);
    for (const auto& f : s.faces) {
      const int32_t a = mid(f[0], f[1]), b = mid(f[1], f[2]), c = mid(f[2], f[0]);
      finer.push_back({f[0], a, c});
      finer.push_back({f[1], b, a});
      finer.push_back({f[2], c, b});
      finer.push_back({a, b, c});
    }
    s.faces.swap(finer);
  }
  for (auto& p : s.positions) {
    const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    p = {p[0] / n, p[1] / n, p[2] / n};
  }
  return s;
}

const Surface& surface() {
  static const Surface s = icosphere(8);  // 1,310,720 triangles
  return s;
}

// Builds the surface with the Euler operations alone. Every vertex first; then
// every edge, each inserted around both of its vertices right after the
// nearest neighbour (in the order the faces give around the vertex) that is
// already joined, so that when the last edge is in every half-edge cycle is a
// triangle; finally one loop on every cycle.
struct EulerBuild {
  vemo_DataBase db;
  vemo_Operation op{&db};

  explicit EulerBuild(const Surface& s) {
    const int32_t nv = static_cast<int32_t>(s.positions.size());
    // Around each vertex, the neighbour that follows each neighbour: from the
    // corner (a, u, c) of a face, c follows a.
    std::vector<int32_t> first(nv + 1, 0);
    for (const auto& f : s.faces)
      for (int32_t v : f) ++first[v + 1];
    for (int32_t v = 0; v < nv; ++v) first[v + 1] += first[v];
    std::vector<int32_t> ring(first[nv]), follow(first[nv]), fill(first.begin(), first.end() - 1);
    for (const auto& f : s.faces)
      for (int k = 0; k < 3; ++k) {
        const int32_t slot = fill[f[k]]++;
        ring[slot] = f[(k + 2) % 3];
        follow[slot] = f[(k + 1) % 3];
      }
    fill = std::vector<int32_t>();
    // Sort each vertex's neighbours into their cyclic order.
    for (int32_t u = 0; u < nv; ++u) {
      const int32_t b = first[u], e = first[u + 1];
      for (int32_t k = b; k + 1 < e; ++k) {
        for (int32_t m = k + 1; m < e; ++m)
          if (ring[m] == follow[k]) {
            std::swap(ring[m], ring[k + 1]);
            std::swap(follow[m], follow[k + 1]);
            break;
          }
      }
    }
    // follow now becomes the outgoing half-edge to each ring neighbour.
    std::fill(follow.begin(), follow.end(), 0);

    for (const auto& p : s.positions) op.makeVertex(vemo_Vector(p[0], p[1], p[2]));
    auto slotOf = [&](int32_t u, int32_t w) {
      int32_t k = first[u];
      while (ring[k] != w) ++k;
      return k;
    };
    // The half-edge into u from the nearest joined neighbour before slot k.
    auto cornerBefore = [&](int32_t u, int32_t k) -> int32_t {
      const int32_t b = first[u], n = first[u + 1] - b;
      for (int32_t back = 1; back < n; ++back) {
        const int32_t out = follow[b + (k - b - back + n) % n];
        if (out) {
          const vemo_EdgeData& e = db.edgeData(db.halfData(out).pE);
          return e.lH == out ? e.rH : e.lH;
        }
      }
      return 0;
    };
    for (int32_t u = 0; u < nv; ++u)
      for (int32_t k = first[u]; k < first[u + 1]; ++k) {
        const int32_t w = ring[k];
        if (w < u) continue;
        const int32_t kw = slotOf(w, u);
        const int32_t inU = cornerBefore(u, k), inW = cornerBefore(w, kw);
        const vemo_Vertex U(&db, u + 1), W(&db, w + 1);
        vemo_Edge edge;
        if (!inU && !inW) {
          edge = op.MakeEdge1(U, W);
        } else if (!inW) {
          edge = op.MakeEdge2(U, W, half(inU), half(db.halfData(inU).nH), true, false);
        } else if (!inU) {
          edge = op.MakeEdge2(W, U, half(inW), half(db.halfData(inW).nH), false, false);
        } else {
          edge = op.MakeEdge3(U, W, half(inU), half(db.halfData(inU).nH), half(inW),
                              half(db.halfData(inW).nH), false, false);
        }
        const vemo_EdgeData& e = db.edgeData(edge.handleID());
        const bool leftFromU = db.halfData(e.lH).v == u + 1;
        follow[k] = leftFromU ? e.lH : e.rH;
        follow[kw] = leftFromU ? e.rH : e.lH;
      }
    const int32_t halves = db.getHalfIDs().getHighestID();
    for (int32_t h = 1; h <= halves; ++h)
      if (db.halfData(h).pL == 0) op.makeLoop(half(h));
  }

  vemo_Half half(int32_t id) { return vemo_Half(&db, id); }
};

#ifdef VEMO_HAVE_OPENMESH
struct OpenMeshBuild {
  OpenMesh::TriMesh_ArrayKernelT<> mesh;

  explicit OpenMeshBuild(const Surface& s) {
    std::vector<OpenMesh::VertexHandle> v;
    v.reserve(s.positions.size());
    for (const auto& p : s.positions)
      v.push_back(mesh.add_vertex(OpenMesh::Vec3f(float(p[0]), float(p[1]), float(p[2]))));
    for (const auto& f : s.faces) mesh.add_face(v[f[0]], v[f[1]], v[f[2]]);
  }
};
#endif

double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Measured {
  double seconds = 0;
  double peakBytes = 0;
};

// Builds, checks and destroys one structure; time and peak heap growth of the build.
template <typename Build, typename Verify>
Measured measure(Verify verify) {
  const Surface& s = surface();
  const size_t base = heapNow;
  heapPeak = heapNow;
  const double start = threadSeconds();
  Build* built = new Build(s);
  Measured m;
  m.seconds = threadSeconds() - start;
  m.peakBytes = double(heapPeak - base);
  verify(*built);
  delete built;
  return m;
}

void verifyEuler(benchmark::State& state, EulerBuild& b) {
  const Surface& s = surface();
  const int32_t v = b.db.countVertices(), e = b.db.countEdges(), f = b.db.countLoops();
  if (v != int32_t(s.positions.size()) || f != int32_t(s.faces.size()) || v - e + f != 2)
    state.SkipWithError("the Euler build is not the closed surface");
}

void buildBoth(benchmark::State& state) {
  Measured ours, theirs;
  bool oursFirst = true;
  int n = 0;
  for (auto _ : state) {
    auto runOurs = [&] {
      const Measured m = measure<EulerBuild>([&](EulerBuild& b) { verifyEuler(state, b); });
      ours.seconds += m.seconds;
      ours.peakBytes = std::max(ours.peakBytes, m.peakBytes);
    };
    auto runTheirs = [&] {
#ifdef VEMO_HAVE_OPENMESH
      const Measured m = measure<OpenMeshBuild>([&](OpenMeshBuild& b) {
        if (b.mesh.n_faces() != surface().faces.size()) state.SkipWithError("OpenMesh lost faces");
      });
      theirs.seconds += m.seconds;
      theirs.peakBytes = std::max(theirs.peakBytes, m.peakBytes);
#endif
    };
    if (oursFirst) {
      runOurs();
      runTheirs();
    } else {
      runTheirs();
      runOurs();
    }
    oursFirst = !oursFirst;
    ++n;
  }
  state.counters["triangles"] = double(surface().faces.size());
  state.counters["euler_s"] = ours.seconds / n;
  state.counters["euler_MB"] = ours.peakBytes / 1e6;
#ifdef VEMO_HAVE_OPENMESH
  state.counters["openmesh_s"] = theirs.seconds / n;
  state.counters["openmesh_MB"] = theirs.peakBytes / 1e6;
  state.counters["time_ratio"] = ours.seconds / theirs.seconds;
  state.counters["memory_ratio"] = ours.peakBytes / theirs.peakBytes;
#endif
}

BENCHMARK(buildBoth)->Iterations(2)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

// Console output as usual, then the median figures.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.aggregate_name == "median") median_ = run.counters;
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nClosed surface build, median of 3 (thread CPU time, peak heap growth):\n");
    for (const char* key : {"triangles", "euler_s", "openmesh_s", "time_ratio", "euler_MB",
                            "openmesh_MB", "memory_ratio"}) {
      auto found = median_.find(key);
      if (found != median_.end()) std::printf("  %-13s %.3f\n", key, found->second.value);
    }
#ifndef VEMO_HAVE_OPENMESH
    std::printf("  OpenMesh was not found at build time: no reference figures.\n");
#endif
  }

private:
  benchmark::UserCounters median_;
};
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
