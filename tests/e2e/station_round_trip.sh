#!/usr/bin/env bash
# The station round trip in a real terminal: tmux runs the start script on a
# temporary program folder; items are chosen by keys and by mouse clicks,
# their commands leave files behind, and the menu comes back on the same
# submenu with the item highlighted. Also: passwords, Ctrl-C in a menu and
# during a command, an !exit item, and a -NORETURN start.
# Usage: station_round_trip.sh <quinmox> <qmx_chart> <source dir>
set -uo pipefail
quinmox=$(realpath "$1")
source_dir=$(realpath "$3")

if ! command -v tmux >/dev/null; then
  echo "SKIP: tmux is not installed"
  exit 0
fi

work=$(mktemp -d /tmp/qmxtrip.XXXXXX)
socket=qmxtrip$$
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

station=$work/station
mkdir -p "$station"
cp "$source_dir/tests/e2e/round_trip.MNU" "$station/LOCAL.MNU"
cp "$source_dir/station/menu.sh" "$station/menu.sh"
ln -s "$quinmox" "$station/quinmox"
cat >"$work/tmux.conf" <<'EOF'
set -g status off
set -g default-terminal screen-256color
set -g escape-time 0
EOF

failures=0
fail() {
  echo "FAIL: $*"
  echo "---- screen ----"
  tmux -L "$socket" capture-pane -p -t trip 2>/dev/null
  echo "----------------"
  failures=$((failures + 1))
}

# Starts the start script with these arguments in a fresh 80x25 session; the
# pane reports the script's exit status and then stays open.
start_station() {
  tmux -L "$socket" kill-server 2>/dev/null
  tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s trip -x 80 -y 25 \
    "cd /; env -u QUINMOX -u QMX_HOME sh '$station/menu.sh' $*; echo \"SCRIPT STATUS \$?\"; sleep 600"
}

screen_text() { tmux -L "$socket" capture-pane -p -t trip; }
screen_colours() { tmux -L "$socket" capture-pane -p -e -t trip; }
keys() { tmux -L "$socket" send-keys -t trip "$@"; }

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

# The SGR parameters in force where " <name>" starts on its row (the bar
# covers the blank before the name).
sgr_before() {
  local esc=$'\e'
  screen_colours | grep -F -- "$1" | head -1 |
    sed -E "s/^(.*)${esc}\\[([0-9;]*)m([^${esc}]*) $1.*/\\2/"
}

# A name is highlighted when its row shows the bar colour 0x0F (bright white
# on black) instead of the menu text colour 0x3F (bright white on cyan).
expect_highlighted() {
  local i sgr
  for i in $(seq 50); do
    sgr=$(sgr_before "$1")
    case ";$sgr;" in
      *";46;"*) ;;
      *";40;"* | *";49;"*) return 0 ;;
    esac
    sleep 0.1
  done
  fail "$1 is not highlighted (SGR $sgr)"
}

expect_plain() {
  local sgr
  sgr=$(sgr_before "$1")
  case ";$sgr;" in
    *";46;"*) return 0 ;;
  esac
  fail "$1 is highlighted (SGR $sgr)"
}

# Cell (column, row) of a text on the screen, 1-based: "column row".
cell_of() {
  screen_text | awk -v t="$1" '{ i = index($0, t); if (i) { print i, NR; exit } }'
}

# A left (button 0) or right (button 2) click in the SGR mouse protocol.
click() {
  local column=$1 row=$2 button=${3:-0}
  keys -H $(printf '\033[<%d;%d;%dM' "$button" "$column" "$row" | od -An -tx1)
  keys -H $(printf '\033[<%d;%d;%dm' "$button" "$column" "$row" | od -An -tx1)
}

click_on() {
  local at
  at=$(cell_of "$1")
  [ -n "$at" ] || { fail "nothing to click: $1"; return 1; }
  set -- $at
  click "$1" "$2"
}

# ---- Keys: two submenus deep, the commands leave a file, the menu returns.
start_station
wait_for "Alpha" || exit 1
keys Enter
wait_for "First"
keys Down Enter
wait_for "Xray"
keys Down Enter
wait_file "$station/out/TRACE.TXT"   # the cd of the line before carried over
[ "$(cat "$station/out/TRACE.TXT" 2>/dev/null)" = trace ] || fail "TRACE.TXT holds the wrong text"
wait_for "Xray"
wait_for "First"
expect_highlighted "Trace"
expect_plain "Xray"
[ -f "$station/LOCAL.BAT" ] && fail "the launch file was not deleted at the restart"

# ---- Ctrl-C in a menu: redrawn, still running, still answering keys.
keys C-c
sleep 0.5
wait_for "Xray"
expect_highlighted "Trace"
keys Up
expect_highlighted "Xray"

# ---- Ctrl-C during a command ends the command, not the script.
keys Down Down Enter
wait_for "sleeping"
sleep 0.3
keys C-c
wait_for "Sleeper"
expect_highlighted "Sleeper"
[ -f "$station/AWAKE.TXT" ] && fail "the interrupted item went on after the Ctrl-C"

# ---- Mouse: right click inside closes a menu, left clicks open and launch.
keys Escape
wait_gone "Xray"
at=$(cell_of "First")
if [ -n "$at" ]; then
  set -- $at
  click "$1" "$2" 2   # right click inside Alpha: closes it
fi
wait_gone "First"
click_on "Alpha"
wait_for "First"
click_on "First"
wait_file "$station/FIRST.TXT"
wait_for "First"
expect_highlighted "First"
rm -f "$station/FIRST.TXT"

# ---- Passwords: a wrong one keeps the submenu shut, the right one opens it;
# the replay after the launch asks again.
keys Escape
wait_gone "First"
keys Down Enter
sleep 0.5
keys x x Enter
sleep 0.5
screen_text | grep -qF "Inside" && fail "a wrong password opened Locked"
keys Enter
sleep 0.5
keys p w Enter
wait_for "Inside"
keys Enter
wait_file "$station/INSIDE.TXT"
sleep 1
screen_text | grep -qF "Inside" && fail "Locked reopened without its password"
keys p w Enter
wait_for "Inside"
expect_highlighted "Inside"

# ---- An !exit item: its commands run and the script ends.
keys Escape
wait_gone "Inside"
keys Down Enter
wait_for "SCRIPT STATUS 0"
wait_file "$station/BYE.TXT"

# ---- -NORETURN: the commands run and the script ends after them.
start_station -NORETURN
wait_for "Alpha"
keys Enter
wait_for "First"
keys Enter
wait_for "SCRIPT STATUS 0"
wait_file "$station/FIRST.TXT"
if screen_text | grep -qF "Alpha"; then fail "the menu came back after -NORETURN"; fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "station round trip: all checks passed"
