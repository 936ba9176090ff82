#pragma once
// What the file benchmarks share: the process CPU clock they time with,
// their generated STL, a 1000 × 500 grid of quads, two facets each
// (1,000,000 facets), written as ASCII or binary to the given path, and the run of one of our
// readers against assimp's on the same file.
#include <time.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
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

// The nine coordinates of the grid's facet k (0 or 1) of quad i.
inline void gridFacet(int i, int k, double c[9]) {
  const double x = i % 1000 * 0.01, y = i / 1000 * 0.01, d = 0.01;
  const double z0 = 0.001 * (i % 7), z1 = 0.001 * (i % 5);
  const double corners[2][9] = {{x, y, z0, x + d, y, z1, x + d, y + d, z0},
                                {x, y, z0, x + d, y + d, z0, x, y + d, z1}};
  std::memcpy(c, corners[k], sizeof corners[k]);
}

inline bool writeGridSTL(const std::string& path, int facets) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fputs("solid grid\n", f);
  for (int i = 0; i < facets; ++i) {
    double c[9];
    gridFacet(i / 2, i % 2, c);
    std::fprintf(f,
                 " facet normal 0 0 1\n  outer loop\n   vertex %e %e %e\n   vertex %e %e %e\n   vertex %e %e %e\n"
                 "  endloop\n endfacet\n",
                 c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
  }
  std::fputs("endsolid grid\n", f);
  return std::fclose(f) == 0;
}

// The same grid as binary STL: an 80-byte header, the count, then 50 bytes a
// facet (normal, three corners, attribute), little-endian floats.
inline bool writeGridBinarySTL(const std::string& path, int facets) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  char header[80] = "binary grid";
  const uint32_t count = static_cast<uint32_t>(facets);
  bool ok = std::fwrite(header, 1, 80, f) == 80 && std::fwrite(&count, 4, 1, f) == 1;
  for (int i = 0; ok && i < facets; ++i) {
    unsigned char record[50] = {};
    double c[9];
    gridFacet(i / 2, i % 2, c);
    float values[12] = {0.0f, 0.0f, 1.0f};
    for (int j = 0; j < 9; ++j) values[3 + j] = static_cast<float>(c[j]);
    std::memcpy(record, values, 48);
    ok = std::fwrite(record, 1, 50, f) == 50;
  }
  return std::fclose(f) == 0 && ok;
}

// The grid written by write to path, for the benchmarks that read it; a
// failed write is said here and shows as failed reads after.
inline std::string writtenGrid(const std::string& path, bool (*write)(const std::string&, int)) {
  if (!write(path, GRID_STL_FACETS)) std::fprintf(stderr, "could not write %s\n", path.c_str());
  return path;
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
