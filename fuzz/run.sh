#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time or number of inputs.
#   fuzz/run.sh [seconds per target, default 180 | -runs=N] [target ...]
# With -runs=N each target runs until it has executed N inputs.
# Without targets every one runs: Bmp Png Jpeg JISDecoder EUCDecoder SJISDecoder UnicodeDecoder Converter
# STLReader SMFReader DXFReader VRMLReader HRCReader RDSReader SRFReader OBJReader MQOReader DataFileText
# DataFileBinary BVHReader D3DXReader PLYReader.
# New inputs go to build-fuzz/corpus/<target>/, failing ones to
# build-fuzz/artifacts/; keep a fixed one in fuzz/crashes/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
limit=(-max_total_time="${1:-180}")
case "${1:-}" in -runs=*) limit=("$1") ;; esac
targets=("${@:2}")
[ ${#targets[@]} -eq 0 ] && targets=(Bmp Png Jpeg JISDecoder EUCDecoder SJISDecoder UnicodeDecoder Converter
  STLReader SMFReader DXFReader VRMLReader HRCReader RDSReader SRFReader OBJReader MQOReader DataFileText
  DataFileBinary BVHReader D3DXReader PLYReader)

if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: fuzz targets not built" >&2
  exit 0
fi
CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j2 --target $(printf 'fuzz_%s ' "${targets[@]}")

# Seeds are kept in fuzz/seeds/<target>/ and every input that once made a
# target fail in fuzz/crashes/<target>/ (the tests replay both); Debian's
# assimp test models add a few more when installed.
extra=build-fuzz/seeds
mkdir -p build-fuzz/artifacts "$extra"/STLReader "$extra"/DXFReader "$extra"/D3DXReader "$extra"/PLYReader "$extra"/OBJReader
models=/usr/share/assimp/models
if [ -d $models ]; then
  cp $models/STL/triangle_with_two_solids.stl "$extra"/STLReader/ 2>/dev/null || true
  cp $models/DXF/lineTest.dxf "$extra"/DXFReader/ 2>/dev/null || true
  cp $models/X/test_cube_text.x "$extra"/D3DXReader/ 2>/dev/null || true
  cp $models/PLY/cube_binary.ply $models/PLY/float-color.ply $models/PLY/points.ply "$extra"/PLYReader/ 2>/dev/null || true
  cp $models/OBJ/spider.obj $models/OBJ/concave_polygon.obj "$extra"/OBJReader/ 2>/dev/null || true
fi

# The targets skip inputs that claim huge pictures; AddressSanitizer still
# refuses single allocations over 4 GiB (the reader reports IMAGE_MEMORY_ERROR).
export ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=4096:detect_leaks=1
status=0
for format in "${targets[@]}"; do
  mkdir -p build-fuzz/corpus/$format
  log=build-fuzz/$format.log
  echo "== $format: ${limit[*]}"
  start=$(date +%s)
  folders=(build-fuzz/corpus/$format fuzz/seeds/$format)
  for more in fuzz/crashes/$format "$extra"/$format; do [ -d "$more" ] && folders+=("$more"); done
  if ! ./build-fuzz/fuzz_$format "${folders[@]}" \
      "${limit[@]}" -malloc_limit_mb=8192 -max_len=8192 \
      -artifact_prefix=build-fuzz/artifacts/$format- -print_final_stats=1 >"$log" 2>&1; then
    status=1
    grep -E 'ERROR|SUMMARY|artifact' "$log" || tail -20 "$log"
  fi
  echo "seconds: $(($(date +%s) - start))"
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
done
exit $status
