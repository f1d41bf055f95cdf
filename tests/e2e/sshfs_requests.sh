#!/usr/bin/env bash
# File-system requests of a station on a network folder: the program folder
# is mounted with sshfs (the README's options) through an ssh server of the
# test's own on 127.0.0.1, and sshfs_debug's log counts the requests that
# reach the server for a start of the menu on its own and a launch through
# the start script (an item running `true`, until the menu is back), and
# for an F10 of a small menu file (the first, which makes its backup, and
# one that replaces it, each in a new editor), each within its limit. Then
# the start script's checks of the launch file on the mount, where it looks
# at it with stat and reads it with dd: its own file runs, a link, a pipe, a
# folder or another user's file is refused.
# QMX_SSHFS_OPTIONS replaces the mount options; with QMX_SSHFS_SHOW set,
# each count's requests are listed.
# Usage: sshfs_requests.sh <quinmox> <unused> <source dir>
set -uo pipefail
quinmox=$(realpath "$1")
source_dir=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/sshd.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/requests.sh"
START_LIMIT=20
LAUNCH_LIMIT=40
# A save's own steps on this mount, each alone: make the lock file (4
# requests), link the previous file's second name (4), make, write, flush
# and close the new file (7), two renames (3 each), delete the open lock
# file and close it (5: sshfs hides it until it is closed). The holder's
# mark in the lock file (a write), its look before each rename (a read
# each) and the flush of the folder after them (its open and close) come
# on top. The first save also reads the folder for another spelling of the
# backup's name.
SAVE_FLOOR=26
SAVE_LIMIT=43
FIRST_SAVE_LIMIT=52

need_tools tmux
need_sshd_tools || skip "$SSHD_ERROR"
[ -c /dev/fuse ] || skip "no /dev/fuse: FUSE mounts are not possible here"
make_work /tmp/qmxreq.XXXXXX
start_sshd "$WORK/ssh" || skip "$SSHD_ERROR"
folder=$WORK/folder
mnt=$WORK/mnt
log=$WORK/sshfs.log
mkdir -p "$folder"
cp "$source_dir/station/menu.sh" "$folder/menu.sh"
ln -s "$quinmox" "$folder/quinmox"
sed 's/^echo first > FIRST.TXT\r$/true\r/' "$source_dir/tests/e2e/round_trip.MNU" >"$folder/LOCAL.MNU"
SSHFS_LOG=$log mount_sshfs "$folder" "$mnt" "${QMX_SSHFS_OPTIONS:-}" || skip "$SSHD_ERROR (is FUSE usable here?)"

use_socket qmxreq$$
SESSION=req
FAIL_SHOWS_SCREEN=1
tmux_conf screen-256color

requests() { grep -cE '^\[[0-9]+\] ' "$log"; }

# Prints a count with the kinds of its requests and its limit (or floor).
report() {
  local what=$1 count=$2 limit=$3 from=$4
  local kinds
  kinds=$(grep -E '^\[[0-9]+\] ' "$log" | tail -n +"$((from + 1))" | head -n "$count" |
    awk '{ n[$2]++ } END { for (k in n) printf "%s %d, ", k, n[k] }')
  echo "$what: $count requests (${kinds%, }), $limit"
  if [ -n "${QMX_SSHFS_SHOW:-}" ]; then
    grep -E '^\[[0-9]+\] ' "$log" | tail -n +"$((from + 1))" | head -n "$count"
  fi
}

count_start_and_launch qmxreq$$ "$mnt" "$START_LIMIT" "$LAUNCH_LIMIT"

# The backup's inode, and whether it is another one now.
backup_file() { stat -c %i "$folder/LOCAL.BAK" 2>/dev/null; }
backup_not() { [ "$(backup_file)" != "$1" ]; }

# F10 in edit mode, each in an editor of its own: the first save of a
# small menu file, which makes its backup, and one that replaces it.
for save in first again; do
  limit=$SAVE_LIMIT what="save (F10)"
  [ "$save" = first ] && limit=$FIRST_SAVE_LIMIT what="first save (F10, no .BAK yet)"
  fresh_session qmxreq$$ "cd '$mnt' && env -u QUINMOX ./quinmox; sleep 600"
  wait_text Alpha
  from=$(settled)
  before=$(backup_file)
  keys F10
  wait_for backup_not "$before"
  within "$what, floor $SAVE_FLOOR" $(($(settled) - from)) "$limit" "$from"
done

# ---- The start script's checks of the launch file on the mount, with a
# stand-in program: its first run leaves nothing (each case has put LOCAL.BAT
# there) and ends with status 0, a later one ends with status 1.
plant=$folder/plant
mkdir -p "$plant"
cp "$source_dir/station/menu.sh" "$plant/menu.sh"
printf '#!/bin/sh\n[ -e RAN ] && exit 1\n: >RAN\n' >"$plant/quinmox"
chmod 755 "$plant/quinmox"
printf 'echo own >OWN.TXT\r\n' >"$plant/OWN"
printf 'echo pwned >PWNED\r\n' >"$plant/OTHER"
chown 4102 "$plant/OTHER" 2>/dev/null
# label, expected status, expected reason (empty: none), set-up run in the
# folder itself (not through the mount).
plant_case() {
  local label=$1 expect=$2 reason=$3 setup=$4 status
  rm -rf "$plant/RAN" "$plant/LOCAL.BAT" "$plant/OWN.TXT"
  (cd "$plant" && eval "$setup")
  (cd / && env -u QUINMOX sh "$mnt/plant/menu.sh" </dev/null >"$WORK/OUT" 2>&1)
  status=$?
  if [ "$status" = "$expect" ] && { [ -z "$reason" ] || grep -qF "LOCAL.BAT: $reason" "$WORK/OUT"; }; then
    pass "on the mount: $label"
  else
    fail "on the mount, $label: status $status, $(cat "$WORK/OUT")"
  fi
}
plant_case "the station's own file runs" 0 "" "cp OWN LOCAL.BAT"
check "and its line ran" test "$(cat "$plant/OWN.TXT" 2>/dev/null)" = own
plant_case "an empty launch file ends the script" 0 "" ": >LOCAL.BAT"
if [ "$(id -u)" = 0 ]; then
  plant_case "a file of another user is refused" 5 "it belongs to another user" "cp -p OTHER LOCAL.BAT"
else
  echo "(not root: no file of another user on the mount)"
fi
plant_case "a link to the station's own file is refused" 5 "it is a symbolic link" "ln -s OWN LOCAL.BAT"
plant_case "a named pipe is refused" 5 "it is not a regular file" "mkfifo LOCAL.BAT"
plant_case "a folder is refused" 5 "it is not a regular file" "mkdir LOCAL.BAT"
check "no line of another user's ever ran" test ! -e "$plant/PWNED"

finish
