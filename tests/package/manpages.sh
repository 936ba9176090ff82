#!/usr/bin/env bash
# Keeps the manual pages true: the options a page describes are exactly the
# options the program's --help lists, and the page's version is the one
# --version prints.
#   manpages.sh <folder of the programs> <folder of the pages>
set -euo pipefail
bin=$1
pages=$2
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
status=0

for program in kinectviewer kinecttrack; do
  page="$pages/$program.1"
  from_help=$("$bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
  from_page=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | grep -A1 '^\.TP' \
    | grep -o '^\.B[IR]* \\-\\-[a-z][a-z-]*' | sed 's/.*\\-\\-/--/' | sort -u)
  if [ "$from_help" != "$from_page" ]; then
    echo "$program: --help and the manual page list different options"
    diff <(echo "$from_help") <(echo "$from_page") || true
    status=1
  fi
  version=$("$bin/$program" --version | awk '{print $2}')
  if ! grep -q "^\.TH .*\"vemo $version\"" "$page"; then
    echo "$program: the manual page does not give version $version"
    status=1
  fi
  echo "$program: $(echo "$from_help" | wc -l) options, version $version"
done
exit $status
