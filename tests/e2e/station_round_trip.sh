#!/usr/bin/env bash
# The station round trip in a real terminal: tmux runs the start script on a
# temporary program folder; items are chosen by keys and by mouse clicks,
# their commands leave files behind, and the menu comes back on the same
# submenu with the item highlighted. Also: passwords, Ctrl-C in a menu and
# during a command, an !exit item, and a -NORETURN start.
# Usage: station_round_trip.sh <quinmox> <qmx_chart> <source dir>
set -uo pipefail
QUINMOX=$(realpath "$1")
SOURCE_DIR=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
make_work /tmp/qmxtrip.XXXXXX

# ---- The start script's reading of launch files, with a stand-in program:
# run n takes line n of PLAN ("<file> <status> <content in printf form>",
# file - for none), leaves that launch file, logs its arguments and exits.
stub=$WORK/stub
mkdir -p "$stub"
cp "$SOURCE_DIR/station/menu.sh" "$stub/menu.sh"
cat >"$stub/quinmox" <<'EOF'
#!/bin/sh
echo "$*" >>RUNS
n=$(wc -l <RUNS)
step=$(sed -n "${n}p" PLAN)
[ -n "$step" ] || exit 99
name=${step%% *}; rest=${step#* }; code=${rest%% *}; content=${rest#* }
[ "$name" = - ] || printf "$content" >"$name"
exit "$code"
EOF
chmod +x "$stub/quinmox"

# Runs the stub station on a plan (extra arguments: the environment) and
# checks the script's status and the number of program runs.
stub_case() {
  local label=$1 expect=$2 runs=$3 plan=$4
  shift 4
  rm -rf "${stub:?}/out" "$stub"/*.TXT "$stub"/*.BAT "$stub"/*.bat "$stub/RUNS"
  printf '%s\n' "$plan" >"$stub/PLAN"
  (cd / && env "$@" sh "$stub/menu.sh" -X </dev/null >"$stub/OUT" 2>&1)
  local status=$? got
  [ "$status" = "$expect" ] || { fail "$label: status $status, not $expect"; cat "$stub/OUT"; }
  got=$(wc -l <"$stub/RUNS")
  [ "$got" = "$runs" ] || fail "$label: $got runs, not $runs"
  if grep -qv -- '^-NOEDIT -X$' "$stub/RUNS"; then fail "$label: arguments $(cat "$stub/RUNS")"; fi
}

stub_file() {   # label, file, expected content
  [ "$(cat "$stub/$2" 2>/dev/null)" = "$3" ] || fail "$1: $2 holds '$(cat "$stub/$2" 2>/dev/null)'"
}

rems='REM \r\nREM 0\r\nREM 0\r\n'
back='C:\r\nCD C:\\\r\nMENU.BAT\r\n'
stub_case "return lines restart the menu" 1 3 \
  "LOCAL.BAT 0 REM AB\r\nREM 2\r\nREM 1\r\nmkdir -p out\r\ncd out\r\npwd >PWD.TXT\r\n$back
LOCAL.BAT 0 ${rems}rem a comment\r\nREM\r\necho two >>TWO.TXT\r\n$back
- 1 -" -u QUINMOX
stub_file "cd carries over to the next line" out/PWD.TXT "$stub/out"
stub_file "second launch" TWO.TXT two
stub_case "no return lines: the script ends with the last status" 3 1 \
  "LOCAL.BAT 0 ${rems}echo bye >BYE.TXT\r\nsh -c 'exit 3'\r\n" -u QUINMOX
stub_file "commands without return lines" BYE.TXT bye
stub_case "no commands and no return lines" 0 1 "LOCAL.BAT 0 $rems" -u QUINMOX
stub_case "status 2 ends the script" 2 1 "- 2 -" -u QUINMOX
stub_case "any other status too" 7 1 "- 7 -" -u QUINMOX
stub_case "a station name made a file name, found without regard to case" 1 2 \
  "officeb.BaT 0 ${rems}echo o >O.TXT\r\n$back
- 1 -" QUINMOX=office.b
stub_file "station file found" O.TXT o
stub_case "a drive line alone is a command" 0 1 \
  "LOCAL.BAT 0 ${rems}echo c >C.TXT\r\nC:\r\nMENU.BAT\r\ntrue\r\n" -u QUINMOX
stub_file "commands before a drive line" C.TXT c
# Status 0 promises a written launch file: one that is not there vanished
# (status 4); any other status means none was written, and says so.
stub_case "a launch file that vanished" 4 1 "- 0 -" -u QUINMOX
grep -q "LOCAL.BAT vanished before it could be run" "$stub/OUT" || fail "vanished: $(cat "$stub/OUT")"
stub_case "a program that wrote no launch file" 139 1 "- 139 -" -u QUINMOX
grep -q "ended by signal 11 and wrote no launch batch file" "$stub/OUT" || fail "never written: $(cat "$stub/OUT")"

command -v tmux >/dev/null || skip "tmux is not installed (the start script checks passed)"

use_socket qmxtrip$$-0
SESSION=trip
FAIL_SHOWS_SCREEN=1
make_station "$QUINMOX" "$SOURCE_DIR/station/menu.sh"
cp "$SOURCE_DIR/tests/e2e/round_trip.MNU" "$STATION/LOCAL.MNU"
tmux_conf screen-256color

# Starts the start script with these arguments in a fresh 80x25 session; the
# pane reports the script's exit status and then stays open.
start_station() {
  fresh_session qmxtrip$$ \
    "cd /; env -u QUINMOX -u QMX_HOME sh '$STATION/menu.sh' $*; echo \"SCRIPT STATUS \$?\"; sleep 600"
}

screen_colours() { tm capture-pane -p -e -t trip; }

# The SGR parameters in force over a name on its row. The name's first
# letter is left out: the mouse pointer, drawn on a clicked cell, splits it.
sgr_before() {
  local esc=$'\e' at row tail=${1:1}
  at=$(cell_of "$1")
  row=${at#* }
  [ -n "$at" ] || return
  screen_colours | sed -n "${row}p" |
    sed -E "s/^(.*)${esc}\\[([0-9;]*)m([^${esc}]*)$tail.*/\\2/"
}

# A name is highlighted when its row shows the bar colour 0x0F (bright white
# on black) instead of the menu text colour 0x3F (bright white on cyan).
highlighted() {
  SGR=$(sgr_before "$1")
  case ";$SGR;" in
    *";46;"*) return 1 ;;
    *";40;"* | *";49;"*) return 0 ;;
  esac
  return 1
}
expect_highlighted() { wait_for highlighted "$1" || fail "$1 is not highlighted (SGR $SGR)"; }

