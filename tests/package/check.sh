#!/usr/bin/env bash
# Installs the built libraries into a temporary prefix and builds a small
# program against them twice, through find_package(vemo) and through
# pkg-config; checks what it prints and that it does not load libfreenect.
# With --installed instead of a build folder it builds against what the
# libvemo-dev package installed in /usr.
#   check.sh <build dir>|--installed <C++ compiler>
set -euo pipefail
build=$1
cxx=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_logged() {  # run_logged <log> <command...>
  local log=$1
  shift
  "$@" > "$log" 2>&1 || { cat "$log"; echo "failed: $*"; exit 1; }
}

expected=$'model: 8 vertices, 6 faces\nimage: 320 x 240'
check() {  # check <how it was built> <program>
  local out
  out=$("$2")
  if [ "$out" != "$expected" ]; then
    printf '%s: the program printed\n%s\ninstead of\n%s\n' "$1" "$out" "$expected"
    exit 1
  fi
  if ldd "$2" | grep -q freenect; then
    echo "$1: the program loads libfreenect"
    ldd "$2"
    exit 1
  fi
  echo "$1: built, ran and printed the expected sizes; no libfreenect"
}

prefix=/usr
if [ "$build" != --installed ]; then
  prefix=$work/prefix
  run_logged "$work/install.log" cmake --install "$build" --prefix "$prefix"
fi
# A sanitized build's programs are checked for leaks as engine users would run them.
suppressions=$prefix/share/vemo/lsan-suppressions.txt
[ -f "$suppressions" ] || { echo "the LeakSanitizer suppressions were not installed"; exit 1; }
export LSAN_OPTIONS=suppressions=$suppressions:intercept_tls_get_addr=0

run_logged "$work/configure.log" cmake -S "$here/consumer" -B "$work/cmake" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix"
run_logged "$work/build.log" cmake --build "$work/cmake"
check find_package "$work/cmake/consumer"

# vemo.pc lies in lib/pkgconfig, or in lib/<multiarch>/pkgconfig for Debian's layout.
pc=$(find "$prefix/lib" -path '*/pkgconfig/vemo.pc' -print -quit 2> /dev/null || true)
[ -n "$pc" ] || { echo "no vemo.pc under $prefix/lib"; exit 1; }
read -r -a flags <<< "$(PKG_CONFIG_PATH="$(dirname "$pc")" pkg-config --cflags --libs vemo)"
run_logged "$work/pkg-config.log" "$cxx" -std=c++17 "$here/consumer/main.cpp" -o "$work/pkg-config-consumer" "${flags[@]}"
check pkg-config "$work/pkg-config-consumer"
