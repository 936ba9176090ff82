// Building a closed genus-0 triangle surface (a subdivided icosahedron of
// about a million triangles) through the Euler operations of vemo_Operation,
// against OpenMesh's TriMesh built from the same vertex and face lists. Each
// iteration builds and destroys both, in alternating order, timing each on the
// thread's CPU clock and measuring each one's peak heap growth; the medians
// of every benchmark's figures and ratios ours / OpenMesh are listed at the end.
// This file also holds the heap accounting and the surface of all solid benchmarks.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "SolidBench.h"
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

size_t benchHeapNow = 0;
size_t benchHeapPeak = 0;

namespace {
void* counted(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  benchHeapNow += malloc_usable_size(p);
  if (benchHeapNow > benchHeapPeak) benchHeapPeak = benchHeapNow;
  return p;
}

void uncounted(void* p) {
  if (!p) return;
  benchHeapNow -= malloc_usable_size(p);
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

}  // namespace

const Surface& surface() {
  static const Surface s = icosphere(8);
  return s;
}

namespace {

// Around each vertex of the surface, its neighbours in the cyclic order the
// faces give: neighbours of u are ring[first[u] .. first[u + 1]). Worked out
// once from the face list, outside the timed builds: it is the caller's
// plan of where each edge goes, not work of the Euler operations.
struct EulerPlan {
  std::vector<int32_t> first, ring;

  explicit EulerPlan(const Surface& s) {
    const int32_t nv = static_cast<int32_t>(s.positions.size());
    // From the corner (a, u, c) of a face, c follows a around u.
    first.assign(nv + 1, 0);
    for (const auto& f : s.faces)
      for (int32_t v : f) ++first[v + 1];
    for (int32_t v = 0; v < nv; ++v) first[v + 1] += first[v];
    std::vector<int32_t> follow(first[nv]), fill(first.begin(), first.end() - 1);
    ring.resize(first[nv]);
    for (const auto& f : s.faces)
      for (int k = 0; k < 3; ++k) {
        const int32_t slot = fill[f[k]]++;
        ring[slot] = f[(k + 2) % 3];
        follow[slot] = f[(k + 1) % 3];
      }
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
  }
};

const EulerPlan& eulerPlan() {
  static const EulerPlan plan(surface());
  return plan;
}

// Builds the surface with the Euler operations alone, following the plan.
// Every vertex first; then every edge, each inserted around both of its
// vertices right after the nearest neighbour (in the plan's order) that is
// already joined, so that when the last edge is in every half-edge cycle is a
// triangle; finally one loop on every cycle.
struct EulerBuild {
  vemo_DataBase db;
  vemo_Operation op{&db};

  EulerBuild(const Surface& s, const EulerPlan& plan) {
    const int32_t nv = static_cast<int32_t>(s.positions.size());
    const std::vector<int32_t>& first = plan.first;
    const std::vector<int32_t>& ring = plan.ring;
    // The half-edge into u from each ring neighbour, once their edge is made.
    std::vector<int32_t> into(ring.size(), 0);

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
        const int32_t in = into[b + (k - b - back + n) % n];
        if (in) return in;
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
        into[k] = leftFromU ? e.rH : e.lH;
        into[kw] = leftFromU ? e.lH : e.rH;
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

void verifyEuler(benchmark::State& state, EulerBuild& b) {
  const Surface& s = surface();
  const int32_t v = b.db.countVertices(), e = b.db.countEdges(), f = b.db.countLoops();
  if (v != int32_t(s.positions.size()) || f != int32_t(s.faces.size()) || v - e + f != 2)
    state.SkipWithError("the Euler build is not the closed surface");
}

void eulerBuild(benchmark::State& state) {
  eulerPlan();
  Measured ours, theirs;
  interleave(
      state,
      [&] {
        ours.add(measureBuild([] { return new EulerBuild(surface(), eulerPlan()); },
                              [&](EulerBuild& b) { verifyEuler(state, b); }));
      },
      [&] {
#ifdef VEMO_HAVE_OPENMESH
        theirs.add(measureBuild([] { return new OpenMeshBuild(surface()); }, [&](OpenMeshBuild& b) {
          if (b.mesh.n_faces() != surface().faces.size()) state.SkipWithError("OpenMesh lost faces");
        }));
#endif
      });
  state.counters["triangles"] = double(surface().faces.size());
  reportPair(state, "euler", ours, "openmesh", theirs);
}

BENCHMARK(eulerBuild)->Iterations(2)->Repetitions(3)->Unit(benchmark::kSecond)->UseRealTime();

// Console output as usual, then the median figures of every benchmark (by
// its name with arguments, in the order they ran). A benchmark that ran once
// lists that run's figures; one that failed says why.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (run.error_occurred)
        summary(nameOf(run)).error = run.error_message;
      else if (median || single)
        summary(nameOf(run)).counters = run.counters;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    char line[128];
    for (const Summary& s : summaries_) {
      out << "\n" << s.name << ", median of repetitions (thread CPU seconds incl. destruction, peak heap MB):\n";
      if (s.counters.empty()) out << "  no figures" << (s.error.empty() ? "" : ": " + s.error) << "\n";
      for (const auto& [key, counter] : s.counters) {
        std::snprintf(line, sizeof line, "  %-18s %.3f\n", key.c_str(), counter.value);
        out << line;
      }
    }
#ifndef VEMO_HAVE_OPENMESH
    out << "  OpenMesh was not found at build time: no reference figures.\n";
#endif
    out.flush();
  }

private:
  struct Summary {
    std::string name;
    benchmark::UserCounters counters;
    std::string error;
  };

  static std::string nameOf(const Run& run) {
    const std::string& args = run.run_name.args;
    return run.run_name.function_name + (args.empty() ? "" : "/" + args);
  }
  Summary& summary(const std::string& name) {
    for (Summary& s : summaries_)
      if (s.name == name) return s;
    summaries_.push_back(Summary{name, {}, {}});
    return summaries_.back();
  }

  std::vector<Summary> summaries_;
};
}  // namespace

void reportPair(benchmark::State& state, const std::string& ours, const Measured& o, const std::string& ref,
                const Measured& r) {
  const double n = double(state.iterations());
  state.counters[ours + "_s"] = o.seconds / n;
  state.counters[ours + "_MB"] = o.peakBytes / 1e6;
  if (r.seconds <= 0) return;
  state.counters[ref + "_s"] = r.seconds / n;
  state.counters[ref + "_MB"] = r.peakBytes / 1e6;
  state.counters["time_ratio"] = o.seconds / r.seconds;
  if (r.peakBytes > 0) state.counters["memory_ratio"] = o.peakBytes / r.peakBytes;
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
