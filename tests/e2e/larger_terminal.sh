#!/usr/bin/env bash
# A terminal larger than 80x25 (tmux at 100x30): the screen at the top left
# and every cell beyond it black, not the terminal's default background.
# capture-pane -e gives colours as changes, carried from row to row.
# Usage: larger_terminal.sh <quinmox> <qmx_chart> <source dir>
set -u
export LC_ALL=C.UTF-8
QUINMOX=$(realpath "$1")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux

make_work /tmp/qmxlarge.XXXXXX
SESSION=large
make_station "$QUINMOX"
tmux_conf
use_socket "qmx-large-$$"
tm -f "$WORK/tmux.conf" new-session -d -s "$SESSION" -x 100 -y 30 "cd '$STATION' && ./quinmox; sleep 60"
check_soon "the editor on the screen's top left" all row_has 2 "LOCAL.MNU" -- cell_is 80 1 ┐

# Rows 1 and 25 end in 20 black blanks; rows 26-30 are blanks in the colour
# carried from row 25 (polled: the frame may still be on its way).
black_edges() {
  local black=$'\e\[(39;)?40m|\e\[39m\e\[40m' r rows
  mapfile -t rows < <(tm capture-pane -p -e -N -t "$SESSION")
  right=0 below=0
  for r in 0 24; do
    [[ "${rows[r]}" =~ ($black)" "{20}$ ]] && right=$((right + 1))
  done
  for r in 25 26 27 28 29; do
    [[ "${rows[r]}" == "$(printf '%100s' '')" ]] && below=$((below + 1))
  done
  [[ $right == 2 && $below == 5 ]]
}
wait_for black_edges
check "rows 1 and 25 end in 20 black blanks" test "$right" = 2
check "rows 26-30 are blanks in the colour carried from row 25" test "$below" = 5

finish
