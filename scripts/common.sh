# Shared by scripts/run and scripts/test: install what is missing, configure, build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QUELVO_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  g++ cmake ninja-build pkg-config sqlite3 libsqlite3-dev
  qt6-base-dev qt6-serialport-dev qt6-webengine-dev libqt6sql6-sqlite libgl-dev qt6-translations-l10n
  libgtest-dev libgmock-dev libmodbus-dev socat locales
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

# WORD as a POSIX shell reads it back as one word: as it is when it holds only
# letters, digits and _-.,:/@%+=, else in single quotes (a ' written '\'').
shell_quote() {
  local q="'\\''"
  case "$1" in
    "" | *[!abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.,:/@%+=-]*)
      printf "'%s'" "${1//\'/$q}" ;;
    *) printf '%s' "$1" ;;
  esac
}

# The advice for a user that a serial device refuses, on standard error, decided
# as the programs decide it: only where joining the device's group would let the
# user in (the group may read and write it, it is not root, everybody else may
# not, the user does not own it, whose owner's bits apply then, and the user is
# not in it yet); a user the group lists whose login does not have it yet is to
# log out and in again. Arguments: the device, the user's name and number, the
# device's mode (octal, as stat -c %a), its owner's and group's numbers, the
# group's name (empty when it has none: its number is told), the groups of this
# login and the groups the user is listed in (numbers, separated by blanks).
serial_group_advice() {
  local dev="$1" user="$2" uid="$3" mode=$((8#$4)) owner="$5" gid="$6" group="${7:-$6}"
  local login=" $8 " listed=" $9 "
  (( (mode & 8#060) == 8#060 && (mode & 8#006) != 8#006 )) || return 0
  [ "$gid" -ne 0 ] && [ "$uid" -ne "$owner" ] || return 0
  case "$login" in
    *" $gid "*) return 0 ;;
  esac
  case "$listed" in
    *" $gid "*)
      echo "Warning: user '$user' is in group $group, but this login is not yet, so quelvo cannot open" >&2
      echo "         $dev. Log out and in again." >&2
      return 0 ;;
  esac
  echo "Warning: user '$user' is not in group $group, so quelvo cannot open serial ports" >&2
  echo "         ($dev ...). Add it with: sudo usermod -aG $(shell_quote "$group") $(shell_quote "$user")  (then log in again)." >&2
}

# Serial ports (COM n: key COMn of section PUERTOS in quelvo.INI, else
# /dev/ttyUSB(n-1)): the first serial device there is of the ones given (by
# default /dev/ttyUSB0, /dev/ttyACM0, /dev/ttyS0) tells whether this user may
# open it; when not, the advice of serial_group_advice. Warns, never stops.
warn_serial_access() {
  [ "$(id -u)" -eq 0 ] && return 0
  local devices=("$@") dev user gid group
  [ $# -gt 0 ] || devices=(/dev/ttyUSB0 /dev/ttyACM0 /dev/ttyS0)
  user="$(id -un 2>/dev/null || echo "$USER")"
  for dev in "${devices[@]}"; do
    [ -c "$dev" ] || continue
    [ -r "$dev" ] && [ -w "$dev" ] && return 0
    gid="$(stat -L -c %g "$dev" 2>/dev/null)" || return 0
    group="$(getent group "$gid" 2>/dev/null | cut -d: -f1)" || group=""
    serial_group_advice "$dev" "$user" "$(id -u)" "$(stat -L -c %a "$dev")" "$(stat -L -c %u "$dev")" "$gid" \
      "$group" "$(id -G 2>/dev/null)" "$(id -G "$user" 2>/dev/null || true)"
    return 0
  done
}

build_all() {
  configure_build
  cmake --build "$BUILD" --parallel "$(nproc)"
  cmake --build "$BUILD" --target stage
}
