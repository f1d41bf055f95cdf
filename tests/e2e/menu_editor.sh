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
screen_text() { tm capture-pane -t edit -p; }
row() { screen_text | sed -n "$1p"; }
# The character at 1-based column $1, row $2.
cell() { local line; line=$(row "$2"); echo "${line:$(($1 - 1)):1}"; }
keys() { tm send-keys -t edit "$@"; }
# An SGR mouse report: button code, column, row, M (press/motion) or m (release).
mouse() { keys -l $'\e'"[<$1;$2;$3$4"; }
check() {   # description, condition (evaluated, waited for)
  if wait_for "$2" 30; then pass "$1"; else fail "$1"; fi
}

# Menu files: lines in CR LF. The settings are the defaults but for a blank
# delay of 0, so the blanker stays away.
menu_file() {   # file, title, column, row, item names...
  local file=$1 title=$2 column=$3 row=$4
  shift 4
  {
    printf '%s\r\n' "QUINMOX MENU FILE" "WARNING!!  WARNING!!  DO NOT MODIFY THIS MENU FILE!"
    printf '%s\r\n' 63 63 63 15 31 31 31 79 47 177 0
    printf '%s\r\n' "" "" 00 "$title" "$column" "$row" 63 63 63 15 "$#"
    for name in "$@"; do printf '%s\r\n' 2 "$name" "About $name" 00 0; done
  } >"$WORK/$file"
}
menu_file LOCAL.MNU LOCAL 10 6 Alpha Beta
menu_file SECOND.MNU SECOND 30 8 Gamma
ln -s "$QUINMOX" "$WORK/quinmox"

tmux_conf
tm -f "$WORK/tmux.conf" new-session -d -s edit -x 80 -y 25 \
  "cd '$WORK' && ./quinmox; echo \$? >status1; ./quinmox; echo \$? >status2; sleep 60"

check "editor started on LOCAL.MNU" '[[ "$(row 2)" == *"LOCAL.MNU"* && "$(row 7)" == *LOCAL* ]]'
[[ "$(cell 10 6)" == "╔" ]] && pass "window at 10,6" || fail "window corner: '$(cell 10 6)'"

# ---- F9 to the second file and back
keys F9
check "F9 lists the menu files" '[[ "$(row 6)" == *"LOCAL.MNU"* && "$(row 7)" == *"SECOND.MNU"* ]]'
keys Down Enter
check "SECOND.MNU loaded" '[[ "$(row 2)" == *"SECOND.MNU"* && "$(row 11)" == *Gamma* ]]'
keys F9
check "list again" '[[ "$(row 7)" == *"SECOND.MNU"* ]]'
keys Up Enter
check "back on LOCAL.MNU" '[[ "$(row 2)" == *"LOCAL.MNU"* && "$(row 9)" == *Alpha* ]]'

# ---- A new menu file with Space
keys F9
check "list for a new file" '[[ "$(row 6)" == *"LOCAL.MNU"* ]]'
keys Space
check "new-name prompt" '[[ "$(row 12)" == *"New Menu = LOCAL.MNU"* ]]'
keys -l fresh
keys Enter
check "FRESH.MNU started empty" '[[ "$(row 2)" == *"FRESH.MNU"* && "$(row 9)" != *Alpha* ]]'
keys F10
check "FRESH.MNU saved" '[[ -f "$WORK/FRESH.MNU" ]]'
keys F9
check "three files listed" '[[ "$(row 6)" == *"FRESH.MNU"* && "$(row 8)" == *"SECOND.MNU"* ]]'
keys Down Enter
check "LOCAL.MNU once more" '[[ "$(row 2)" == *"LOCAL.MNU"* && "$(cell 10 6)" == "╔" ]]'

# ---- Drag the window by its top frame line: press at 12,6, move, release
mouse 0 12 6 M
check "drag message" '[[ "$(row 25)" == *"Drag the menu to the new location"* ]]'
mouse 32 16 8 M
mouse 32 20 9 M
check "the window follows the motion" '[[ "$(cell 18 9)" == "╔" ]]'
mouse 0 20 9 m
check "released: window at 18,9" '[[ "$(cell 18 9)" == "╔" && "$(row 25)" == *"About Alpha"* ]]'
[[ "$(cell 10 6)" == "▒" ]] && pass "old place shows the desktop" || fail "old place: '$(cell 10 6)'"

# ---- This menu's frame colour (F5: one step right on the chart) and the fill
keys F5
check "colour chart open" '[[ "$(row 6)" == *" * "* ]]'
SGR=$(tm capture-pane -t edit -p -e)
missing=""
for bg in 100 101 102 103 104 105 106 107; do
  [[ "$SGR" == *"[${bg}m"* || "$SGR" == *";${bg}m"* ]] || missing+=" $bg"
done
[[ -z "$missing" ]] && pass "chart shows bright backgrounds" || fail "bright backgrounds missing:$missing"
keys Right Enter
check "chart closed" '[[ "$(row 6)" != *" * "* ]]'
keys F2
check "fill list open" '[[ "$(row 25)" == *"Select a new background pattern"* ]]'
keys Down Enter
check "desktop refilled with 178" '[[ "$(cell 60 22)" == "▓" && "$(cell 18 9)" == "╔" ]]'
keys F10
sleep 0.3
keys M-x
check "Alt+X ends with status 1" '[[ "$(cat "$WORK/status1" 2>/dev/null)" == 1 ]]'

# ---- The saved file, line by line
mapfile -t lines < <(tr -d '\r' <"$WORK/LOCAL.MNU")
[[ "${lines[11]}" == 178 ]] && pass "fill character saved" || fail "fill line: ${lines[11]}"
[[ "${lines[17]} ${lines[18]}" == "18 9" ]] && pass "window place saved" ||
  fail "place lines: ${lines[17]} ${lines[18]}"
[[ "${lines[19]}" == 48 ]] && pass "frame colour saved" || fail "frame colour line: ${lines[19]}"
[[ -f "$WORK/LOCAL.BAK" ]] && pass "backup kept" || fail "no LOCAL.BAK"

# ---- Reloaded by the second run
check "second run started" '[[ "$(row 2)" == *"LOCAL.MNU"* ]]'
check "reloaded: window at 18,9 on the new fill" '[[ "$(cell 18 9)" == "╔" && "$(cell 60 22)" == "▓" ]]'
# Black on cyan (48): tmux writes foreground and background as two SGRs.
SGR=$(tm capture-pane -t edit -p -e | sed -n 9p)
[[ "$SGR" == *$'\e[30m\e[46m╔'* || "$SGR" == *$'\e[30;46m╔'* ]] && pass "frame in its new colour" ||
  fail "frame colour on screen: $(printf '%q' "$SGR" | head -c 200)"
# A whole drag in one write (press, motion and release read together): the
# window still lands where the button came up.
keys -l $'\e[<0;20;9M\e[<32;16;8M\e[<32;13;7M\e[<0;13;7m'
check "a drag read at once lands at 11,7" '[[ "$(cell 11 7)" == "╔" && "$(cell 18 9)" != "╔" ]]'
keys M-x
check "second run ended" '[[ "$(cat "$WORK/status2" 2>/dev/null)" == 1 ]]'

if ((FAILS > 0)); then
  echo "$FAILS failure(s)"
  exit 1
fi
echo "all passed"
