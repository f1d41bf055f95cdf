#!/usr/bin/env bash
# Stations of two users in one program folder, as root acting as the numeric
# users A and B of group G (setpriv; no user is added to the machine):
# - in a folder both can write without the sticky bit, B swaps a launch file
#   of its own in for A's the moment A's appears (an inotify watcher), or
#   plants a link, a pipe or a folder there: A's start script refuses each
#   (status 5, a line saying which file and why) and never runs B's lines;
#   A's own launches still come back;
# - a folder set up by quinmox-new-station --group: the audit finds nothing,
#   both users launch from the real menu in tmux, the administrator saves,
#   and neither user can replace or rewrite a menu file or a file of the
#   other; the audit reports a folder made unsafe.
# Usage: station_users.sh <quinmox> <qmx_chart> <source dir>
set -uo pipefail
QUINMOX=$(realpath "$1")
SOURCE_DIR=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/stations.sh"
[ "$(id -u)" = 0 ] || skip "acting as two users needs root (setpriv)"
need_tools setpriv inotifywait tmux
make_work /tmp/qmxusers.XXXXXX
chmod 755 "$WORK"

A=4101 B=4102 G=4100
make_home "$A" && make_home "$B"

cleanup_more() {
  stop_watcher
  end_user_servers
}

# ---- A watcher of B's: each time LOCAL.BAT appears in folder $1, B renames a
# launch file of its own over it (lines that leave PWNED) and marks the swap
# with SWAPPED.n; the event of its own rename is skipped.
start_watcher() {
  watch_as "$B" "$1" moved_to '
      [ "$name" = LOCAL.BAT ] || continue
      if [ "${skip:-0}" = 1 ]; then skip=0; continue; fi
      n=$((${n:-0} + 1))
      printf "REM \r\nREM 0\r\nREM 0\r\necho pwned >>PWNED\r\nC:\r\nCD C:\\\\\r\nMENU.BAT\r\n" >EVIL.$n
      mv -f EVIL.$n LOCAL.BAT 2>/dev/null && skip=1
      rm -f EVIL.$n
      : >SWAPPED.$n'
}

# ---- A folder both users can write, no sticky bit; a stand-in
# program. Run n writes LOCAL.BAT as the program does (a file of its own
# renamed into place) unless PLANTED is set, waits up to 30 s for the
# watcher's mark when WAIT_SWAP is set, and ends with status 0; the run after
# LAUNCHES (default 1) ends with status 1.
naive=$WORK/naive
mkdir -p "$naive"
chgrp "$G" "$naive" && chmod 2777 "$naive"
cp "$SOURCE_DIR/station/menu.sh" "$naive/menu.sh"
cat >"$naive/quinmox" <<'EOF'
#!/bin/sh
n=$(($(cat RUNS.$(id -u) 2>/dev/null || echo 0) + 1))
echo $n >RUNS.$(id -u)
[ "$n" -le "${LAUNCHES:-1}" ] || exit 1
if [ -z "${PLANTED:-}" ]; then
  printf 'REM \r\nREM 0\r\nREM 0\r\necho mine %s >>OWN.%s\r\nC:\r\nCD C:\\\r\nMENU.BAT\r\n' \
    "$n" "$(id -u)" >TMP.$$
  mv -f TMP.$$ LOCAL.BAT
