// Reading a generated STL of 1,000,000 facets, ASCII and binary, into an
// index face set, against assimp loading the same file without
// post-processing. Each
// iteration runs both, in alternating order, timing each on the process CPU
// clock; the ratio ours / assimp is reported beside both times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "FileBench.h"
#include "engine/shape/IndexFaceSet.h"


namespace {
// Written once per run.
const std::string& stlFile() {
  static const std::string path = writtenGrid("/tmp/vemo_bench_1m_facets.stl", writeGridSTL);
  return path;
}

const std::string& binaryStlFile() {
  static const std::string path = writtenGrid("/tmp/vemo_bench_1m_facets_binary.stl", writeGridBinarySTL);
  return path;
}

double timeRead(const std::string& path, bool merge) {
  vemo_IndexFaceSet set;
  const double start = cpuSeconds();
  const bool ok = set.loadSTL(path, merge, 0.0);
  const double seconds = cpuSeconds() - start;
  if (!ok || set.getFaceCount() != GRID_STL_FACETS) std::fprintf(stderr, "our STL read failed\n");
  return seconds;
}

double timeOurs(const std::string& path) { return timeRead(path, false); }
double timeOursMerged(const std::string& path) { return timeRead(path, true); }

void BM_STLRead1MFacets(benchmark::State& state) {
  readAgainstAssimp(state, stlFile(), GRID_STL_FACETS, timeOurs);
}
BENCHMARK(BM_STLRead1MFacets)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_STLReadBinary1MFacets(benchmark::State& state) {
  readAgainstAssimp(state, binaryStlFile(), GRID_STL_FACETS, timeOurs);
}
BENCHMARK(BM_STLReadBinary1MFacets)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef VEMO_HAVE_ASSIMP
// The bare assimp read above gives three unshared corners and one normal per
// facet as written in the file; our face set also computes each face's
// normal, the vertex normals and the edge list. The fair reference is assimp
// with its normals computed (the file's are not trusted either).
void BM_STLRead1MFacetsAssimpNormals(benchmark::State& state) {
  readAgainstAssimp(state, stlFile(), GRID_STL_FACETS, timeOurs, aiProcess_GenNormals | aiProcess_ForceGenNormals);
}
BENCHMARK(BM_STLRead1MFacetsAssimpNormals)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_STLReadBinary1MFacetsAssimpNormals(benchmark::State& state) {
  readAgainstAssimp(state, binaryStlFile(), GRID_STL_FACETS, timeOurs,
                    aiProcess_GenNormals | aiProcess_ForceGenNormals);
}
BENCHMARK(BM_STLReadBinary1MFacetsAssimpNormals)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Equal corners shared: ours merges while reading, assimp joins afterwards
// and computes smooth normals over the shared vertices.
void BM_STLRead1MFacetsMerged(benchmark::State& state) {
  readAgainstAssimp(state, stlFile(), GRID_STL_FACETS, timeOursMerged,
                    aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals | aiProcess_ForceGenNormals);
}
BENCHMARK(BM_STLRead1MFacetsMerged)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
}  // namespace
