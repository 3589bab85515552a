# Shared by scripts/test: the suite once more as an ordinary user, when the
# suite ran as root. Root passes where a user is refused (a device in exclusive
# mode, a file's permission bits, an immutable file), so a run as root alone
# cannot show that the tests, and what they test, hold for the users who run
# the programs.

# The user the second pass runs as: QUELVO_TEST_USER, else quelvo-test, made
# (with a home of its own, as a login has) where the system has none yet. The
# account the suite makes carries TEST_USER_MARK as its comment: while the build
# is lent, its user could change the programs root runs next, so the build is
# lent only to such an account.
TEST_USER="${QUELVO_TEST_USER:-quelvo-test}"
TEST_USER_MARK="quelvo test suite"

# What the second pass has under way, for end_test_user_run: the session its
# run as the test user started (the pid of its leader), the build's owner while
# the build is lent, the copy of the sources in his home, his temporary folder.
TEST_USER_RUN=""
LENT_BUILD_OWNER=""
USER_COPY=""
USER_TMPDIR=""

ensure_test_user() {
  if ! id -u "$TEST_USER" >/dev/null 2>&1; then
    useradd --create-home --user-group --shell /bin/bash --comment "$TEST_USER_MARK" "$TEST_USER"
  fi
  # The suite's account is also in group users (where there is one), a group
  # others may be in: a folder of his own group, which has no other member,
  # counts as his own, so the tests of a folder that a group shares need another.
  if test_user_is_the_suites && getent group users >/dev/null && ! id -nG "$TEST_USER" | grep -qw users; then
    usermod -aG users "$TEST_USER"
  fi
  return 0
}

# Whether the test user's account is one the suite made (it carries the mark).
test_user_is_the_suites() {
  [ "$(getent passwd "$TEST_USER" | cut -d: -f5)" = "$TEST_USER_MARK" ]
}

# Sets TEST_USER_COMMAND to the command that runs COMMAND... as the test user
# with only the environment a login of his would have, plus what the suite needs
# (offscreen windows, the web engine without its sandbox, his own temporary
# folder).
test_user_command() {
  local home
  home="$(getent passwd "$TEST_USER" | cut -d: -f6)"
  TEST_USER_COMMAND=(runuser -u "$TEST_USER" -- env -i PATH="/usr/local/bin:/usr/bin:/bin" HOME="$home"
    USER="$TEST_USER" LOGNAME="$TEST_USER" LANG="${LANG:-C.UTF-8}" TMPDIR="${USER_TMPDIR:-/tmp}"
    QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 QUELVO_WERROR="${QUELVO_WERROR:-0}" "$@")
}

# Runs COMMAND... as the test user.
as_test_user() {
  test_user_command "$@"
  "${TEST_USER_COMMAND[@]}"
}

# Runs COMMAND... as the test user in a session of its own (TEST_USER_RUN), in
# the background, and waits for it: a signal that stops the script is trapped
# at once, where a command in the foreground would hold it until its end. The
# status is the command's. Commands in the background ignore SIGINT and SIGQUIT;
# the run gets them back, as the tests expect.
run_in_test_user_session() {
  test_user_command "$@"
  ( trap - INT QUIT; exec setsid "${TEST_USER_COMMAND[@]}" ) &
  TEST_USER_RUN=$!
  wait "$TEST_USER_RUN"
}

