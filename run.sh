#!/usr/bin/env bash
# Installs what is missing, builds, and then starts the viewer, runs the tests
# or runs the benchmarks.
#
#   ./run.sh viewer   build and start the viewer (simulated sensor unless VEMO_SENSOR is set)
#   ./run.sh test     build with AddressSanitizer/UBSan and run the whole test suite
#   ./run.sh bench    build optimised and run the benchmarks
#   ./run.sh build    only install and build (optimised)
#   ./run.sh package  build optimised for /usr and make the Debian packages in packages/
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake pkg-config
  libfltk1.3-dev fluid libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libpng-dev libjpeg62-turbo-dev libfreetype-dev
  libx11-dev libxext-dev libxrandr-dev libfontconfig-dev
  libfreenect-dev libfreenect-bin
  libgtest-dev libgmock-dev libbenchmark-dev libeigen3-dev libopenmesh-dev
  imagemagick netpbm xvfb xauth xdotool x11-utils
  assimp-utils assimp-testmodels libassimp-dev
  xserver-xorg-core xserver-xorg-video-dummy openbox
  fontconfig fonts-ipafont-gothic fonts-dejavu-core
  lintian desktop-file-utils
)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
}

build() {  # build <dir> <cmake options...>
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j "$(nproc)"
}

with_display() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$@"
  fi
}

command=${1:-viewer}
install_missing
case "$command" in
  viewer)
    build build -DCMAKE_BUILD_TYPE=Release -DVEMO_BUILD_TESTS=OFF -DVEMO_BUILD_BENCH=OFF
    VEMO_SENSOR=${VEMO_SENSOR:-sim} exec ./build/kinectviewer
    ;;
  test)
    # The packages the test package_debian makes from this tree keep their
    # libraries in the multiarch folder, as those of ./run.sh package do.
    build build-test -DCMAKE_BUILD_TYPE=Debug -DVEMO_SANITIZE=ON -DVEMO_BUILD_BENCH=OFF \
      -DCMAKE_INSTALL_LIBDIR="lib/$(gcc -print-multiarch)"
    # Leaks fail the tests, except FLTK's at the hiding of an OpenGL window.
    # GCC 12's interceptor of __tls_get_addr now and then takes a library's
    # dynamic TLS block (Mesa's) for an old glibc header, and the leak check's
    # tracer then dies with "Tracer caught signal 11" at exit: keep it off.
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/cmake/lsan-suppressions.txt:print_suppressions=0:intercept_tls_get_addr=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    with_display ctest --test-dir build-test --output-on-failure -j "$(nproc)"
    ;;
  bench)
    build build-bench -DCMAKE_BUILD_TYPE=Release -DVEMO_BUILD_TESTS=OFF
    for b in build-bench/bench/bench_*; do
      [ -x "$b" ] && with_display "$b"
    done
    ;;
  build)
    build build -DCMAKE_BUILD_TYPE=Release
    ;;
  package)
    # Debian keeps libraries and their pkg-config files in the multiarch folder.
    build build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DCMAKE_INSTALL_LIBDIR="lib/$(gcc -print-multiarch)" \
      -DVEMO_BUILD_TESTS=OFF -DVEMO_BUILD_BENCH=OFF -DVEMO_BUILD_EXAMPLES=OFF
    cpack --config build-package/CPackConfig.cmake -B packages
    rm -rf packages/_CPack_Packages
    ls packages/*.deb
    ;;
  *)
    echo "usage: $0 [viewer|test|bench|build|package]" >&2
    exit 2
    ;;
esac
