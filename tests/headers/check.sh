#!/usr/bin/env bash
# Every header of the engine, the utility layer, the platform layers and the
# viewer compiles on its own, so a user includes just what names the class.
#   check.sh <C++ compiler> <source tree> [extra compiler flags...]
set -uo pipefail
cxx=$1
root=$2
shift 2
cd "$root"
log=$(mktemp)
failed=0
for header in $(git ls-files 'engine/*.h' 'util/*.h' 'platform/*.h' 'tracking/*.h' 'app/*.h' 2>/dev/null || find engine util platform tracking app -name '*.h'); do
  if ! echo "#include \"$header\"" | "$cxx" -std=c++17 -fsyntax-only -I. "$@" -x c++ - 2> "$log"; then
    echo "$header does not compile on its own:"
    head -5 "$log"
    failed=$((failed + 1))
  fi
done
rm -f "$log"
echo "$failed header(s) need an include they lack"
[ "$failed" -eq 0 ]
