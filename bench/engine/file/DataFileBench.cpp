// Writing and reading the engine data file, text and binary, of the solid
// read from the generated 1,000,000-facet ASCII STL (no merging: 3,000,000
// vertices). Each iteration times every step on the process CPU clock, the
// order of the variants alternating; the reference is reading the STL itself
// into a solid in the same iteration, and each data-file time is also given
// as a ratio to it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "FileBench.h"
#include "engine/file/DataFileFormat.h"
#include "engine/solid/Solid.h"

namespace {
template <typename Step>
double timed(Step step) {
  const double start = cpuSeconds();
  if (!step()) std::fprintf(stderr, "data file benchmark step failed\n");
  return cpuSeconds() - start;
}

void BM_DataFile1MFacetSolid(benchmark::State& state) {
  const std::string stl = "/tmp/vemo_bench_datafile_1m.stl";
  const std::string files[2] = {"/tmp/vemo_bench_datafile.txt", "/tmp/vemo_bench_datafile.bin"};
  if (!writeGridSTL(stl, GRID_STL_FACETS)) state.SkipWithError("cannot write the STL file");
  double write[2] = {0, 0}, read[2] = {0, 0}, stlRead = 0;
  int n = 0;
  for (auto _ : state) {
    vemo_Solid solid;
    stlRead += timed([&] { return solid.loadSTL(stl, false, 0.0) && solid.countLoops() == GRID_STL_FACETS; });
    for (int k = 0; k < 2; ++k) {
      const int mode = (k + n) % 2 ? DATA_BINARY : DATA_TEXT;
      write[mode] += timed([&] { return solid.writeData(files[mode], mode); });
      vemo_Solid back;
      read[mode] += timed([&] { return back.readData(files[mode], true) && back.countLoops() == GRID_STL_FACETS; });
    }
    ++n;
  }
  const char* names[2] = {"text", "binary"};
  state.counters["stl_read_s"] = stlRead / n;
  for (int mode = 0; mode < 2; ++mode) {
    state.counters[std::string(names[mode]) + "_write_s"] = write[mode] / n;
    state.counters[std::string(names[mode]) + "_read_s"] = read[mode] / n;
    state.counters[std::string(names[mode]) + "_write_ratio"] = write[mode] / stlRead;
    state.counters[std::string(names[mode]) + "_read_ratio"] = read[mode] / stlRead;
  }
  for (const std::string& f : files) std::remove(f.c_str());
  std::remove(stl.c_str());
}
BENCHMARK(BM_DataFile1MFacetSolid)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
