// Reading a generated ASCII STL of 1,000,000 facets into an index face set,
// against assimp loading the same file without post-processing. Each
// iteration runs both, in alternating order, timing each on the process CPU
// clock; the ratio ours / assimp is reported beside both times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "FileBench.h"
#include "engine/shape/IndexFaceSet.h"


namespace {
// Written once per run; a failed write shows as failed reads below.
const std::string& stlFile() {
  static const std::string path = [] {
    const std::string name = "/tmp/vemo_bench_1m_facets.stl";
    if (!writeGridSTL(name, GRID_STL_FACETS)) std::fprintf(stderr, "could not write %s\n", name.c_str());
    return name;
  }();
  return path;
}

double timeOurs(const std::string& path) {
  vemo_IndexFaceSet set;
  const double start = cpuSeconds();
  const bool ok = set.loadSTL(path, false, 0.0);
  const double seconds = cpuSeconds() - start;
  if (!ok || set.getFaceCount() != GRID_STL_FACETS) std::fprintf(stderr, "our STL read failed\n");
  return seconds;
}

void BM_STLRead1MFacets(benchmark::State& state) {
  readAgainstAssimp(state, stlFile(), GRID_STL_FACETS, timeOurs);
}
BENCHMARK(BM_STLRead1MFacets)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
