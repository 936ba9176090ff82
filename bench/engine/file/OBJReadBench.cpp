// Reading a generated Wavefront OBJ of 1,000,000 triangles (a 1000 × 500 grid
// of quads, 501,501 shared vertices) into an index face set, against assimp
// reading the same file: bare, and with the steps that give the mesh ours
// builds (identical vertices joined, smooth normals). Each iteration runs
// both in alternating order on the process CPU clock.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "FileBench.h"
#include "engine/shape/IndexFaceSet.h"

namespace {
constexpr int COLUMNS = 1000, ROWS = 500;
constexpr int GRID_OBJ_FACES = 2 * COLUMNS * ROWS;

bool writeGridOBJ(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fputs("# grid\no grid\n", f);
  for (int y = 0; y <= ROWS; ++y)
    for (int x = 0; x <= COLUMNS; ++x)
      std::fprintf(f, "v %.6f %.6f %.6f\n", x * 0.01, y * 0.01, 0.001 * ((x * 7 + y * 3) % 11));
  for (int y = 0; y < ROWS; ++y)
    for (int x = 0; x < COLUMNS; ++x) {
      const int a = y * (COLUMNS + 1) + x + 1, b = a + 1, c = b + COLUMNS + 1, d = a + COLUMNS + 1;
      std::fprintf(f, "f %d %d %d\nf %d %d %d\n", a, b, c, a, c, d);
    }
  return std::fclose(f) == 0;
}

const std::string& objFile() {
  static const std::string path = [] {
    const std::string name = "/tmp/vemo_bench_1m_faces.obj";
    if (!writeGridOBJ(name)) std::fprintf(stderr, "could not write %s\n", name.c_str());
    return name;
  }();
  return path;
}

double timeOurs(const std::string& path) {
  vemo_IndexFaceSet set;
  const double start = cpuSeconds();
  const bool ok = set.loadOBJ(path);
  const double seconds = cpuSeconds() - start;
  if (!ok || set.getFaceCount() != GRID_OBJ_FACES) std::fprintf(stderr, "our OBJ read failed\n");
  return seconds;
}

void BM_OBJRead1MFaces(benchmark::State& state) { readAgainstAssimp(state, objFile(), GRID_OBJ_FACES, timeOurs); }
BENCHMARK(BM_OBJRead1MFaces)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef VEMO_HAVE_ASSIMP
void BM_OBJRead1MFacesAssimpSameMesh(benchmark::State& state) {
  readAgainstAssimp(state, objFile(), GRID_OBJ_FACES, timeOurs,
                    aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals);
}
BENCHMARK(BM_OBJRead1MFacesAssimpSameMesh)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
}  // namespace