# The processes (zombies aside) in session SID and, where UID is given, those
# of that user, one pid a line. Read from /proc, where a system without procps
# has them too.
run_processes() {
  local sid="$1" uid="${2:-}" dir stat fields key real effective
  for dir in /proc/[0-9]*; do
    { read -r stat <"$dir/stat"; } 2>/dev/null || continue
    # After the name in parentheses: state, parent, process group, session.
    fields=(${stat##*) })
    [ "${fields[0]}" != Z ] || continue
    if [ "${fields[3]}" = "$sid" ]; then
      echo "${dir#/proc/}"
    elif [ -n "$uid" ]; then
      while read -r key real effective _; do
        [ "$key" = Uid: ] || continue
        [ "$real" != "$uid" ] && [ "$effective" != "$uid" ] || echo "${dir#/proc/}"
        break
      done 2>/dev/null <"$dir/status" || true
    fi
  done
}

# Ends the processes of run_processes SID [UID]: SIGTERM, a second or two to
# end, then SIGKILL until none is left (a process may start others meanwhile).
# The session's leader (runuser, as root) is let end with its command first.
end_run_processes() {
  local pids until
  pids="$(run_processes "$@")"
  [ -n "$pids" ] || return 0
  kill -TERM $(printf '%s\n' $pids | grep -vx -- "$1") 2>/dev/null || true
  until=$((SECONDS + 2))
  while [ -n "$pids" ] && [ "$SECONDS" -lt "$until" ]; do
    sleep 0.1
    pids="$(run_processes "$@")"
  done
  until=$((SECONDS + 10))
  while [ -n "$pids" ] && [ "$SECONDS" -lt "$until" ]; do
    kill -KILL $pids 2>/dev/null || true
    sleep 0.1
    pids="$(run_processes "$@")"
  done
  [ -z "$pids" ] || echo "Warning: processes of the run as $TEST_USER are left:" $pids >&2
}

# Ends what the second pass has under way, however the script ends (at the end
# of the pass, by a signal, and from the EXIT trap of scripts/test): the run as
# the test user ends (for the suite's own account every process of the user,
# also those that left the run's session; for another account only the run's
# session), the build goes back to its owner, and the copy of the sources and
# the user's temporary folder are removed.
end_test_user_run() {
  if [ -n "$TEST_USER_RUN$LENT_BUILD_OWNER$USER_COPY$USER_TMPDIR" ]; then
    local uid=""
    if test_user_is_the_suites; then uid="$(id -u "$TEST_USER")"; fi
    end_run_processes "${TEST_USER_RUN:-none}" "$uid"
  fi
  if [ -n "$TEST_USER_RUN" ]; then
    wait "$TEST_USER_RUN" 2>/dev/null || true
    TEST_USER_RUN=""
  fi
  if [ -n "$LENT_BUILD_OWNER" ]; then
    chown -R "$LENT_BUILD_OWNER" "$BUILD" || echo "Warning: $BUILD could not be given back to $LENT_BUILD_OWNER" >&2
    LENT_BUILD_OWNER=""
  fi
  if [ -n "$USER_COPY" ]; then
    rm -rf "$USER_COPY" || true
    USER_COPY=""
  fi
  if [ -n "$USER_TMPDIR" ]; then
    rm -rf "$USER_TMPDIR" || true
    USER_TMPDIR=""
  fi
  return 0
}

# A signal stopped the script during the second pass: what it has under way
# ends, then the script ends by that signal (its EXIT trap runs, as at any end).
stop_second_pass() {
  trap '' TERM INT HUP
  end_test_user_run
  trap - "$1"
  kill -s "$1" "$BASHPID"
}

# Whether the test user can reach the sources and the build (every folder on
# the way open to others): the tests read both by their paths.
user_reaches_tree() {
  as_test_user test -r "$ROOT/CMakeLists.txt" -a -x "$BUILD" -a -r "$BUILD/CTestTestfile.cmake"
}

# The whole suite as the test user. Where the account is the suite's own and
# its user can reach the tree, the build is lent to him for the run; elsewhere
# (another account, a clone in root's home) he gets a copy of the sources in
# his home and builds it himself, as a user would in his own clone. Whatever
# ends the pass (its end, a failure, SIGTERM, SIGINT, SIGHUP), his run ends, the
# build goes back to its owner and his folders are removed (end_test_user_run).
run_suite_as_test_user() {
  local status=0 traps
  traps="$(trap -p TERM INT HUP)"
  trap 'stop_second_pass TERM' TERM
  trap 'stop_second_pass INT' INT
  trap 'stop_second_pass HUP' HUP
  ensure_test_user
  USER_TMPDIR="$(runuser -u "$TEST_USER" -- mktemp -d -p /tmp)"
  echo "== The suite again as the unprivileged user $TEST_USER"
  if test_user_is_the_suites && user_reaches_tree; then
    LENT_BUILD_OWNER="$(stat -c %u:%g "$BUILD")"
    chown -R "$TEST_USER:" "$BUILD"
    run_in_test_user_session bash -c 'cd "$1" && exec ctest --output-on-failure --parallel "$2"' _ "$BUILD" \
      "$(nproc)" || status=$?
  else
    USER_COPY="$(runuser -u "$TEST_USER" -- mktemp -d "$(getent passwd "$TEST_USER" | cut -d: -f6)/quelvo.XXXXXX")"
    tar -C "$ROOT" --exclude=./build --exclude=./build-fuzz -cf - . | as_test_user tar -C "$USER_COPY" -xf -
    run_in_test_user_session bash -c 'source "$1/scripts/common.sh"; build_all && cd "$BUILD" &&
      exec ctest --output-on-failure --parallel "$(nproc)"' _ "$USER_COPY" || status=$?
  fi
  end_test_user_run
  trap - TERM INT HUP
  eval "$traps"
  return "$status"
}
