#pragma once
// What the file benchmarks share: the process CPU clock they time with,
// their generated ASCII STL, a 1000 × 500 grid of quads, two facets each
// (1,000,000 facets), written to the given path, and the run of one of our
// readers against assimp's on the same file.
#include <time.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#ifdef VEMO_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif

constexpr int GRID_STL_FACETS = 1000000;

inline double cpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline bool writeGridSTL(const std::string& path, int facets) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fputs("solid grid\n", f);
  for (int i = 0; i < facets / 2; ++i) {
    const double x = i % 1000 * 0.01, y = i / 1000 * 0.01, d = 0.01;
    const double z0 = 0.001 * (i % 7), z1 = 0.001 * (i % 5);
    const double corners[2][9] = {{x, y, z0, x + d, y, z1, x + d, y + d, z0},
                                  {x, y, z0, x + d, y + d, z0, x, y + d, z1}};
    for (const double* c : corners)
      std::fprintf(f,
                   " facet normal 0 0 1\n  outer loop\n   vertex %e %e %e\n   vertex %e %e %e\n   vertex %e %e %e\n"
                   "  endloop\n endfacet\n",
                   c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
  }
  std::fputs("endsolid grid\n", f);
  return std::fclose(f) == 0;
}

#ifdef VEMO_HAVE_ASSIMP
// Process CPU seconds of assimp's read of path, bare (no post-processing)
// unless steps are given.
inline double timeAssimp(const std::string& path, unsigned expectedFaces, unsigned steps = 0) {
  Assimp::Importer importer;
  const double start = cpuSeconds();
  const aiScene* scene = importer.ReadFile(path, steps);
  const double seconds = cpuSeconds() - start;
  if (!scene || scene->mNumMeshes == 0 || scene->mMeshes[0]->mNumFaces != expectedFaces)
    std::fprintf(stderr, "assimp read of %s failed\n", path.c_str());
  return seconds;
}
#endif

// Each iteration times ours (CPU seconds of one read of path) and assimp's
// read of the same file with the given post-processing steps, taking turns
// at going first; counters ours_s, assimp_s and their ratio.
template <typename OurRead>
void readAgainstAssimp(benchmark::State& state, const std::string& path, unsigned expectedFaces, OurRead ours,
                       unsigned assimpSteps = 0) {
  double oursTotal = 0.0, theirs = 0.0;
  int n = 0;
  for (auto _ : state) {
#ifdef VEMO_HAVE_ASSIMP
    if (n % 2) theirs += timeAssimp(path, expectedFaces, assimpSteps);
    oursTotal += ours(path);
    if (n % 2 == 0) theirs += timeAssimp(path, expectedFaces, assimpSteps);
#else
    (void)expectedFaces;
    (void)assimpSteps;
    oursTotal += ours(path);
#endif
    ++n;
  }
  state.counters["ours_s"] = oursTotal / n;
#ifdef VEMO_HAVE_ASSIMP
  state.counters["assimp_s"] = theirs / n;
  state.counters["ratio"] = oursTotal / theirs;
#else
  state.SetLabel("assimp not found: no reference");
#endif
}
