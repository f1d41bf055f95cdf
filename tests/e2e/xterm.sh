#!/usr/bin/env bash
# End-to-end test of the terminal backend in a real xterm under Xvfb: the
# 80x24 window asked to become 80x25 and given its size back at exit (but
# not after the user resized it), the keys of the key table as xterm sends
# them, and a mouse click. Skips when xterm, Xvfb or xdotool is not installed.
# Usage: xterm.sh <quinmox> <qmx_chart> <source dir>
set -u
CHART=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools xterm Xvfb xdotool

make_work
start_xvfb

LOG="$WORK/chart.log"
start_xterm -geometry 80x24 -xrm 'XTerm*allowWindowOps: true' \
  -e sh -c "while [ ! -e '$WORK/go' ]; do sleep 0.05; done; '$CHART' '$LOG'; echo \$? > '$WORK/status'
            while [ ! -e '$WORK/go2' ]; do sleep 0.05; done; '$CHART' '$WORK/chart2.log'
            printf '\\033]2;chart2 ended\\007'; sleep 30" ||
  stop "no xterm window"
height() { xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: [0-9]*x//p'; }
height_is() { [[ $(( $(height) )) -eq $1 ]]; }
taller_than() { [[ $(( $(height) )) -gt $1 ]]; }
last_line_is() { [[ "$(tail -1 "$LOG")" == "$1" ]]; }
# The rows of the terminal of the chart whose log is $1, as the kernel has them.
chart_rows() { stty -F "/proc/$(sed -n 's/^PID //p' "$1")/fd/0" size 2>/dev/null | cut -d' ' -f1; }
rows_not() { [[ -n "$(chart_rows "$1")" && "$(chart_rows "$1")" != "$2" ]]; }
title_is() { [[ "$(xdotool getwindowname "$WINDOW" 2>/dev/null)" == "$1" ]]; }
HEIGHT24=$(( $(height) ))
touch "$WORK/go"
wait_for grep -qs READY "$LOG" || stop "chart did not start in xterm"

KEYS=(
  F1 1059 F2 1060 F3 1061 F4 1062 F5 1063 F6 1064 F7 1065 F8 1066 F9 1067 F10 1068
  shift+F5 1088 shift+F6 1089 shift+F7 1090 shift+F8 1091
  alt+F5 1108 alt+F6 1109 alt+F7 1110 alt+F8 1111
  alt+e 1018 alt+i 1023 alt+p 1025 alt+d 1032 alt+x 1045 alt+c 1046 alt+b 1048 alt+m 1050
  Home 1071 Up 1072 Prior 1073 Left 1075 Right 1077 End 1079 Down 1080 Next 1081
  Insert 1082 Delete 1083 ctrl+Delete 1147 BackSpace 8 Tab 9 Return 13 Escape 27 space 32
  eacute 130
)
for ((k = 0; k < ${#KEYS[@]}; k += 2)); do
  before=$(grep -c . "$LOG")
  xdotool key "${KEYS[k]}" 2>/dev/null
  if wait_for log_grew "$LOG" "$before"; then
    got=$(tail -1 "$LOG")
    [[ "$got" == "${KEYS[k + 1]}" ]] && pass "${KEYS[k]} -> $got" || fail "${KEYS[k]}: got $got, want ${KEYS[k + 1]}"
  else
    fail "${KEYS[k]}: nothing logged"
  fi
done
xdotool key ctrl+c 2>/dev/null
wait_for last_line_is BREAK && pass "Ctrl-C is a break" || fail "Ctrl-C not a break"
xdotool mousemove --window "$WINDOW" 100 50 click 1 2>/dev/null
wait_for grep -q "^MOUSE 4 0" "$LOG" && pass "mouse click reported" || fail "no mouse click"

HEIGHT25=$(( $(height) ))
xdotool key Escape Escape 2>/dev/null
wait_for test -s "$WORK/status" || fail "Esc Esc did not end the chart"
[[ "$(cat "$WORK/status" 2>/dev/null)" == 0 ]] && pass "exit status 0" || fail "exit status $(cat "$WORK/status" 2>/dev/null)"
[[ $HEIGHT25 -gt $HEIGHT24 ]] && pass "asked for 80x25: height $HEIGHT24 -> $HEIGHT25" || fail "window not enlarged ($HEIGHT24, $HEIGHT25)"
wait_for height_is "$HEIGHT24" && pass "size given back at exit" || fail "size not given back: $(height)"

# A window the user resized while the chart ran keeps the user's size.
touch "$WORK/go2"
wait_for grep -qs READY "$WORK/chart2.log" || fail "second chart did not start"
wait_for taller_than "$HEIGHT24" || fail "second start: window not enlarged"
xdotool windowsize "$WINDOW" 600 500 2>/dev/null
wait_for height_is 500 || fail "window not resized by hand"
wait_for rows_not "$WORK/chart2.log" 25 || fail "the chart's terminal kept 25 rows"
xdotool key Escape Escape 2>/dev/null
wait_for grep -qs END "$WORK/chart2.log" || fail "Esc Esc did not end the second chart"
# The title set after the chart ended: xterm has acted on all the chart wrote.
wait_for title_is "chart2 ended" || fail "no title after the second chart"
[[ $(( $(height) )) -eq 500 ]] && pass "a size set by hand is kept at exit" || fail "size changed at exit: $(height)"

finish
