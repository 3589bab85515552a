#!/usr/bin/env bash
# scripts/run's advice to a user that a serial device refuses (serial_group_advice
# and warn_serial_access in scripts/common.sh): a table of the facts the advice
# is decided on, the group and user names in the command quoted so that a shell
# runs it as usermod with them as they are, and, as user nobody (the test runs as
# root), the facts gathered from a device node of the test's own: a group without
# a name told by its number, no advice to the device's owner.
# Usage: run_serial_advice_test.sh <source tree> <quelvo_reachable_temp_dir>
set -euo pipefail
SRC="$1"
REACHABLE_TEMP_DIR="$2"
source "$SRC/scripts/common.sh"

fail() {
  echo "$1" >&2
  exit 1
}

tmp="$(mktemp -d)"
shared=""
trap 'rm -rf "$tmp" ${shared:+"$shared"}' EXIT

# serial_group_advice's words for: mode owner gid group login-groups listed-groups
# (the user "ann", number 1000, device /dev/ttyUSB0).
advice() {
  serial_group_advice /dev/ttyUSB0 "${7:-ann}" 1000 "$1" "$2" "$3" "$4" "$5" "$6" 2>&1
}

expect() {  # what, expected text ("" for none), then advice()'s arguments
  local what="$1" want="$2" got
  shift 2
  got="$(advice "$@")"
  [ "$got" = "$want" ] || fail "$what: got [$got], expected [$want]"
}

join_text() {  # group as told, the command's group and user
  printf '%s\n%s' "Warning: user '${4:-ann}' is not in group $1, so quelvo cannot open serial ports" \
    "         (/dev/ttyUSB0 ...). Add it with: sudo usermod -aG $2 $3  (then log in again)."
}

expect "660 device, user not in the group" "$(join_text dialout dialout ann)" 660 0 20 dialout "1000" "1000"
expect "660 device, user listed but not in this login" \
  "$(printf '%s\n%s' "Warning: user 'ann' is in group dialout, but this login is not yet, so quelvo cannot open" \
    "         /dev/ttyUSB0. Log out and in again.")" 660 0 20 dialout "1000" "1000 20"
expect "660 device, user in the group already" "" 660 0 20 dialout "1000 20" "1000 20"
expect "640 device: the group may only read" "" 640 0 20 dialout "1000" "1000"
expect "666 device still refused" "" 666 0 20 dialout "1000" "1000"
expect "660 device of group root" "" 660 0 0 root "1000" "1000"
expect "600 device" "" 600 0 20 dialout "1000" "1000"
expect "060 device the user owns" "" 060 1000 20 dialout "1000" "1000"
expect "660 device another user owns" "$(join_text dialout dialout ann)" 660 1001 20 dialout "1000" "1000"
expect "a group without a name: its number" "$(join_text 4321 4321 ann)" 660 0 4321 "" "1000" "1000"
expect "a group with a blank" "$(join_text "serial users" "'serial users'" ann)" 660 0 20 "serial users" "1000" "1000"
expect "a group and user with a quote" "$(join_text "it's" "'it'\\''s'" "'o'\\''neil'" "o'neil")" \
  660 0 20 "it's" "1000" "1000" "o'neil"

# The command as pasted into a shell: usermod with the names as they are, and
# nothing else run.
for group in 'serial users' 'x;touch INJECTED' '$(touch INJECTED)' "it's" '`touch INJECTED`' 'a"b' 'grupo-ñ'; do
  text="$(advice 660 0 20 "$group" "1000" "1000" "o'neil")"
  command="${text##*Add it with: sudo usermod }"
  command="${command%  (then log in again).}"
  words="$(cd "$tmp" && sh -c "printf '[%s]' $command")"
  [ "$words" = "[-aG][$group][o'neil]" ] || fail "group [$group]: the command [$command] gives $words"
  [ ! -e "$tmp/INJECTED" ] || fail "group [$group]: the command [$command] ran another"
done

# The facts as scripts/run gathers them, seen by user nobody (who may read this
# copy of the script), from a device node of the test's own.
[ "$(id -u)" -eq 0 ] || { echo "scripts/run's advice is decided as the programs decide it (facts not gathered: not root)"; exit 0; }
# A folder of the test's own that user nobody may reach (TMPDIR may be closed to
# others): its path, or why there is none.
status=0
made="$("$REACHABLE_TEMP_DIR" 0755)" || status=$?
[ "$status" -ne 2 ] || { echo "scripts/run's advice is decided as the programs decide it (facts not gathered: $made)"; exit 0; }
[ "$status" -eq 0 ] || fail "no folder for user nobody could be made: $made"
shared="$made"
mkdir "$shared/scripts"
cp "$SRC/scripts/common.sh" "$shared/scripts/"
chmod -R a+rX "$shared"
mknod "$shared/ttyQ" c 1 3 || fail "no device node can be made in $shared"
gathered() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    bash -c 'source "$1/scripts/common.sh"; warn_serial_access "$2"' _ "$shared" "$shared/ttyQ" 2>&1
}
nameless=4321
while getent group "$nameless" >/dev/null; do nameless=$((nameless + 1)); done
chown root:"$nameless" "$shared/ttyQ"
chmod 660 "$shared/ttyQ"
got="$(gathered)"
case "$got" in
  *"is not in group $nameless, "*"sudo usermod -aG $nameless nobody  (then"*) ;;
  *) fail "a group without a name: got [$got]" ;;
esac
chown nobody:"$nameless" "$shared/ttyQ"
chmod 060 "$shared/ttyQ"
got="$(gathered)"
[ -z "$got" ] || fail "the device's owner was advised: [$got]"
if getent group dialout >/dev/null; then
  chown root:dialout "$shared/ttyQ"
  chmod 660 "$shared/ttyQ"
  got="$(gathered)"
  case "$got" in
    *"sudo usermod -aG dialout nobody  (then"*) ;;
    *) fail "a group with a name: got [$got]" ;;
  esac
fi
echo "scripts/run's advice is decided as the programs decide it, and its command quoted"
