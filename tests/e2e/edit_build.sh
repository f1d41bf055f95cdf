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
quinmox=$(realpath "$1")
source_dir=$(realpath "$3")

if ! command -v tmux >/dev/null; then
  echo "SKIP: tmux is not installed"
  exit 0
fi

work=$(mktemp -d /tmp/qmxbuild.XXXXXX)
socket=qmxbuild$$-0
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

station=$work/station
mkdir -p "$station"
cp "$source_dir/station/menu.sh" "$station/menu.sh"
ln -s "$quinmox" "$station/quinmox"
cat >"$work/tmux.conf" <<'EOF'
set -g status off
set -g default-terminal screen-256color
set -g escape-time 0
EOF

screen_text() { tmux -L "$socket" capture-pane -p -t build; }
keys() { tmux -L "$socket" send-keys -t build "$@"; }
typed() { [ -z "$1" ] || tmux -L "$socket" send-keys -t build -l "$1"; }

fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  screen_text 2>/dev/null
  echo "----------------"
  failures=$((failures + 1))
}

# Starts a command in the program folder in a fresh 80x25 session; the pane
# reports its exit status and then stays open.
starts=0
start() {
  [ "$starts" -gt 0 ] && tmux -L "$socket" kill-server 2>/dev/null
  starts=$((starts + 1))
  socket=qmxbuild$$-$starts
  tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s build -x 80 -y 25 \
    "cd '$station'; env -u QUINMOX -u QMX_HOME $*; echo \"EXIT STATUS \$?\"; sleep 600"
}

# Polls the screen until the text appears (up to about 10 s).
wait_for() {
  local i
  for i in $(seq 100); do
    screen_text | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waited in vain for: $1"
  return 1
}

wait_gone() {
  local i
  for i in $(seq 100); do
    screen_text | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "still on the screen: $1"
  return 1
}

wait_file() {
  local i
  for i in $(seq 100); do
    [ -f "$1" ] && return 0
    sleep 0.1
  done
  fail "no file $1"
  return 1
}

# One of the three-field entry dialogs, opened by key $1 and waited for by
# its message text $2; the fields get $3, $4 and $5.
entry_dialog() {
  keys "$1"
  wait_for "$2" || return 1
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
wait_for "LOCAL.MNU" || exit 1
keys F4
wait_for "Input the new title for the current menu"
typed "MAIN MENU"
keys Enter
wait_for "MAIN MENU"

entry_dialog IC "Input the item name" "Hello" "Says hello" ""
wait_for "Hello"

# Three command lines; the second is split after "echo" and joined back.
keys M-e
wait_for "Command editor active." || exit 1
typed "echo one >ONE.TXT"
keys Enter
typed "echo two >TWO.TXT"
keys Home Right Right Right Right Enter
wait_for "Line: 003  Col: 001"
keys BSpace
wait_for "Line: 002  Col: 005"
keys End Enter
typed "echo three >THREE.TXT"
wait_for "Line: 003  Col: 022"
keys F1
wait_for "Command Editor Keystroke Summary"
keys Escape
wait_gone "Command Editor Keystroke Summary"
screen_text | grep -qF "echo two >TWO.TXT" || fail "the joined line is not shown whole"
keys Escape
wait_gone "Command editor active."

entry_dialog IC "Input the item name" "" "" ""
entry_dialog M-i "Input the menu name" "Tools" "The tool box" "key"
wait_for "Tools"

# Into the submenu (edit mode asks no password): an item, a title.
keys Down Down Enter
wait_for "Tools" || exit 1
entry_dialog IC "Input the item name" "Deep" "Deep item" ""
wait_for "Deep"
keys M-e
wait_for "Command editor active."
typed "echo deep >DEEP.TXT"
keys Escape
wait_gone "Command editor active."
keys F4
wait_for "Input the new title"
typed "TOOLS"
keys Enter
wait_for "TOOLS"
keys Escape
wait_gone "Deep"

keys M-b
wait_for "Input the screen blank delay"
typed "300"
keys Enter
wait_gone "Input the screen blank delay"

keys F1
wait_for "Menu Creation Command Summary"
keys Escape
wait_gone "Menu Creation Command Summary"

keys F10
wait_file "$station/LOCAL.MNU"
keys M-x
wait_for "EXIT STATUS 1"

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
mapfile -t saved < <(tr -d '\r' <"$station/LOCAL.MNU")
if [ "${#saved[@]}" -ne "${#expected[@]}" ]; then
  fail "LOCAL.MNU has ${#saved[@]} lines, not ${#expected[@]}"
  cat -A "$station/LOCAL.MNU"
else
  for i in "${!expected[@]}"; do
    # shellcheck disable=SC2053
    [[ "${saved[$i]}" == ${expected[$i]} ]] || fail "line $((i + 1)) of LOCAL.MNU: '${saved[$i]}', not '${expected[$i]}'"
  done
fi
[ "$(tr -d -c '\r' <"$station/LOCAL.MNU" | wc -c)" -eq "${#expected[@]}" ] ||
  fail "LOCAL.MNU lines do not all end in CR LF"

# ---- Run mode through the start script: the new tree, walked by keys.
start sh menu.sh
wait_for "MAIN MENU" || exit 1
wait_for "Says hello"
keys Enter
wait_file "$station/THREE.TXT"
for f in ONE TWO THREE; do
  [ "$(cat "$station/$f.TXT" 2>/dev/null)" = "$(echo "$f" | tr 'A-Z' 'a-z')" ] || fail "$f.TXT holds the wrong text"
done
wait_for "Says hello"
keys Down   # run mode steps over the divider
wait_for "The tool box"
keys Enter
wait_for "Input the password"
typed "key"
keys Enter
wait_for "Deep item"
screen_text | grep -qF "TOOLS" || fail "the submenu has no title"
keys Enter
wait_file "$station/DEEP.TXT"
wait_for "Input the password"   # the menus reopen, the password asked again
typed "key"
keys Enter
wait_for "Deep item"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "edit build: all checks passed"
