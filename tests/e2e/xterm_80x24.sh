#!/usr/bin/env bash
# A stock xterm at its default 80x24 (window operations off, so the request
# for 25 rows is refused) shows the menu, not the notice: the screen's rows
# 2-25, read from a screenshot of the window (ImageMagick's import) by the
# colour of a cell of the title bar and of the highlight bar. Skips when
# xterm, Xvfb, xdotool or ImageMagick is not installed.
# Usage: xterm_80x24.sh <quinmox> <qmx_chart> <source dir>
set -u
QUINMOX=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools xterm Xvfb xdotool import convert

make_work
start_xvfb
make_station "$QUINMOX"
# A root menu at 10,6: the highlight bar on Alpha (PC row 9), Beta below it.
write_menu "$STATION/LOCAL.MNU" "MAIN" 10 6 2 2 Alpha "About Alpha" 00 0 2 Beta "About Beta" 00 0

start_xterm -geometry 80x24 -e env -u QMX_REP sh -c "cd '$STATION' && ./quinmox -NOEDIT; sleep 60" ||
  stop "no xterm window"
# The cell size from the window's size (xterm's inner border is 2 pixels).
read -r WIDTH HEIGHT < <(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
CELL_W=$(((WIDTH - 4) / 80)) CELL_H=$(((HEIGHT - 4) / 24))

# The colour "r,g,b" at the middle of the terminal's cell (1-based column
# and row) in the last screenshot.
shoot() { import -window "$WINDOW" "$WORK/shot.png" 2>/dev/null; }
pixel() {
  local x=$((2 + ($1 - 1) * CELL_W + CELL_W / 2)) y=$((2 + ($2 - 1) * CELL_H + CELL_H / 2))
  convert "$WORK/shot.png" -format "%[fx:int(255*p{$x,$y}.r)],%[fx:int(255*p{$x,$y}.g)],%[fx:int(255*p{$x,$y}.b)]" info:
}
# xterm's default colours for ANSI blue, black and cyan.
BLUE=0,0,238 BLACK=0,0,0 CYAN=0,205,205
# Terminal row 1 is the title bar's text row (PC row 2); the bar on Alpha
# is on terminal row 8 (PC row 9), Beta on row 9.
menu_shown() { shoot && [[ "$(pixel 2 1)" == "$BLUE" ]]; }
check_soon "80x24: the title bar's text row on the terminal's top row" menu_shown
[[ "$(pixel 11 8)" == "$BLACK" ]] && pass "80x24: the highlight bar on Alpha" || fail "bar cell: $(pixel 11 8)"
[[ "$(pixel 11 9)" == "$CYAN" ]] && pass "80x24: Beta below it in the menu's colour" || fail "Beta cell: $(pixel 11 9)"
height=$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: [0-9]*x//p')
[[ "$height" == "$HEIGHT" ]] && pass "the window kept its 24 rows" || fail "the window's height: $HEIGHT -> $height"

finish
