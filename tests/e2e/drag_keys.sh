#!/usr/bin/env bash
# Keys typed while a window is dragged, end to end in tmux: an SGR press on
# the top frame line, a key, motion and the release, first in separate
# writes and then in one write. The window lands where the button came up
# and the key acts after the release (the bar moves).
# Usage: drag_keys.sh <quinmox> <qmx_chart> <source dir>
set -u
export LC_ALL=C.UTF-8
QUINMOX=$(realpath "$1")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux

make_work /tmp/qmxdragkeys.XXXXXX
SESSION=dragkeys

# The root at 10,6 with Alpha and Beta.
write_menu "$WORK/LOCAL.MNU" "" 10 6 2 2 Alpha "About Alpha" 00 0 2 Beta "About Beta" 00 0
make_station "$QUINMOX" "$WORK/LOCAL.MNU"

tmux_conf
fresh_session "qmx-dragkeys-$$" "cd '$STATION' && ./quinmox; sleep 60"
check_soon "editor on Alpha" all row_has 2 "LOCAL.MNU" -- cell_is 10 6 ╔ -- row_has 25 "About Alpha"

# ---- Separate writes: press, Down, motion, release
keys -l $'\e[<0;12;6M'
check_soon "drag started" row_has 25 "Drag the menu to the new location"
keys Down
sleep 0.3
keys -l $'\e[<32;16;8M'
check_soon "the window follows with the key waiting" cell_is 14 8 ╔
check "the key waits during the drag" row_has 25 "Drag the menu to the new location"
keys -l $'\e[<0;16;8m'
check_soon "released at 14,8, then Down moved the bar to Beta" \
  all cell_is 14 8 ╔ -- row_has 25 "About Beta"

# ---- One write: press, Down, motion, release (the bar back on Alpha first)
keys a   # a letter: the next entry starting with it
check_soon "the bar on Alpha" row_has 25 "About Alpha"
keys -l $'\e[<0;16;8M\e[B\e[<32;12;6M\e[<0;12;6m'
check_soon "read at once: released at 10,6, then Down moved the bar to Beta" \
  all cell_is 10 6 ╔ -- not cell_is 14 8 ╔ -- row_has 25 "About Beta"

finish