fi
if [ -n "${WAIT_SWAP:-}" ]; then
  i=0
  while [ ! -e "SWAPPED.$n" ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done
fi
exit 0
EOF
chmod 755 "$naive/quinmox" "$naive/menu.sh"

# Runs A's station once in $naive; its status in $status, its messages in OUT.
run_a() {
  (cd / && as "$A" env -u QUINMOX "$@" sh "$naive/menu.sh" </dev/null >"$WORK/OUT" 2>&1)
  status=$?
}

start_watcher "$naive"
refusals=0
for i in 1 2 3 4 5 6 7 8; do
  run_a WAIT_SWAP=1 LAUNCHES=8
  [ -e "$naive/SWAPPED.$i" ] || fail "launch $i: the watcher did not swap"
  if [ "$status" = 5 ] && grep -q "LOCAL.BAT: it belongs to another user" "$WORK/OUT"; then
    refusals=$((refusals + 1))
  else
    fail "launch $i: status $status, $(cat "$WORK/OUT")"
  fi
done
stop_watcher
check "a launch file swapped in by another user is refused, 8 times of 8" test "$refusals" = 8
check "its commands never ran" test ! -e "$naive/PWNED"
check "nor the station's own, which it replaced" test ! -e "$naive/OWN.$A"

# What B plants at the name when A's program leaves its launch file there.
printf 'echo pwned >>PWNED\r\n' >"$WORK/a_own"
chown "$A" "$WORK/a_own"
plant_case() {   # label, expected reason, command run as B in $naive
  local label=$1 reason=$2
  shift 2
  rm -rf "$naive"/RUNS.* "$naive/LOCAL.BAT"
  as "$B" sh -c "cd '$naive' && $*"
  run_a PLANTED=1
  if [ "$status" = 5 ] && grep -qF "LOCAL.BAT: $reason" "$WORK/OUT"; then
    pass "refused: $label"
  else
    fail "$label: status $status, $(cat "$WORK/OUT")"
  fi
}
plant_case "a file of another user" "it belongs to another user" \
  "printf 'echo pwned >>PWNED\r\n' >LOCAL.BAT"
plant_case "a link to a file of the station's own user" "it is a symbolic link" \
  "ln -s '$WORK/a_own' LOCAL.BAT"
plant_case "a named pipe" "it is not a regular file" "mkfifo LOCAL.BAT"
# A note of the station's user that B can write, holding B's line, linked
# by B to the station's name: the user's own regular file, with two names.
as "$A" sh -c "umask 002 && printf 'echo pwned >>PWNED\r\n' >'$naive/NOTE.A'"
plant_case "a hard link to a file of the station's own user" "it has another name as well (a hard link)" \
  "ln NOTE.A LOCAL.BAT"
plant_case "a folder" "it is not a regular file" "mkdir LOCAL.BAT"
# The same note under another spelling of the name: in a shared folder the
# launch file is taken only under its exact name, so there is none.
rm -rf "$naive"/RUNS.* "$naive/LOCAL.BAT"
as "$B" sh -c "cd '$naive' && ln NOTE.A local.bat"
run_a PLANTED=1
check "another spelling of the launch file's name is not taken (status 4)" \
  all test "$status" = 4 -- grep -q "LOCAL.BAT vanished" "$WORK/OUT"
rm -f "$naive/local.bat"
check "no planted line ever ran" test ! -e "$naive/PWNED"

rm -rf "$naive"/RUNS.* "$naive/LOCAL.BAT"
run_a LAUNCHES=3
check "the station's own launches come back (3 launches, then the end)" \
  all test "$status" = 1 -- test "$(grep -c mine "$naive/OWN.$A" 2>/dev/null)" = 3

# ---- The shared folder of quinmox-new-station --group, the real
# program. An installed tree of our own: bin/ with the program, the start
# script and the set-up command, and the demo menu where it looks for it.
inst=$WORK/inst
make_installed_tree "$inst" "$QUINMOX" "$SOURCE_DIR"

# A menu of one item that notes who ran it, and a submenu-free root.
printf '%s\r\n' "QUINMOX MENU FILE" "WARNING!!  WARNING!!  DO NOT MODIFY THIS MENU FILE!" \
  63 63 63 15 31 31 31 79 47 177 60 "" "" 00 USERS 1 4 63 63 63 15 1 \
  2 Who "Notes who ran it" 00 1 'id -u >>WHO.$QUINMOX' >"$WORK/USERS.MNU"

shared=$WORK/shared
out=$("$NEW" --group "$G" -s alpha --from "$WORK/USERS.MNU" "$shared" 2>&1)
check "set-up with --group says what it did" grep -q "mode 3770" <<<"$out"
"$NEW" --group "$G" -s beta --from "$WORK/USERS.MNU" "$shared" >/dev/null 2>&1 ||
  fail "second station in the shared folder"
check "the folder: group G, sticky, set-group-ID, group-writable" \
  test "$(stat -c '%a %g' "$shared")" = "3770 $G"
check "the menu file: the administrator's, readable by the group only" \
  test "$(stat -c '%a %u %g' "$shared/ALPHA.MNU")" = "640 0 $G"
out=$("$NEW" --check "$shared" 2>&1)
check "the audit finds nothing in the shared folder" all test $? = 0 -- grep -q "nothing unsafe" <<<"$out"

# A station of user $1 (name $2) in tmux, on the user's own tmux server
# whose socket is in the user's own folder.
station_of() {
  user_session "$1" st "cd '$WORK/home.$1' && QUINMOX=$2 '$shared/menu.sh'; echo \"STATUS \$?\"; sleep 60"
}
ran_times() { [ "$(grep -c "^$1\$" "$2" 2>/dev/null)" = "$3" ]; }   # user, file, count
tmux_conf

station_of "$A" ALPHA
station_of "$B" BETA
for user in "$A" "$B"; do
  check_soon "user $user: the menu is shown" user_sees "$user" "Who" st
done
for round in 1 2; do
  for user in "$A" "$B"; do
    user_tmux "$user" send-keys -t st Enter
  done
  for user in "$A" "$B"; do
    name=ALPHA
    [ "$user" = "$B" ] && name=BETA
    check_soon "user $user, launch $round: the item ran and the menu came back" \
      all ran_times "$user" "$shared/WHO.$name" "$round" -- \
      test ! -e "$shared/$name.BAT" -- user_sees "$user" "Who" st
  done
done
for user in "$A" "$B"; do
  user_sees "$user" STATUS st && fail "user $user: the station ended: $(user_screen "$user" st | grep STATUS)"
done

# User A saves (F10) a menu file of a group A cannot give, in a folder of
# A's own: the new file and the backup (a copy: the file is not A's to
# link) are A's group's, which gets no more than everyone had.
own=$WORK/home.$A/own
mkdir -p "$own" && cp "$WORK/USERS.MNU" "$own/OWN.MNU" && ln -s "$inst/bin/quinmox" "$own/quinmox"
chown "$A" "$own" && chown 0:4999 "$own/OWN.MNU" && chmod 664 "$own/OWN.MNU"
user_session "$A" own "cd '$own' && QUINMOX=OWN ./quinmox; sleep 60"
check_soon "user $A: the editor shows the menu" user_sees "$A" Who own
user_tmux "$A" send-keys -t own F10
check_soon "user $A: the save makes OWN.BAK" test -f "$own/OWN.BAK"
check "a group this user cannot give: the saved file and its backup give the user's group what everyone had" \
  all test "$(stat -c '%a %u %g' "$own/OWN.MNU")" = "644 $A $G" -- test "$(stat -c '%a %u %g' "$own/OWN.BAK")" = "644 $A $G"

# The administrator saves (F10 in edit mode) with a umask that leaves new
# files group-writable: the menu file is replaced, keeping its owner, group
# and mode, and its .BAK made in the shared folder.
use_socket "qmxusers$$"
SESSION=admin
fresh_session "qmxusers$$" "cd '$shared' && umask 002 && QUINMOX=ALPHA ./quinmox; sleep 60"
wait_text "Who"
keys F10
check_soon "the administrator's save makes ALPHA.BAK" test -f "$shared/ALPHA.BAK"
check "the saved menu file is still the administrator's, readable by the group only" \
  test "$(stat -c '%a %u %g' "$shared/ALPHA.MNU")" = "640 0 $G"
cmp -s "$shared/ALPHA.MNU" "$shared/ALPHA.BAK" || fail "the save changed the menu"

# An empty menu of --empty is one the program reads and writes back the same.
"$NEW" --group "$G" -s gamma --empty "$shared" >/dev/null 2>&1 || fail "set-up with --empty"
fresh_session "qmxusers$$" "cd '$shared' && QUINMOX=GAMMA ./quinmox; sleep 60"
wait_text "GAMMA.MNU"
keys F10
check_soon "an empty menu of --empty is saved again unchanged" \
  all test -f "$shared/GAMMA.BAK" -- cmp -s "$shared/GAMMA.MNU" "$shared/GAMMA.BAK"

# A set-up that cannot be done whole changes nothing.
refused_setup() {   # label, user, arguments...
  local label=$1 user=$2
  shift 2
  rm -rf "$WORK/home.$A/new"
  if as "$user" "$NEW" "$@" >"$WORK/OUT" 2>&1; then
    fail "set-up $label: not refused"
  else
    check "set-up refused, nothing made: $label" test ! -e "$WORK/home.$A/new"
  fi
}
refused_setup "a group the user is not in" "$A" --group 4999 "$WORK/home.$A/new"
refused_setup "a group name that does not exist" "$A" --group no-such-group-qmx "$WORK/home.$A/new"
refused_setup "--from with --empty" "$A" --empty --from "$WORK/USERS.MNU" "$WORK/home.$A/new"
as "$A" "$NEW" --group "$G" "$shared/../shared" >"$WORK/OUT" 2>&1
check "set-up refused: a folder of another user" all test $? != 0 -- grep -q "belongs to another user" "$WORK/OUT"

# Neither station user can replace, delete or rewrite a menu file.
for user in "$A" "$B"; do
  as "$user" sh -c "cd '$shared' && printf x >MINE.$user && mv -f MINE.$user ALPHA.MNU" 2>/dev/null &&
    fail "user $user replaced ALPHA.MNU"
  as "$user" rm -f "$shared/BETA.MNU" 2>/dev/null
  as "$user" sh -c "printf x >>'$shared/ALPHA.MNU'" 2>/dev/null && fail "user $user wrote into ALPHA.MNU"
done
as "$A" sh -c "printf a >'$shared/A.TXT'"
as "$B" mv -f "$shared/BETA.MNU" "$shared/A.TXT" 2>/dev/null && fail "user $B renamed a file over one of user $A"
as "$B" rm -f "$shared/A.TXT" 2>/dev/null
check "a file of one station user stays whatever the other does" test "$(cat "$shared/A.TXT")" = a
check "both menu files are as the administrator left them" \
  all cmp -s "$shared/ALPHA.MNU" "$shared/ALPHA.BAK" -- cmp -s "$shared/BETA.MNU" "$WORK/USERS.MNU"

# The audit on folders made unsafe.
audit_case() {   # label, expected text, command run as root in a copy of the shared folder
  local label=$1 expected=$2 copy=$WORK/audit
  rm -rf "$copy" "$WORK/up"
  cp -a "$shared" "$copy"
  (cd "$copy" && eval "$3")
  out=$("$NEW" --check "$copy" 2>&1)
  local got=$?
  if [ "$got" = 1 ] && grep -qF -- "$expected" <<<"$out"; then pass "audit: $label"; else fail "audit: $label: status $got, $out"; fi
}
audit_case "no sticky bit" "has no sticky bit" "chmod -t ."
audit_case "a menu file the group can write" "can rewrite this menu file" "chmod g+w ALPHA.MNU"
audit_case "a folder only its owner can write" "only its owner" "chmod 1755 ."
audit_case "a link out of the folder" "a link out of the folder" "ln -s /etc/passwd OUT.MNU"
audit_case "a menu file of a station user" "a menu file or link of user $B" \
  "cp ALPHA.MNU X.MNU && chown $B X.MNU"
audit_case "a link of a station user at a menu name" "a menu file or link of user $B" \
  "ln -s ALPHA.MNU X.MNU && chown -h $B X.MNU"
audit_case "the folder belongs to a station user" "belongs to user $B, a station user" \
  "chown $B . && printf x >B.BAT && chown $B B.BAT"
audit_case "a folder every user can write" "every user can write it" "chmod 3777 ."
audit_case "a note that one station writes and another reads" "group $G can write this file" \
  "printf x >NOTES.TXT && chmod 664 NOTES.TXT"
audit_case "a folder above it of a station user" "belongs to user $B, who can put another folder in its place" \
  "mkdir '$WORK/up' && chown $B '$WORK/up' && mv '$WORK/audit' '$WORK/up/audit' && ln -s up/audit '$WORK/audit'"
audit_case "a program others can change" "can be changed by every user" \
  "cp '$inst/bin/quinmox' qmx && chmod 777 qmx && ln -sfn \"\$PWD/qmx\" quinmox"

# A name made to retitle a terminal reaches it without its control bytes.
rm -rf "$WORK/audit" && cp -a "$shared" "$WORK/audit"
printf x >"$WORK/audit/X"$'\e]0;PWNED\a'".TXT" && chmod 666 "$WORK/audit/X"*
"$NEW" --check "$WORK/audit" >"$WORK/OUT" 2>&1
check "audit: a name with control characters is shown without them" \
  all grep -qF "X]0;PWNED.TXT: every user can write this file" "$WORK/OUT" -- not grep -q $'\e' "$WORK/OUT"

finish

