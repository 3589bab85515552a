#!/usr/bin/env bash
# scripts/test's second pass (run_suite_as_test_user in scripts/unprivileged.sh)
# on a build of the test's own, whose one test runs long after leaving behind a
# process in a session of its own that ignores SIGTERM. Stopped by SIGTERM,
# SIGINT or SIGHUP sent to the script's pid alone, or ended by its failing test,
# the script ends non-zero within a bound, the build is its owner's again,
# nothing the run started is left, and the test user's temporary folder is gone.
# An account the suite did not make (nobody) is never lent the build. The build
# is lent to an account of the test's own, made by the suite's ensure_test_user
# (which marks it) and removed at the end: the pass ends every process of the
# suite's account, which for quelvo-test would reach a second pass of the suite
# running meanwhile. Acting as another user needs root: skipped for other users.
# Usage: test_second_pass_stop_test.sh <source tree> <quelvo_reachable_temp_dir>
set -euo pipefail
SRC="$1"
REACHABLE_TEMP_DIR="$2"
SKIP=77

fail() {
  echo "$1" >&2
  [ ! -s "${log:-}" ] || { echo "-- the script's output:" >&2; cat "$log" >&2; }
  exit 1
}

[ "$(id -u)" -eq 0 ] || { echo "skipped: the second pass acts as another user, which needs root"; exit "$SKIP"; }
status=0
made="$("$REACHABLE_TEMP_DIR" 0755)" || status=$?
[ "$status" -ne 2 ] || { echo "skipped: $made"; exit "$SKIP"; }
[ "$status" -eq 0 ] || fail "no folder the test user may reach could be made: $made"
work="$made"
trap 'rm -rf "$work"' EXIT

# The test's account, as the suite makes it (one a run of this test cut short
# left is taken again; another of that name is not the test's).
user=quelvo-test-stop
mark="quelvo test suite"
if getent passwd "$user" >/dev/null; then
  [ "$(getent passwd "$user" | cut -d: -f5)" = "$mark" ] ||
    { echo "skipped: an account $user that the suite did not make is there"; exit "$SKIP"; }
fi
QUELVO_TEST_USER="$user" bash -c 'source "$1/scripts/unprivileged.sh" && ensure_test_user' _ "$SRC"
trap 'rm -rf "$work"; userdel --force --remove "$user" >/dev/null 2>&1 || true' EXIT
[ "$(getent passwd "$user" | cut -d: -f5)" = "$mark" ] ||
  fail "the account the suite made for $user does not carry \"$mark\" as its comment"
