// Reading a generated ASCII STL of 1,000,000 facets into an index face set,
// against assimp loading the same file without post-processing. Each
// iteration runs both, in alternating order, timing each on the process CPU
// clock; the ratio ours / assimp is reported beside both times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "FileBench.h"
#include "engine/shape/IndexFaceSet.h"

#ifdef VEMO_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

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

#ifdef VEMO_HAVE_ASSIMP
double timeAssimp(const std::string& path) {
  Assimp::Importer importer;
  const double start = cpuSeconds();
  const aiScene* scene = importer.ReadFile(path, 0);
  const double seconds = cpuSeconds() - start;
  if (!scene || scene->mNumMeshes == 0 || scene->mMeshes[0]->mNumFaces != GRID_STL_FACETS)
    std::fprintf(stderr, "assimp STL read failed\n");
  return seconds;
}
#endif

void BM_STLRead1MFacets(benchmark::State& state) {
  const std::string& path = stlFile();
  double ours = 0.0, theirs = 0.0;
  int n = 0;
  for (auto _ : state) {
#ifdef VEMO_HAVE_ASSIMP
    if (n % 2) theirs += timeAssimp(path);
    ours += timeOurs(path);
    if (n % 2 == 0) theirs += timeAssimp(path);
#else
    ours += timeOurs(path);
#endif
    ++n;
  }
  state.counters["ours_s"] = ours / n;
#ifdef VEMO_HAVE_ASSIMP
  state.counters["assimp_s"] = theirs / n;
  state.counters["ratio"] = ours / theirs;
#else
  state.SetLabel("assimp not found: no reference");
#endif
}
BENCHMARK(BM_STLRead1MFacets)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
