#!/usr/bin/env bash
# Manufacturer mode set up as the README says, on a fresh build folder: its line
# that gives the hash of an access code, then the scripts' own configure step,
# leave that hash in the build's cache and in the header the program is built
# with; a later configure without it keeps it.
# Usage: manufacturer_build_test.sh <source tree> <scratch folder>
set -euo pipefail
SRC="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"

line="$(grep -m1 -E '^ *export QUELVO_MANUFACTURER_CODE_SHA256=' "$SRC/README.md")" ||
  { echo "README.md has no line that exports QUELVO_MANUFACTURER_CODE_SHA256" >&2; exit 1; }
code='factory code 27'
expected=9cde1c9f33adedc936ece5a7ecad49db040fd657b510775f7fc055307585fa98  # SHA-256 of the code
eval "$line"

export QUELVO_BUILD_DIR="$WORK/build"
source "$SRC/scripts/common.sh"

check() {
  local cached header
  cached="$(sed -n 's/^QUELVO_MANUFACTURER_CODE_SHA256:STRING=//p' "$BUILD/CMakeCache.txt")"
  if [ "$cached" != "$expected" ]; then
    echo "$1: the cache holds [$cached], expected [$expected]" >&2
    exit 1
  fi
  header="$BUILD/generated/quelvo_deploy.h"
  if ! grep -q "kManufacturerCodeSha256 = \"$expected\"" "$header"; then
    echo "$1: $header does not hold the hash" >&2
    exit 1
  fi
}

configure_build >"$WORK/configure.log" 2>&1 || { cat "$WORK/configure.log"; exit 1; }
check "first configure"
unset QUELVO_MANUFACTURER_CODE_SHA256
configure_build >"$WORK/configure.log" 2>&1 || { cat "$WORK/configure.log"; exit 1; }
check "a later configure"
rm -rf "$WORK"
echo "the README's manufacturer build keeps the code's hash"
