# Shared by scripts/test: the suite once more as an ordinary user, when the
# suite ran as root. Root passes where a user is refused (a device in exclusive
# mode, a file's permission bits, an immutable file), so a run as root alone
# cannot show that the tests, and what they test, hold for the users who run
# the programs.

# The user the second pass runs as: QUELVO_TEST_USER, else quelvo-test, made
# (with a home of its own, as a login has) where the system has none yet.
TEST_USER="${QUELVO_TEST_USER:-quelvo-test}"

ensure_test_user() {
  id -u "$TEST_USER" >/dev/null 2>&1 && return 0
  useradd --create-home --user-group --shell /bin/bash "$TEST_USER"
}

# Runs COMMAND... as the test user with only the environment a login of his
# would have, plus what the suite needs (offscreen windows, the web engine
# without its sandbox, his own temporary folder).
as_test_user() {
  local home
  home="$(getent passwd "$TEST_USER" | cut -d: -f6)"
  runuser -u "$TEST_USER" -- env -i PATH="/usr/local/bin:/usr/bin:/bin" HOME="$home" \
    USER="$TEST_USER" LOGNAME="$TEST_USER" LANG="${LANG:-C.UTF-8}" TMPDIR="${USER_TMPDIR:-/tmp}" \
    QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QUELVO_WERROR="${QUELVO_WERROR:-0}" "$@"
}

# Whether the test user can reach the sources and the build (every folder on
# the way open to others): the tests read both by their paths.
user_reaches_tree() {
  as_test_user test -r "$ROOT/CMakeLists.txt" -a -x "$BUILD" -a -r "$BUILD/CTestTestfile.cmake"
}

# The whole suite as the test user. Where he can reach the tree, the build is
# lent to him for the run (its owner is given back afterwards, also when the
# run fails); elsewhere (a clone in root's home) he gets a copy of the sources
# in his home and builds it himself, as a user would in his own clone.
run_suite_as_test_user() {
  ensure_test_user
  USER_TMPDIR="$(runuser -u "$TEST_USER" -- mktemp -d -p /tmp)"
  local status=0
  echo "== The suite again as the unprivileged user $TEST_USER"
  if user_reaches_tree; then
    local owner
    owner="$(stat -c %u:%g "$BUILD")"
    chown -R "$TEST_USER:" "$BUILD"
    as_test_user bash -c 'cd "$1" && exec ctest --output-on-failure --parallel "$2"' _ "$BUILD" "$(nproc)" ||
      status=$?
    chown -R "$owner" "$BUILD"
  else
    local copy
    copy="$(runuser -u "$TEST_USER" -- mktemp -d "$(getent passwd "$TEST_USER" | cut -d: -f6)/quelvo.XXXXXX")"
    tar -C "$ROOT" --exclude=./build --exclude=./build-fuzz -cf - . | as_test_user tar -C "$copy" -xf -
    as_test_user bash -c 'source "$1/scripts/common.sh"; build_all && cd "$BUILD" &&
      exec ctest --output-on-failure --parallel "$(nproc)"' _ "$copy" || status=$?
    rm -rf "$copy"
  fi
  rm -rf "$USER_TMPDIR"
  return "$status"
}
