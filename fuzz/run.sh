#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time or number of inputs.
#   fuzz/run.sh [seconds per target, default 180 | -runs=N] [target ...]
# With -runs=N each target runs until it has executed N inputs.
# Without targets every one runs: Bmp Png Jpeg JISDecoder EUCDecoder SJISDecoder UnicodeDecoder Converter
# STLReader SMFReader DXFReader VRMLReader HRCReader RDSReader SRFReader MQOReader DataFileText DataFileBinary
# BVHReader D3DXReader.
# Seeds come from ImageMagick when it is installed; crashes land in
# build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
limit=(-max_total_time="${1:-180}")
case "${1:-}" in -runs=*) limit=("$1") ;; esac
targets=("${@:2}")
[ ${#targets[@]} -eq 0 ] && targets=(Bmp Png Jpeg JISDecoder EUCDecoder SJISDecoder UnicodeDecoder Converter
  STLReader SMFReader DXFReader VRMLReader HRCReader RDSReader SRFReader MQOReader DataFileText DataFileBinary
  BVHReader D3DXReader)

if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: fuzz targets not built" >&2
  exit 0
fi
CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j2 --target make_DataFileSeeds $(printf 'fuzz_%s ' "${targets[@]}")

seeds=build-fuzz/seeds
mkdir -p "$seeds"/Bmp "$seeds"/Png "$seeds"/Jpeg build-fuzz/artifacts
for decoder in JIS EUC SJIS Unicode; do mkdir -p "$seeds"/${decoder}Decoder; done
printf '\x1b$B\x30\x21\x24\x22\x1b(B A\x1b(J\\\x1b$(D\x22\x37\x1b.A\x1bNi\x0e\x0f\x8e\xe9\n' >"$seeds"/JISDecoder/mixed
printf '\xb0\xa1\xa4\xa2\x8e\xb1\x8f\xa2\xb7\xad\xa1\xf9\xa1A\n' >"$seeds"/EUCDecoder/mixed
printf '\x88\x9f\x82\xa0\xb1\x87\x40\xed\x40\xfa\x40\xfdA\r\n' >"$seeds"/SJISDecoder/mixed
printf '\x00A\xc3\xa9\xe3\x81\x82\xf0\x9f\x98\x80' >"$seeds"/UnicodeDecoder/utf8
printf '\x01\xff\xfeB0=\xd8\x00\xde' >"$seeds"/UnicodeDecoder/utf16
mkdir -p "$seeds"/Converter
printf '\x03\x82\xa0\x88\x9f\xe3\x81\x82\xc3\xa9\xf0\x9f\x98\x80\xb1A\n' >"$seeds"/Converter/mixed
for reader in STL SMF DXF VRML HRC RDS SRF; do mkdir -p "$seeds"/${reader}Reader; done
printf 'solid s\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\nendsolid s\n' >"$seeds"/STLReader/tri.stl
printf '#$vertices 3\n#$faces 1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n' >"$seeds"/SMFReader/tri.smf
printf '0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n12\n0\n22\n1\n32\n0\n13\n0\n23\n1\n33\n1\n0\nENDSEC\n0\nEOF\n' >"$seeds"/DXFReader/face.dxf
printf '#VRML V2.0 utf8\nShape { appearance Appearance { material Material { diffuseColor 1 0 0 shininess 0.5 } }\n geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0,\n 0 1 0 ] }\n coordIndex [ 0, 1, 2, -1 ] } }\n' >"$seeds"/VRMLReader/tri.wrl
printf 'HRCH: Softimage 4D Creative Environment\n vertices 3\n {\n  position 0 0 0\n  position 1 0 0\n  position 0 1 0\n }\n polygons 1\n {\n  nodes 3\n  {\n   vertex 0\n   vertex 1\n   vertex 2\n  }\n }\n' >"$seeds"/HRCReader/tri.hrc
printf '3DC\nvmda\nVrts {\n VerS {\n  Posn 0 0 0\n }\n VerS {\n  Posn 1 0 0\n }\n VerS {\n  Posn 0 1 0\n }\n}\nPgns {\n Pgon 0,1,2\n}\n' >"$seeds"/RDSReader/tri.rds
printf 'SURF\nV 0 0 0\nV 1 0 0\nV 0 1 0\nF\nV 0\nV 1\nV 2\nE\n' >"$seeds"/SRFReader/tri.srf
mkdir -p "$seeds"/MQOReader
printf 'Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial 2 {\n\t"a" col(1 0 0 1) dif(0.8) amb(0.6) emi(0) spc(0.2) power(5)\n\t"b" col(0 1 0 1)\n}\nObject "obj1" {\n\tvertex 5 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t1 1 0\n\t\t0 1 0\n\t\t0 0 1\n\t}\n\tface 3 {\n\t\t4 V(0 1 2 3) M(0) UV(0 0 1 0 1 1 0 1)\n\t\t3 V(0 1 4) M(1) UV(0 0 0.5 0 0.5 1)\n\t\t3 V(1 2 4) M(1)\n\t}\n}\nEof\n\x06' >"$seeds"/MQOReader/fold.mqo
mkdir -p "$seeds"/BVHReader "$seeds"/D3DXReader
printf 'HIERARCHY\nROOT Hips\n{\n OFFSET 1 2 3\n CHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation\n JOINT Arm\n {\n  OFFSET 0 5 0\n  CHANNELS 2 Zrotation Xrotation\n  End Site\n  {\n   OFFSET 0 1 0\n  }\n }\n}\nMOTION\nFrames: 2\nFrame Time: 0.5\n0 0 0 0 0 0 0 0\n10 20 30 0 0 0 90 90\n' >"$seeds"/BVHReader/arm.bvh
printf 'xof 0303txt 0032\nFrame Root {\n FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,2,0,0,1;;\n }\n Mesh body {\n  4;\n  1;1;1;,\n  0;0;0;,\n  1;0;0;,\n  0;1;0;;\n  2;\n  3;1,2,3;,\n  4;0,1,2,3;;\n  MeshTextureCoords {\n   4;\n   0;0;,\n   1;0;,\n   0;1;,\n   1;1;;\n  }\n  MeshMaterialList {\n   2;\n   2;\n   0,\n   1;;\n   { Red }\n  }\n  SkinWeights {\n   "Root";\n   2;\n   0,1;\n   0.5,1;\n   1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n  }\n }\n}\nAnimationSet walk {\n Animation {\n  { Root }\n  AnimationKey {\n   0;\n   2;\n   0;4;1,0,0,0;;,\n   5;4;0.7,0,0,0.7;;;\n  }\n  AnimationKey {\n   1;\n   1;\n   0;3;1,1,1;;;\n  }\n  AnimationKey {\n   2;\n   2;\n   0;3;0,0,0;;,\n   5;3;4,0,0;;;\n  }\n }\n}\n' >"$seeds"/D3DXReader/skin.x
models=/usr/share/assimp/models
if [ -d $models ]; then
  cp $models/STL/triangle_with_two_solids.stl "$seeds"/STLReader/ 2>/dev/null || true
  cp $models/DXF/lineTest.dxf "$seeds"/DXFReader/ 2>/dev/null || true
  cp $models/X/test_cube_text.x "$seeds"/D3DXReader/ 2>/dev/null || true
fi
mkdir -p "$seeds"/DataFileText "$seeds"/DataFileBinary
./build-fuzz/make_DataFileSeeds "$seeds"
magick=/usr/bin/convert
if [ -x "$magick" ] && [ -z "$(ls -A "$seeds"/Bmp)" ]; then
  small="rose: -resize 12x9!"
  $magick $small BMP3:"$seeds"/Bmp/24.bmp
  $magick $small -colors 200 -type Palette -compress None BMP3:"$seeds"/Bmp/8.bmp
  $magick $small -colors 16 -type Palette -compress None BMP3:"$seeds"/Bmp/4.bmp
  $magick $small -monochrome BMP3:"$seeds"/Bmp/1.bmp
  $magick $small -alpha set -channel A -evaluate set 50% BMP:"$seeds"/Bmp/32.bmp
  $magick $small -define png:color-type=2 PNG:"$seeds"/Png/rgb.png
  $magick $small -alpha set -channel A -evaluate set 50% -define png:color-type=6 PNG:"$seeds"/Png/rgba.png
  $magick $small -colorspace gray -define png:color-type=0 -define png:bit-depth=8 PNG:"$seeds"/Png/grey.png
  $magick $small -monochrome -define png:color-type=0 -define png:bit-depth=1 PNG:"$seeds"/Png/grey1.png
  $magick $small -define png:color-type=3 -define png:bit-depth=8 PNG:"$seeds"/Png/palette.png
  $magick $small -interlace PNG PNG:"$seeds"/Png/interlaced.png
  $magick $small -quality 80 JPEG:"$seeds"/Jpeg/base.jpg
  $magick $small -interlace JPEG JPEG:"$seeds"/Jpeg/progressive.jpg
  $magick $small -colorspace gray JPEG:"$seeds"/Jpeg/grey.jpg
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
  if ! ./build-fuzz/fuzz_$format build-fuzz/corpus/$format "$seeds"/$format \
      "${limit[@]}" -malloc_limit_mb=8192 -max_len=8192 \
      -artifact_prefix=build-fuzz/artifacts/$format- -print_final_stats=1 >"$log" 2>&1; then
    status=1
    grep -E 'ERROR|SUMMARY|artifact' "$log" || tail -20 "$log"
  fi
  echo "seconds: $(($(date +%s) - start))"
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
done
exit $status
