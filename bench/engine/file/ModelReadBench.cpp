// Reading a generated text .x mesh and a generated MQO document of the same
// grid (360,000 vertices, 717,602 triangles, texture coordinates) into an index
// face set. The .x read is set against assimp reading the same file without
// post-processing, in alternating order, each timed on the process CPU clock;
// the MQO read has no reference reader and reports its time alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "FileBench.h"
#include "engine/shape/IndexFaceSet.h"


namespace {
// Side of the square vertex grid: 600 × 600 gives the 360,000 vertices that both writers emit.
constexpr int GRID_SIDE = 600;
// Each of the 599 × 599 cells is split into two triangles, so 2 × 358,801 = 717,602; both timing
// functions compare the loaded face count against this value.
constexpr int GRID_TRIANGLES = 2 * (GRID_SIDE - 1) * (GRID_SIDE - 1);

// Gives a small height between 0.000 and 0.010 in steps of 0.001, so the surface is not flat. For
// example, (1, 2) gives (7 + 6) % 11 = 2, which is 0.002.
double heightAt(int i, int j) { return 0.001 * ((i * 7 + j * 3) % 11); }

// The two triangles of grid cell (i, j), as 0-based vertex numbers.
void cellTriangles(int i, int j, int out[2][3]) {
  // a is the vertex at row i and column j, b is its right neighbour, c is the vertex below it in
  // the next row, and d is diagonal to it. For cell (0, 0) this gives a = 0, b = 1, c = 600 and d
  // = 601.
  const int a = i * GRID_SIDE + j, b = a + 1, c = a + GRID_SIDE, d = c + 1;
  // Both triangles share the diagonal a–d. For cell (0, 0) they are {0, 1, 601} and {0, 601, 600}.
  const int t[2][3] = {{a, b, d}, {a, d, c}};
  for (int k = 0; k < 2; ++k)
    for (int n = 0; n < 3; ++n) out[k][n] = t[k][n];
}

// Writes one frame with an identity transform and one mesh holding the vertex list, the face list
// and the texture coordinates. Success means only that the file opened and closed without error.
bool writeGridX(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fputs("xof 0303txt 0032\nFrame Grid {\n FrameTransformMatrix {\n  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,"
             "0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\n }\n Mesh grid {\n",
             f);
  const int vertices = GRID_SIDE * GRID_SIDE;
  // Each list is preceded by its count. Every entry ends with a comma except the last, which ends
  // with a semicolon.
  std::fprintf(f, "  %d;\n", vertices);
  // Vertex v lies at column v % 600 and row v / 600, spaced 0.01 apart. For example, v = 601 gives
  // (0.01, 0.01, 0.010).
  for (int v = 0; v < vertices; ++v)
    std::fprintf(f, "  %f;%f;%f;%s\n", 0.01 * (v % GRID_SIDE), 0.01 * (v / GRID_SIDE),
                 heightAt(v / GRID_SIDE, v % GRID_SIDE), v + 1 < vertices ? "," : ";");
  std::fprintf(f, "  %d;\n", GRID_TRIANGLES);
  // Counts triangles across both loops, so only the last one (number 717,602) ends with a
  // semicolon.
  int written = 0;
  for (int i = 0; i + 1 < GRID_SIDE; ++i)
    for (int j = 0; j + 1 < GRID_SIDE; ++j) {
      int t[2][3];
      cellTriangles(i, j, t);
      for (const int* tri : t)
        std::fprintf(f, "  3;%d,%d,%d;%s\n", tri[0], tri[1], tri[2], ++written < GRID_TRIANGLES ? "," : ";");
    }
  // Writes one coordinate pair per vertex, in vertex order: u = column / 600 and v = row / 600, so
  // both run from 0 up to 599/600.
  std::fprintf(f, "  MeshTextureCoords {\n   %d;\n", vertices);
  for (int v = 0; v < vertices; ++v)
    std::fprintf(f, "   %f;%f;%s\n", double(v % GRID_SIDE) / GRID_SIDE, double(v / GRID_SIDE) / GRID_SIDE,
                 v + 1 < vertices ? "," : ";");
  std::fputs("  }\n }\n}\n", f);
  return std::fclose(f) == 0;
}

// Writes the same grid as a text Metasequoia document with one material and one object named
// "grid". Vertices get four decimals, and texture coordinates are attached to each face corner
// rather than to each vertex.
bool writeGridMQO(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fputs("Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial 1 {\n\t\"grid\" col(1.000 1.000 1.000 1.000) "
             "dif(0.800) amb(0.600) emi(0.000) spc(0.000) power(5.00)\n}\nObject \"grid\" {\n",
             f);
  std::fprintf(f, "\tvertex %d {\n", GRID_SIDE * GRID_SIDE);
  for (int v = 0; v < GRID_SIDE * GRID_SIDE; ++v)
    std::fprintf(f, "\t\t%.4f %.4f %.4f\n", 0.01 * (v % GRID_SIDE), 0.01 * (v / GRID_SIDE),
                 heightAt(v / GRID_SIDE, v % GRID_SIDE));
  std::fprintf(f, "\t}\n\tface %d {\n", GRID_TRIANGLES);
  for (int i = 0; i + 1 < GRID_SIDE; ++i)
    for (int j = 0; j + 1 < GRID_SIDE; ++j) {
      int t[2][3];
      cellTriangles(i, j, t);
      for (const int* tri : t) {
        // Each face holds three 0-based vertex numbers and material 0, the only material written
        // above, followed by one UV pair per corner.
        std::fprintf(f, "\t\t3 V(%d %d %d) M(0) UV(", tri[0], tri[1], tri[2]);
        for (int n = 0; n < 3; ++n)
          std::fprintf(f, "%s%.5f %.5f", n ? " " : "", double(tri[n] % GRID_SIDE) / GRID_SIDE,
                       double(tri[n] / GRID_SIDE) / GRID_SIDE);
        std::fputs(")\n", f);
      }
    }
  std::fputs("\t}\n}\nEof\n", f);
  return std::fclose(f) == 0;
}

// Written once per run; a failed write shows as failed reads below.
const std::string& gridFile(const char* name, bool (*write)(const std::string&)) {
  // Holds one slot per writer: slot 0 for writeGridX and slot 1 for any other writer. An empty
  // slot means the file is not yet written, so the first call writes it and later calls reuse the
  // path.
  static std::string paths[2];
  std::string& path = paths[write == writeGridX ? 0 : 1];
  if (path.empty()) {
    path = std::string("/tmp/") + name;
    // The path is kept even when the write fails, so no second attempt is made.
    if (!write(path)) std::fprintf(stderr, "could not write %s\n", path.c_str());
  }
  return path;
}

// Only loadD3DX lies between the two clock readings. Building the empty set happens before the
// timing starts, and destroying it happens after the function returns.
double timeX(const std::string& path) {
  vemo_IndexFaceSet set;
  const double start = cpuSeconds();
  const bool ok = set.loadD3DX(path, "", -1);
  const double seconds = cpuSeconds() - start;
  // A wrong face count is reported like a failed load, but the measured time is still returned.
  if (!ok || set.getFaceCount() != GRID_TRIANGLES) std::fprintf(stderr, "our .x read failed\n");
  return seconds;
}

double timeMQO(const std::string& path) {
  vemo_IndexFaceSet set;
  const double start = cpuSeconds();
  // The name passed here matches the Object name that writeGridMQO writes.
  const bool ok = set.loadMQO(path, "grid", 0, 0, 1);
  const double seconds = cpuSeconds() - start;
  if (!ok || set.getFaceCount() != GRID_TRIANGLES) std::fprintf(stderr, "our MQO read failed\n");
  return seconds;
}

void BM_XReadGrid(benchmark::State& state) {
  readAgainstAssimp(state, gridFile("vemo_bench_grid.x", writeGridX), GRID_TRIANGLES, timeX);
}
BENCHMARK(BM_XReadGrid)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MQOReadGrid(benchmark::State& state) {
  const std::string& path = gridFile("vemo_bench_grid.mqo", writeGridMQO);
  // Sums our CPU seconds over the iterations and reports the mean per read. n is at least one
  // because Iterations(4) fixes four passes.
  double ours = 0.0;
  int n = 0;
  for (auto _ : state) {
    ours += timeMQO(path);
    ++n;
  }
  // This counter is in seconds, while the benchmark's own time is wall time in milliseconds.
  state.counters["ours_s"] = ours / n;
}
BENCHMARK(BM_MQOReadGrid)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
