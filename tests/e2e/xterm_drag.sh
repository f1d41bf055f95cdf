#!/usr/bin/env bash
# A menu window dragged with a real mouse in a real xterm under Xvfb: the
# button pressed on the window's top frame line, the pointer moved while it
# is held and Del typed on the way, released; the new place saved with F10
# and found in the file, and the Del acted on after the release.
# Skips when xterm, Xvfb or xdotool is not installed.
# Usage: xterm_drag.sh <quinmox> <qmx_chart> <source dir>
set -u
QUINMOX=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools xterm Xvfb xdotool

make_work /tmp/qmxdrag.XXXXXX

# LOCAL.MNU: default settings (blanker off), root titled LOCAL at 10,6.
write_menu "$WORK/LOCAL.MNU" LOCAL 10 6 2 2 Alpha "About Alpha" 00 0 2 Beta "About Beta" 00 0
ln -s "$QUINMOX" "$WORK/quinmox"

start_xvfb
xterm_print_options
start_xterm -geometry 80x25 -b 0 -xrm 'XTerm*allowWindowOps: true' "${XTERM_PRINT[@]}" \
  -e sh -c "cd '$WORK' && ./quinmox; echo \$? > '$WORK/status'" || stop "no xterm window"
# The menu drawn: the mouse reports, turned on before it, are on too.
wait_for xterm_shows "Beta" || stop "no menu in the xterm"

# Cell size from the window (no inner border), and the centre of a cell.
geometry=$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: //p')
CW=$(( ${geometry%x*} / 80 ))
CH=$(( ${geometry#*x} / 25 ))
at() { xdotool mousemove --window "$WINDOW" $(( ($1 - 1) * CW + CW / 2 )) $(( ($2 - 1) * CH + CH / 2 )); }

at 12 6
sleep 0.2
xdotool mousedown 1
sleep 0.2
for column in 14 16 18 20; do
  at "$column" 9
  sleep 0.1
  [[ $column == 16 ]] && xdotool key Delete && sleep 0.1   # waits for the release
done
xdotool mouseup 1
sleep 0.3
xdotool key F10
sleep 0.5
xdotool key alt+x
wait_for test -s "$WORK/status" || fail "Alt+X did not end the editor"
[[ "$(cat "$WORK/status" 2>/dev/null)" == 1 ]] && pass "ended with status 1" ||
  fail "exit status $(cat "$WORK/status" 2>/dev/null)"
mapfile -t lines < <(tr -d '\r' <"$WORK/LOCAL.MNU")
[[ "${lines[17]} ${lines[18]}" == "18 9" ]] && pass "window dragged to 18,9 and saved" ||
  fail "saved place: ${lines[17]} ${lines[18]} (cell ${CW}x${CH})"
[[ "${lines[23]} ${lines[25]}" == "1 Beta" ]] && pass "the Del typed during the drag deleted Alpha" ||
  fail "saved entries: ${lines[23]} ${lines[25]}"

finish
