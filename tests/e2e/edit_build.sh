#!/usr/bin/env bash
# A menu tree built from nothing in a real terminal: tmux runs Quinmox in edit
# mode in an empty program folder; keys alone add items, a divider and a
# protected submenu with an item of its own, write command lines in the
# command editor (one line split by Enter and joined back by Backspace), set
# titles and the blank delay, show both help screens, save with F10 and end
# with Alt+X. The saved file is checked line by line; then the start script
# runs the new menu in run mode and the items are walked to and launched.
# Usage: edit_build.sh <quinmox> <qmx_chart> <source dir>
set -uo pipefail
QUINMOX=$(realpath "$1")
SOURCE_DIR=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux

make_work /tmp/qmxbuild.XXXXXX
use_socket qmxbuild$$-0
SESSION=build
FAIL_SHOWS_SCREEN=1
make_station "$QUINMOX" "$SOURCE_DIR/station/menu.sh"
tmux_conf screen-256color

typed() { [ -z "$1" ] || keys -l "$1"; }

# Starts a command in the program folder in a fresh 80x25 session; the pane
# reports its exit status and then stays open.
start() {
  fresh_session qmxbuild$$ \
    "cd '$STATION'; env -u QUINMOX -u QMX_HOME $*; echo \"EXIT STATUS \$?\"; sleep 600"
}

# One of the three-field entry dialogs, opened by key $1 and waited for by
# its message text $2; the fields get $3, $4 and $5.
entry_dialog() {
  keys "$1"
  wait_text "$2" || return 1
  typed "$3"
  keys Enter
  typed "$4"
  keys Enter
  typed "$5"
  keys Enter
  wait_gone "$2"
}

# ---- Edit mode in an empty folder: an empty root menu.
start ./quinmox
wait_text "LOCAL.MNU" || finish
keys F4
wait_text "Input the new title for the current menu"
typed "MAIN MENU"
keys Enter
wait_text "MAIN MENU"

entry_dialog IC "Input the item name" "Hello" "Says hello" ""
wait_text "Hello"

# Three command lines; the second is split after "echo" and joined back.
keys M-e
wait_text "Command editor active." || finish
typed "echo one >ONE.TXT"
keys Enter
typed "echo two >TWO.TXT"
keys Home Right Right Right Right Enter
wait_text "Line: 003  Col: 001"
keys BSpace
wait_text "Line: 002  Col: 005"
keys End Enter
typed "echo three >THREE.TXT"
wait_text "Line: 003  Col: 022"
keys F1
wait_text "Command Editor Keystroke Summary"
keys Escape
wait_gone "Command Editor Keystroke Summary"
screen_has "echo two >TWO.TXT" || fail "the joined line is not shown whole"
keys Escape
wait_gone "Command editor active."

entry_dialog IC "Input the item name" "" "" ""
entry_dialog M-i "Input the menu name" "Tools" "The tool box" "key"
wait_text "Tools"

# Into the submenu (edit mode asks no password): an item, a title.
keys Down Down Enter
wait_text "Tools" || finish
entry_dialog IC "Input the item name" "Deep" "Deep item" ""
wait_text "Deep"
keys M-e
wait_text "Command editor active."
typed "echo deep >DEEP.TXT"
keys Escape
wait_gone "Command editor active."
keys F4
wait_text "Input the new title"
typed "TOOLS"
keys Enter
wait_text "TOOLS"
keys Escape
wait_gone "Deep"

keys M-b
wait_text "Input the screen blank delay"
typed "300"
keys Enter
wait_gone "Input the screen blank delay"

keys F1
wait_text "Menu Creation Command Summary"
keys Escape
wait_gone "Menu Creation Command Summary"

keys F10
wait_file "$STATION/LOCAL.MNU"
keys M-x
wait_text "EXIT STATUS 1"

# ---- The saved file, line by line (the coded password only by its length).
expected=(
  "QUINMOX MENU FILE" "WARNING!!  WARNING!!  DO NOT MODIFY THIS MENU FILE!"
  63 63 63 15 31 31 31 79 47 177 300
  "" "" 00 "MAIN MENU" 1 4 63 63 63 15 3
  2 Hello "Says hello" 00 3 "echo one >ONE.TXT" "echo two >TWO.TXT" "echo three >THREE.TXT"
  2 "" "" 00 0
  1 Tools "The tool box" "03,*" TOOLS 1 4 63 63 63 15 1
  2 Deep "Deep item" 00 1 "echo deep >DEEP.TXT"
)
mapfile -t saved < <(tr -d '\r' <"$STATION/LOCAL.MNU")
if [ "${#saved[@]}" -ne "${#expected[@]}" ]; then
  fail "LOCAL.MNU has ${#saved[@]} lines, not ${#expected[@]}"
  cat -A "$STATION/LOCAL.MNU"
else
  for i in "${!expected[@]}"; do
    # shellcheck disable=SC2053
    [[ "${saved[$i]}" == ${expected[$i]} ]] || fail "line $((i + 1)) of LOCAL.MNU: '${saved[$i]}', not '${expected[$i]}'"
  done
fi
[ "$(tr -d -c '\r' <"$STATION/LOCAL.MNU" | wc -c)" -eq "${#expected[@]}" ] ||
  fail "LOCAL.MNU lines do not all end in CR LF"

# ---- Run mode through the start script: the new tree, walked by keys.
start sh menu.sh
wait_text "MAIN MENU" || finish
wait_text "Says hello"
keys Enter
wait_file "$STATION/THREE.TXT"
for f in ONE TWO THREE; do
  [ "$(cat "$STATION/$f.TXT" 2>/dev/null)" = "$(echo "$f" | tr 'A-Z' 'a-z')" ] || fail "$f.TXT holds the wrong text"
done
wait_text "Says hello"
keys Down   # run mode steps over the divider
wait_text "The tool box"
keys Enter
wait_text "Input the password"
typed "key"
keys Enter
wait_text "Deep item"
screen_has "TOOLS" || fail "the submenu has no title"
keys Enter
wait_file "$STATION/DEEP.TXT"
wait_text "Input the password"   # the menus reopen, the password asked again
typed "key"
keys Enter
wait_text "Deep item"

finish