read -r stat </proc/$$/stat
fields=(${stat##*) })
own_session="${fields[3]}"
log="$work/script.log"
script=""
sessions=()
user_tmp=""
# The user a case runs as (his number).
uid=""

# The processes (zombies aside) in session SID, one pid a line; with UID, only
# those of that user.
in_session() {
  local dir stat fields key real
  for dir in /proc/[0-9]*; do
    { read -r stat <"$dir/stat"; } 2>/dev/null || continue
    fields=(${stat##*) })
    [ "${fields[0]}" != Z ] && [ "${fields[3]}" = "$1" ] || continue
    if [ -n "${2:-}" ]; then
      real=""
      while read -r key real _; do [ "$key" = Uid: ] && break; done 2>/dev/null <"$dir/status" || true
      [ "$real" = "$2" ] || continue
    fi
    echo "${dir#/proc/}"
  done
}

# What is left of the run in session SID: the whole session where the run had
# one of its own, else (a run in this test's session) the test user's processes.
left_of_run() {
  if [ "$1" = "$own_session" ]; then in_session "$1" "$uid"; else in_session "$1"; fi
}

# What a case left (the script, the test user's processes in the run's
# sessions, his temporary folder) is ended and removed: the run's own
# processes only.
clean_case() {
  local sid pids
  if [ -n "$script" ]; then
    kill -KILL "$script" 2>/dev/null || true
    wait "$script" 2>/dev/null || true
    script=""
  fi
  for sid in "${sessions[@]}"; do
    pids="$(in_session "$sid" "$uid")"
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  done
  sessions=()
  case "$user_tmp" in
    /tmp/tmp.*) rm -rf "$user_tmp" ;;
  esac
  user_tmp=""
}
trap 'clean_case; rm -rf "$work"; userdel --force --remove "$user" >/dev/null 2>&1 || true' EXIT

# The build the pass gets: a tree (src/) and a build folder (build/) whose
# CTestTestfile.cmake runs case.sh, which records its session, TMPDIR and the
# pid of what it leaves behind, then sleeps ("sleep") or fails ("fail").
make_tree() {
  rm -rf "$work/src" "$work/build"
  mkdir -m 755 "$work/src" "$work/build"
  : >"$work/src/CMakeLists.txt"
  cat >"$work/build/case.sh" <<'CASE'
setsid bash -c 'trap "" TERM; exec sleep 300' </dev/null >/dev/null 2>&1 &
read -r stat </proc/$$/stat
read -r _ _ _ session _ <<<"${stat##*) }"
printf '%s\n' "$session" "$TMPDIR" "$!" >started.part && mv started.part started
if [ "$1" = fail ]; then exit 1; fi
exec sleep 300
CASE
  printf 'add_test(second_pass_case "/bin/bash" "%s" "%s")\n' "$work/build/case.sh" "$1" \
    >"$work/build/CTestTestfile.cmake"
  chmod -R a+rX "$work/src" "$work/build"
  owner="$(stat -c %u:%g "$work/build")"
}

# Starts the second pass, as scripts/test runs it (its EXIT trap included), in
# the background with SIGINT not ignored, as a script started from a terminal.
start_script() {
  ( trap - INT QUIT
    export QUELVO_TEST_USER="$1"
    exec bash -c 'set -euo pipefail; ROOT="$1"; BUILD="$2"; source "$3/scripts/unprivileged.sh"
      trap end_test_user_run EXIT; run_suite_as_test_user' _ "$work/src" "$work/build" "$SRC" ) >"$log" 2>&1 &
  script=$!
}

# Waits up to SECONDS for the script to end; its exit status in ended (bash's
# report of a job ended by a signal is not wanted in the output).
wait_script() {
  for _ in $(seq $(($1 * 10))); do
    kill -0 "$script" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$script" 2>/dev/null && return 1
  ended=0
  wait "$script" || ended=$?
  script=""
} 2>/dev/null

# What the run's test recorded, where it ran: the sessions of the run and of
# what it left behind, the test user's temporary folder.
read_started() {
  [ -e "$work/build/started" ] || return 1
  local session tmp left
  { read -r session; read -r tmp; read -r left; } <"$work/build/started"
  sessions=("$session" "$left")
  user_tmp="$tmp"
}

# Whatever in the build is not its owner's, as "path user:group" lines.
not_the_owners() {
  find "$work/build" \( ! -uid "${owner%:*}" -o ! -gid "${owner#*:}" \) -printf '%p %u:%g\n'
}

# The cases: how the script is ended (a signal sent to it alone, or "none": the
# run's one test fails).
for how in TERM INT HUP none; do
  what="stopped by SIG$how during the run"
  [ "$how" != none ] || what="ended by its failing test"
  make_tree "$([ "$how" = none ] && echo fail || echo sleep)"
  uid="$(id -u "$user")"
  start_script "$user"
  for _ in $(seq 300); do
    [ ! -e "$work/build/started" ] && kill -0 "$script" 2>/dev/null || break
    sleep 0.1
  done
  read_started || fail "$what: the run's test did not start"
  [ "$how" = none ] || [ "$(stat -c %U "$work/build")" = "$user" ] ||
    fail "$what: the build was not lent to $user during the run"
  [ "$how" = none ] || kill -s "$how" "$script"
  wait_script 30 || fail "$what: the script had not ended 30 s later"
  [ "$ended" -ne 0 ] || fail "$what: the script exited 0"
  owned="$(not_the_owners)"
  [ -z "$owned" ] || fail "$what: the build was not given back to $owner: $owned"
  for sid in "${sessions[@]}"; do
    left="$(left_of_run "$sid")"
    [ -z "$left" ] || fail "$what: processes of the run are left: $(echo $left)"
  done
  [ ! -e "$user_tmp" ] || fail "$what: the test user's temporary folder $user_tmp is left"
  clean_case
done

# An account that the suite did not make: the build is never lent to it (the
# run's test never runs in it).
if getent passwd nobody >/dev/null; then
  make_tree fail
  uid="$(id -u nobody)"
  start_script nobody
  wait_script 60 || fail "an account not made by the suite: the script had not ended 60 s later"
  ! read_started || fail "an account not made by the suite: the build was lent to it"
  owned="$(not_the_owners)"
  [ -z "$owned" ] || fail "an account not made by the suite: the build is not $owner's: $owned"
fi
echo "the second pass ends, gives the build back and removes the user's folder however the script ends"