expect_plain() {
  local sgr
  sgr=$(sgr_before "$1")
  case ";$sgr;" in
    *";46;"*) return 0 ;;
  esac
  fail "$1 is highlighted (SGR $sgr)"
}

# Cell (column, row) of a text on the screen, 1-based: "column row". Counted
# in characters, so the frames' UTF-8 bytes do not shift the column.
cell_of() {
  local LC_ALL=C.UTF-8 row=0 line prefix
  while IFS= read -r line; do
    row=$((row + 1))
    case $line in
      *"$1"*)
        prefix=${line%%"$1"*}
        echo "$((${#prefix} + 1)) $row"
        return
        ;;
    esac
  done < <(screen_text)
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
wait_text "Alpha" || finish
keys Enter
wait_text "First"
keys Down Enter
wait_text "Xray"
keys Down Enter
wait_file "$STATION/out/TRACE.TXT"   # the cd of the line before carried over
[ "$(cat "$STATION/out/TRACE.TXT" 2>/dev/null)" = trace ] || fail "TRACE.TXT holds the wrong text"
wait_text "Xray"
wait_text "First"
expect_highlighted "Trace"
expect_plain "Xray"
[ -f "$STATION/LOCAL.BAT" ] && fail "the launch file was not deleted at the restart"

# ---- Ctrl-C in a menu: redrawn, still running, still answering keys.
keys C-c
sleep 0.5
wait_text "Xray"
expect_highlighted "Trace"
keys Up
expect_highlighted "Xray"

# ---- Ctrl-C during a command ends the command, not the script.
keys Down Down Enter
wait_text "sleeping"
sleep 0.3
keys C-c
wait_text "Sleeper"
expect_highlighted "Sleeper"
[ -f "$STATION/AWAKE.TXT" ] && fail "the interrupted item went on after the Ctrl-C"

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
wait_text "First"
click_on "First"
wait_file "$STATION/FIRST.TXT"
wait_text "First"
expect_highlighted "First"
rm -f "$STATION/FIRST.TXT"

# ---- Passwords: a wrong one keeps the submenu shut, the right one opens it;
# the replay after the launch asks again.
prompt="Input the password"
keys Escape
wait_gone "First"
keys Down Enter
wait_text "$prompt"
keys x x Enter
wait_gone "$prompt"
screen_has "Inside" && fail "a wrong password opened Locked"
keys Enter
wait_text "$prompt"
keys p w Enter
wait_text "Inside"
keys Enter
wait_file "$STATION/INSIDE.TXT"
wait_text "$prompt"
screen_has "Inside" && fail "Locked reopened before its password was given"
keys p w Enter
wait_text "Inside"
expect_highlighted "Inside"

# ---- An !exit item: its commands run and the script ends.
keys Escape
wait_gone "Inside"
keys Down Enter
wait_text "SCRIPT STATUS 0"
wait_file "$STATION/BYE.TXT"

# ---- -NORETURN: the commands run and the script ends after them.
# The !exit item's launch file stayed behind; this start reads and deletes it,
# so the root menu opens with Quit highlighted.
start_station -NORETURN
wait_text "Alpha"
expect_highlighted "Quit"
[ -f "$STATION/LOCAL.BAT" ] && fail "the launch file of the !exit item was not deleted"
keys Up Up Enter
wait_text "First"
keys Enter
wait_text "SCRIPT STATUS 0"
wait_file "$STATION/FIRST.TXT"
if screen_has "Alpha"; then fail "the menu came back after -NORETURN"; fi

finish
