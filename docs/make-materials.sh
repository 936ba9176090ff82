#!/usr/bin/env bash
# Remakes docs/materials.png, the picture of the forty preset materials in
# docs/materials.md: runs examples/PresetMaterials.cpp under its own Xvfb.
#   docs/make-materials.sh [build dir]   (default: build, configured and built if needed)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
if [ ! -x "$build/examples/example_preset_materials" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEMO_BUILD_TESTS=OFF -DVEMO_BUILD_BENCH=OFF
  cmake --build "$build" -j "$(nproc)" --target example_preset_materials
fi
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/examples/example_preset_materials" 10 docs/materials.png
echo "wrote docs/materials.png"
