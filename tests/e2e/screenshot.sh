#!/usr/bin/env bash
# The README's picture: scripts/screenshot, run on the built program, makes
# exactly the committed screenshots/demo-menu.svg. And the mouse pointer: no
# pointer cell is drawn before the terminal has reported a mouse position,
# and one is drawn where the mouse is once it has.
# Usage: screenshot.sh <quinmox> <qmx_chart> <source dir>
set -u
QUINMOX=$(realpath "$1") SOURCE_DIR=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux python3
make_work
use_socket "qmx-shot-e2e-$$"
SESSION=ptr

if python3 "$SOURCE_DIR/scripts/screenshot" --quinmox "$QUINMOX" --output "$WORK/shot.svg"; then
  cmp -s "$WORK/shot.svg" "$SOURCE_DIR/screenshots/demo-menu.svg" && pass "screenshot is the committed one" ||
    fail "screenshots/demo-menu.svg differs from what scripts/screenshot makes now; run scripts/screenshot and commit it"
else
  fail "scripts/screenshot failed"
fi

# (fg, bg) of cells, read with the screenshot's own parser.
cell_style() {
  tm capture-pane -t ptr -p -e -N >"$WORK/capture"
  python3 - "$SOURCE_DIR/scripts/screenshot" "$WORK/capture" "$@" <<'PY'
import importlib.machinery, importlib.util, sys
loader = importlib.machinery.SourceFileLoader("shot", sys.argv[1])
module_info = importlib.util.spec_from_loader("shot", loader)
shot = importlib.util.module_from_spec(module_info)
loader.exec_module(shot)
cells = shot.cells_of(open(sys.argv[2], encoding="utf-8").read())
for place in sys.argv[3:]:
    column, row = map(int, place.split(","))
    _, fg, bg = cells[row - 1][column - 1]
    print("%d/%d" % (fg, bg), end=" ")
PY
}

make_station "$QUINMOX" "$SOURCE_DIR/demo/LOCAL.MNU"
tmux_conf
tm -f "$WORK/tmux.conf" new-session -d -s ptr -x 80 -y 25 \
  "cd '$STATION' && env -u QUINMOX -u LC_ALL -u LC_CTYPE -u QMX_CHARSET LANG=C.UTF-8 QMX_REP=0 ./quinmox -NOEDIT; sleep 30"
wait_for screen_has "QUINMOX DEMO"
sleep 0.3
read -r start next <<<"$(cell_style 2,2 3,2)"
[[ "$start" == "$next" ]] && pass "no pointer cell before the terminal reports the mouse" ||
  fail "cell 2,2 is $start, its neighbour $next: a stray pointer"
keys -H 1b 5b 3c 33 35 3b 31 30 3b 32 4d   # ESC [ < 35 ; 10 ; 2 M: moved to 10,2
# The pointer swaps the colours of the cell under it.
pointer_at_10_2() {
  read -r at beside <<<"$(cell_style 10,2 11,2)"
  [[ "$at" == "${beside#*/}/${beside%/*}" ]]
}
wait_for -t 30 pointer_at_10_2 && pass "pointer drawn where the mouse was reported" ||
  fail "cell 10,2 is $at beside $beside: no pointer after a mouse report"

finish
