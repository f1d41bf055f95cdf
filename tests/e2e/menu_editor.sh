#!/usr/bin/env bash
# The menu editor end to end in tmux on the built program: F9 to a second
# menu file and back, a new menu file started with Space, a window dragged by
# mouse reports (press, motion, release), a colour and the fill character
# changed and saved, the file reloaded and checked, and the colour chart's
# bright backgrounds on the terminal.
# Usage: menu_editor.sh <quinmox> <qmx_chart> <source dir>
set -u
export LC_ALL=C.UTF-8
QUINMOX=$(realpath "$1")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux

make_work /tmp/qmxedit.XXXXXX
use_socket "qmx-edit-$$"
SESSION=edit
FAIL_SHOWS_SCREEN=1
# An SGR mouse report: button code, column, row, M (press/motion) or m (release).
mouse() { keys -l $'\e'"[<$1;$2;$3$4"; }

# Menu files of command items without lines, each described as "About" it.
menu_file() {   # file, title, column, row, item names...
  local file=$1 title=$2 column=$3 row=$4 name records=()
  shift 4
  for name; do records+=(2 "$name" "About $name" 00 0); done
  write_menu "$WORK/$file" "$title" "$column" "$row" "$#" "${records[@]}"
}
menu_file LOCAL.MNU LOCAL 10 6 Alpha Beta
menu_file SECOND.MNU SECOND 30 8 Gamma
ln -s "$QUINMOX" "$WORK/quinmox"

tmux_conf
tm -f "$WORK/tmux.conf" new-session -d -s edit -x 80 -y 25 \
  "cd '$WORK' && ./quinmox; echo \$? >status1; ./quinmox; echo \$? >status2; sleep 60"

check_soon "editor started on LOCAL.MNU" all row_has 2 "LOCAL.MNU" -- row_has 7 "LOCAL"
check_soon "window at 10,6" cell_is 10 6 ╔

# ---- F9 to the second file and back
keys F9
check_soon "F9 lists the menu files" all row_has 6 "LOCAL.MNU" -- row_has 7 "SECOND.MNU"
keys Down Enter
check_soon "SECOND.MNU loaded" all row_has 2 "SECOND.MNU" -- row_has 11 "Gamma"
keys F9
check_soon "list again" row_has 7 "SECOND.MNU"
keys Up Enter
check_soon "back on LOCAL.MNU" all row_has 2 "LOCAL.MNU" -- row_has 9 "Alpha"

# ---- A new menu file with Space
keys F9
check_soon "list for a new file" row_has 6 "LOCAL.MNU"
keys Space
check_soon "new-name prompt" row_has 12 "New Menu = LOCAL.MNU"
keys -l fresh
keys Enter
check_soon "FRESH.MNU started empty" all row_has 2 "FRESH.MNU" -- not row_has 9 "Alpha"
keys F10
check_soon "FRESH.MNU saved" test -f "$WORK/FRESH.MNU"
keys F9
check_soon "three files listed" all row_has 6 "FRESH.MNU" -- row_has 8 "SECOND.MNU"
keys Down Enter
check_soon "LOCAL.MNU once more" all row_has 2 "LOCAL.MNU" -- cell_is 10 6 ╔

# ---- Drag the window by its top frame line: press at 12,6, move, release
mouse 0 12 6 M
check_soon "drag message" row_has 25 "Drag the menu to the new location"
mouse 32 16 8 M
mouse 32 20 9 M
check_soon "the window follows the motion" cell_is 18 9 ╔
mouse 0 20 9 m
check_soon "released: window at 18,9" all cell_is 18 9 ╔ -- row_has 25 "About Alpha"
check_soon "old place shows the desktop" cell_is 10 6 ▒

# ---- This menu's frame colour (F5: one step right on the chart) and the fill
keys F5
check_soon "colour chart open" row_has 6 " * "
bright_backgrounds() {
  local sgr bg
  sgr=$(tm capture-pane -t edit -p -e)
  missing=""
  for bg in 100 101 102 103 104 105 106 107; do
    [[ "$sgr" == *"[${bg}m"* || "$sgr" == *";${bg}m"* ]] || missing+=" $bg"
  done
  [[ -z "$missing" ]]
}
wait_for bright_backgrounds && pass "chart shows bright backgrounds" || fail "bright backgrounds missing:$missing"
keys Right Enter
check_soon "chart closed" not row_has 6 " * "
keys F2
check_soon "fill list open" row_has 25 "Select a new background pattern"
keys Down Enter
check_soon "desktop refilled with 178" all cell_is 60 22 ▓ -- cell_is 18 9 ╔
keys F10
sleep 0.3
keys M-x
check_soon "Alt+X ends with status 1" grep -qsx 1 "$WORK/status1"

# ---- The saved file, line by line
mapfile -t lines < <(tr -d '\r' <"$WORK/LOCAL.MNU")
[[ "${lines[11]}" == 178 ]] && pass "fill character saved" || fail "fill line: ${lines[11]}"
[[ "${lines[17]} ${lines[18]}" == "18 9" ]] && pass "window place saved" ||
  fail "place lines: ${lines[17]} ${lines[18]}"
[[ "${lines[19]}" == 48 ]] && pass "frame colour saved" || fail "frame colour line: ${lines[19]}"
[[ -f "$WORK/LOCAL.BAK" ]] && pass "backup kept" || fail "no LOCAL.BAK"

# ---- Reloaded by the second run
check_soon "second run started" row_has 2 "LOCAL.MNU"
check_soon "reloaded: window at 18,9 on the new fill" all cell_is 18 9 ╔ -- cell_is 60 22 ▓
# Black on cyan (48): tmux writes foreground and background as two SGRs.
frame_coloured() {
  SGR=$(tm capture-pane -t edit -p -e | sed -n 9p)
  [[ "$SGR" == *$'\e[30m\e[46m╔'* || "$SGR" == *$'\e[30;46m╔'* ]]
}
wait_for frame_coloured && pass "frame in its new colour" ||
  fail "frame colour on screen: $(printf '%q' "$SGR" | head -c 200)"
# A whole drag in one write (press, motion and release read together): the
# window still lands where the button came up.
keys -l $'\e[<0;20;9M\e[<32;16;8M\e[<32;13;7M\e[<0;13;7m'
check_soon "a drag read at once lands at 11,7" all cell_is 11 7 ╔ -- not cell_is 18 9 ╔
keys M-x
check_soon "second run ended" grep -qsx 1 "$WORK/status2"

finish
