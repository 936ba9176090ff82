// Reading a generated binary little-endian PLY of 1,000,000 triangles (a
// 1000 x 500 grid of quads cut in two, 501,501 shared vertices) into an index
// face set (which also builds its edge list and face and vertex normals),
// against assimp loading the same file without post-processing, and with
// vertex normals generated.
// Each iteration runs both, in alternating order, on the process CPU clock.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FileBench.h"
#include "engine/shape/IndexFaceSet.h"

namespace {
constexpr int GRID_W = 1000, GRID_H = 500;
constexpr int GRID_TRIANGLES = 2 * GRID_W * GRID_H;

void put(std::vector<char>& out, const void* value, size_t n) {
  const char* bytes = static_cast<const char*>(value);
  out.insert(out.end(), bytes, bytes + n);
}

bool writeGridPLY(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const int vertices = (GRID_W + 1) * (GRID_H + 1);
  std::fprintf(f,
               "ply\nformat binary_little_endian 1.0\nelement vertex %d\nproperty float x\nproperty float y\n"
               "property float z\nelement face %d\nproperty list uchar int vertex_indices\nend_header\n",
               vertices, GRID_TRIANGLES);
  std::vector<char> body;
  for (int v = 0; v <= GRID_H; ++v)
    for (int u = 0; u <= GRID_W; ++u) {
      const float p[3] = {u * 0.01f, v * 0.01f, 0.001f * ((u + v) % 7)};
      put(body, p, sizeof p);
    }
  for (int v = 0; v < GRID_H; ++v)
    for (int u = 0; u < GRID_W; ++u) {
      const int32_t a = v * (GRID_W + 1) + u, b = a + 1, c = a + GRID_W + 2, d = a + GRID_W + 1;
      const int32_t triangles[2][3] = {{a, b, c}, {a, c, d}};
      for (const int32_t* t : triangles) {
        body.push_back(3);
        put(body, t, 12);
      }
    }
  const bool written = std::fwrite(body.data(), 1, body.size(), f) == body.size();
  return std::fclose(f) == 0 && written;
}

// The generated file, removed when the program ends.
struct TemporaryFile {
  std::string path;
  ~TemporaryFile() { std::remove(path.c_str()); }
};

// Written once per run; a failed write shows as failed reads below.
std::string writtenGrid() {
  const std::string name = "/tmp/vemo_bench_1m_faces_" + std::to_string(getpid()) + ".ply";
  if (!writeGridPLY(name)) std::fprintf(stderr, "could not write %s\n", name.c_str());
  return name;
}

const std::string& plyFile() {
  static const TemporaryFile file{writtenGrid()};
  return file.path;
}

double timeOurs(const std::string& path) {
  vemo_IndexFaceSet set;
  const double start = cpuSeconds();
  const bool ok = set.loadPLY(path);
  const double seconds = cpuSeconds() - start;
  if (!ok || set.getFaceCount() != GRID_TRIANGLES) std::fprintf(stderr, "our PLY read failed\n");
  return seconds;
}

void BM_PLYReadBinary1MFaces(benchmark::State& state) {
  readAgainstAssimp(state, plyFile(), GRID_TRIANGLES, timeOurs);
}
BENCHMARK(BM_PLYReadBinary1MFaces)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef VEMO_HAVE_ASSIMP
// The same read against assimp computing vertex normals too, nearer to what
// our face set builds (face and vertex normals, the edge list).
void BM_PLYReadBinary1MFacesAssimpNormals(benchmark::State& state) {
  readAgainstAssimp(state, plyFile(), GRID_TRIANGLES, timeOurs, aiProcess_GenSmoothNormals);
}
BENCHMARK(BM_PLYReadBinary1MFacesAssimpNormals)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
}  // namespace
