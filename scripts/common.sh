# Shared by scripts/run and scripts/test: install what is missing, configure, build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QUELVO_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  g++ cmake ninja-build pkg-config sqlite3 libsqlite3-dev
  qt6-base-dev qt6-serialport-dev qt6-webengine-dev libqt6sql6-sqlite libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libmodbus-dev socat
  xvfb xauth x11-utils fonts-dejavu-core
  clang libclang-rt-14-dev llvm
  ccache
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# The fuzz build: clang with AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer (clang, libclang-rt-14-dev; llvm gives the symbolizer of the reports),
# in a build folder of its own; only the fuzz targets are built.
FUZZ_BUILD="${QUELVO_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"

# QUELVO_WERROR=1 in the environment (set by .ci/run) makes every warning an error.
werror_option() {
  if [ "${QUELVO_WERROR:-0}" = 1 ]; then echo -DQUELVO_WERROR=ON; else echo -DQUELVO_WERROR=OFF; fi
}

have_fuzz_compiler() {
  command -v clang++ >/dev/null 2>&1
}

# ccache, where the machine has it, keeps unchanged objects between builds. It
# caches a compilation that uses a precompiled header (cmake/QuelvoPch.cmake)
# only with this sloppiness; the header files' times are not compared either, so
# a fresh checkout still hits the cache.
compiler_launcher() {
  command -v ccache >/dev/null 2>&1 &&
    echo "-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
  return 0
}

build_fuzz() {
  cmake -S "$ROOT" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DQUELVO_FUZZ=ON "$(werror_option)" $(compiler_launcher)
  cmake --build "$FUZZ_BUILD" --target quelvo_fuzzers --parallel "${QUELVO_JOBS:-$(nproc)}"
}

# QUELVO_MANUFACTURER_CODE_SHA256 in the environment, even empty, goes into the
# build's cache (README: manufacturer mode); unset, the cache keeps its value.
manufacturer_option() {
  if [ -n "${QUELVO_MANUFACTURER_CODE_SHA256+set}" ]; then
    echo "-DQUELVO_MANUFACTURER_CODE_SHA256=$QUELVO_MANUFACTURER_CODE_SHA256"
  fi
  return 0
}

configure_build() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$(werror_option)" $(compiler_launcher) \
    $(manufacturer_option)
}

# Whether the X display named by DISPLAY answers (its server lets us in), asked
# within a few seconds so that a stopped or hung server cannot keep a script
# waiting (scripts/run falls back to Xvfb when it does not).
display_answers() {
  [ -n "${DISPLAY:-}" ] && timeout 5 xdpyinfo >/dev/null 2>&1
}

build_all() {
  configure_build
  cmake --build "$BUILD" --parallel "$(nproc)"
  cmake --build "$BUILD" --target stage
}
