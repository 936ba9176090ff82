#pragma once
// What the file benchmarks share: the process CPU clock they time with, and
// their generated ASCII STL, a 1000 × 500 grid of quads, two facets each
// (1,000,000 facets), written to the given path.
#include <time.h>

#include <cstdio>
#include <string>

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
