#!/usr/bin/env bash
# The command editor tidies an item it was only opened on, end to end in
# tmux: an item whose lines are empty, "!dead", blanks only and a command
# with trailing blanks launches in run mode; Alt+E, Escape and F10 in the
# editor save "!dead" as its first line and the command without its blanks;
# run mode then treats the item as dead.
# Usage: command_editor_tidy.sh <quinmox> <qmx_chart> <source dir>
set -u
export LC_ALL=C.UTF-8
QUINMOX=$(realpath "$1")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux

make_work /tmp/qmxtidy.XXXXXX
SESSION=tidy

# The root menu at 10,6 with the item Job.
write_menu "$WORK/LOCAL.MNU" "" 10 6 1 2 Job "About Job" 00 4 "" "!dead" "   " "echo ran >trace   "
make_station "$QUINMOX" "$WORK/LOCAL.MNU"

tmux_conf
fresh_session "qmx-tidy-$$" "cd '$STATION' && ./quinmox -NOEDIT; echo \$? >status0; rm -f LOCAL.BAT;
  ./quinmox; echo \$? >status1; ./quinmox -NOEDIT; echo \$? >status2; sleep 60"

# ---- Before: the first line is empty, so the item launches
check_soon "run mode shows Job" row_has 9 "Job"
keys Enter
check_soon "the untidied item launches (status 0)" grep -qsx 0 "$STATION/status0"

# ---- The editor opened and closed, then F10
check_soon "edit mode shows Job" all row_has 2 "LOCAL.MNU" -- row_has 9 "Job"
keys M-e
check_soon "command editor open on the lines" all row_has 25 "Command editor active" -- row_has 6 "!dead"
keys Escape
check_soon "command editor closed" not row_has 25 "Command editor active"
keys F10
check_soon "saved with a backup" test -f "$STATION/LOCAL.BAK"
keys M-x
check_soon "Alt+X ends with status 1" grep -qsx 1 "$STATION/status1"

mapfile -t lines < <(tr -d '\r' <"$STATION/LOCAL.MNU")
item=("${lines[@]:24}")
[[ "${item[0]} ${item[1]}" == "2 Job" ]] || stop "no item record where expected: ${lines[*]:20}"
check "two lines saved" test "${item[4]}" = 2
check "!dead first" test "${item[5]}" = "!dead"
check "the command without its trailing blanks" test "${item[6]}" = "echo ran >trace"
check "nothing after the item" test "${#item[@]}" = 7

# ---- After: run mode treats the item as dead
check_soon "run mode again" all row_has 9 "Job" -- not row_has 2 "LOCAL.MNU"
keys Enter
sleep 1
check "Enter launches nothing" all not test -e "$STATION/LOCAL.BAT" -- not test -e "$STATION/status2"
check "the menu stays" row_has 9 "Job"

finish
