#!/usr/bin/env bash
# Builds the Debian packages from this build tree, installs them with
# apt-get, checks the installed programs, menu entry and development files,
# runs lintian, then removes the packages and checks that nothing of them is
# left. Needs root and dpkg; exits 77 (skipped) without them. The packages are
# removed at the end, also when a check fails.
#   debian.sh <build dir> <C++ compiler>
set -euo pipefail
build=$(cd "$1" && pwd)
cxx=$2
here=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" -eq 0 ] || skip "installing packages needs root"
for tool in dpkg apt-get cpack lintian desktop-file-validate; do
  command -v "$tool" > /dev/null || skip "no $tool"
done
for package in kinectviewer libvemo-dev; do
  if dpkg-query -W -f='${Status}' "$package" 2> /dev/null | grep -q installed; then
    skip "$package is installed already; this test does not replace it"
  fi
done

work=$(mktemp -d)
cleanup() {
  DEBIAN_FRONTEND=noninteractive apt-get purge -y kinectviewer libvemo-dev > "$work/purge.log" 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }
run_logged() {  # run_logged <log> <command...>
  local log=$1
  shift
  "$@" > "$log" 2>&1 || { cat "$log"; fail "$*"; }
}

run_logged "$work/cpack.log" cpack --config "$build/CPackConfig.cmake" -B "$work/debs" \
  -D CPACK_PACKAGING_INSTALL_PREFIX=/usr
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
viewer_deb=$(ls "$work"/debs/kinectviewer_"$version"_*.deb)
dev_deb=$(ls "$work"/debs/libvemo-dev_"$version"_*.deb)
echo "built $(basename "$viewer_deb") and $(basename "$dev_deb")"

# Everything the packages hold, to look for after their removal.
dpkg-deb --fsys-tarfile "$viewer_deb" | tar -t > "$work/files"
dpkg-deb --fsys-tarfile "$dev_deb" | tar -t >> "$work/files"
while read -r entry; do
  [ -e "${entry#.}" ] && echo "$entry"
done < "$work/files" > "$work/there-before"

lintian --tag-display-limit 0 "$viewer_deb" "$dev_deb" > "$work/lintian.log" 2>&1 || true
echo "lintian:"
cat "$work/lintian.log"
if grep -q '^E:' "$work/lintian.log"; then fail "lintian reports errors"; fi

run_logged "$work/install.log" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  "$viewer_deb" "$dev_deb"

[ "$(kinectviewer --version)" = "kinectviewer $version" ] || fail "kinectviewer --version printed $(kinectviewer --version)"
[ "$(kinecttrack --version)" = "kinecttrack $version" ] || fail "kinecttrack --version printed $(kinecttrack --version)"
kinectviewer --help > /dev/null || fail "kinectviewer --help"
man -w kinectviewer > /dev/null || fail "man kinectviewer finds no page"
echo "kinectviewer and kinecttrack $version installed; --help and the manual pages are there"

run_logged "$work/desktop.log" desktop-file-validate /usr/share/applications/kinectviewer.desktop
echo "desktop-file-validate accepts the menu entry"

# Started from another folder, the installed viewer reads its pictures from
# /usr/share/kinectviewer; a copy of it with no data folder must say it
# shows blank ones, which shows that the check can fail.
show_viewer() {  # show_viewer <program> <log>
  (cd "$work" && VEMO_SENSOR=sim timeout -s INT 6 "$1" > "$2" 2>&1 || true)
}
[ -n "${DISPLAY:-}" ] || fail "no X display"
show_viewer kinectviewer "$work/viewer.log"
if grep -q placeholder "$work/viewer.log"; then cat "$work/viewer.log"; fail "the installed viewer misses its pictures"; fi
mkdir "$work/alone"
cp /usr/bin/kinectviewer "$work/alone/"
show_viewer "$work/alone/kinectviewer" "$work/alone.log"
grep -q "placeholder" "$work/alone.log" || fail "a viewer without its pictures did not say so"
echo "the installed viewer shows its pictures from /usr/share/kinectviewer"

bash "$here/check.sh" --installed "$cxx"

run_logged "$work/remove.log" env DEBIAN_FRONTEND=noninteractive apt-get purge -y kinectviewer libvemo-dev
left=0
while read -r entry; do
  path=${entry#.}
  grep -qxF "$entry" "$work/there-before" && continue
  case "$path" in */) [ -d "$path" ] && [ -z "$(ls -A "$path")" ] && { echo "left: $path"; left=1; } ;;
    *) [ -e "$path" ] && { echo "left: $path"; left=1; } ;;
  esac
done < "$work/files"
[ "$left" -eq 0 ] || fail "files of the packages are left after their removal"
echo "removed; nothing of the packages is left under /usr"
