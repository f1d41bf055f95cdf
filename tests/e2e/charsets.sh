#!/usr/bin/env bash
# End-to-end test of the terminal's character sets and REP in tmux: the demo
# menu drawn with REP shows exactly the cells it shows without (and REP was
# sent); the same menu in the line-drawing set (LANG=C) and in ASCII
# (QMX_CHARSET=ascii), checked cell by cell; the chart's glyph grid in the
# line-drawing set; typed ISO 8859-1 letters and Alt+5-8 read as keys. The
# screen is read from a second tmux attached to the first as a UTF-8 client,
# so line-drawing cells are checked as the glyphs a person sees.
# Usage: charsets.sh <quinmox> <qmx_chart> <source dir>
set -u
QUINMOX=$(realpath "$1")
CHART=$(realpath "$2")
SOURCE_DIR=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux

make_work
STARTS=0
VIEW="qmx-charsets-view-$$"
OWN_SOCKETS+=("$VIEW")
use_socket "qmx-charsets-$$-0"
tmux_conf
make_station "$QUINMOX" "$SOURCE_DIR/demo/LOCAL.MNU"
SESSION=qmx

# The screen as the UTF-8 client sees it, the title bar's clock blanked so
# that two runs compare.
view_text() { tmux -L "$VIEW" capture-pane -t view -p | sed -E 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9 ]{2} [0-9:]{8} [0-9]{4}/<clock>/'; }
view_row() { view_text | sed -n "${1}p"; }
view_has() { [[ "$(view_text)" == *"$1"* ]]; }
view_is() { [[ "$(view_text)" == "$1" ]]; }
# The view the same over three reads 0.3 s apart: the screen is drawn.
view_settled() {
  local first
  first=$(view_text)
  sleep 0.3
  view_is "$first" || return 1
  sleep 0.3
  view_is "$first"
}
view_attached() { [[ "$(tm display -p -t qmx '#{session_attached}')" -ge 1 ]]; }

# Starts a program in a fresh 80x25 session with these environment settings;
# its output to the terminal is kept in $WORK/out.
start() {
  tmux -L "$VIEW" kill-server >/dev/null 2>&1
  tm kill-server >/dev/null 2>&1
  STARTS=$((STARTS + 1))
  use_socket "qmx-charsets-$$-$STARTS"
  : >"$WORK/out"
  rm -f "$WORK/go"
  tm -f "$WORK/tmux.conf" new-session -d -s qmx -x 80 -y 25 \
    "cd '$STATION'; while [ ! -e '$WORK/go' ]; do sleep 0.05; done
     env -u TMUX -u QUINMOX -u LC_ALL -u LC_CTYPE -u QMX_CHARSET -u QMX_REP $*; sleep 600"
  tm pipe-pane -t qmx -O "cat >>'$WORK/out'"
  tmux -L "$VIEW" -f "$WORK/tmux.conf" new-session -d -s view -x 80 -y 25 \
    "env -u TMUX LANG=C.UTF-8 tmux -L '$SOCKET' attach -t qmx"
  wait_for view_attached || fail "the view did not attach"
  touch "$WORK/go"
}

sent_rep() { grep -qaP '\e\[\d*b' "$WORK/out"; }

row_is() { [[ "$(view_row "$1")" == "$2" ]]; }
expect_row() {
  wait_for row_is "$1" "$2" && pass "$3" || fail "$3: row $1 is '$(view_row "$1")', want '$2'"
}

# ---- REP: the same cells as without it ------------------------------------------
start LANG=C.UTF-8 QMX_REP=0 ./quinmox -NOEDIT
wait_for view_has "Leave the menu" || fail "no demo menu without REP"
wait_for view_settled
PLAIN=$(view_text)
sent_rep && fail "REP sent with QMX_REP=0" || pass "no REP with QMX_REP=0"

start LANG=C.UTF-8 ./quinmox -NOEDIT
wait_for view_has "Leave the menu" || fail "no demo menu with REP"
wait_for view_is "$PLAIN" && pass "with REP every cell as without" ||
  fail "REP screen differs: $(diff <(echo "$PLAIN") <(view_text) | head -5)"
sent_rep && pass "REP sent under tmux" || fail "no REP sent under tmux"
expect_row 1 "┌$(printf '─%.0s' {1..78})┐" "UTF-8: title bar frame"
expect_row 4 "$(printf '▒%.0s' {1..80})" "UTF-8: desktop row"
keys Down Enter
wait_for view_has "TOOLS" && pass "REP: a submenu opens" || fail "REP: no submenu"
expect_row 10 "▒▒▒│ Protected      │▒▒▒▒║ Write a note ║$(printf '▒%.0s' {1..39})" "UTF-8: submenu row"

# ---- Without UTF-8: the VT100 line-drawing set, then ASCII ---------------------
start LANG=C ./quinmox -NOEDIT
wait_for view_has "Leave the menu" || fail "no demo menu with LANG=C"
wait_for view_settled
grep -qa $'\e)0' "$WORK/out" && ! LC_ALL=C grep -qaP '[\x80-\xff]' "$WORK/out" &&
  pass "LANG=C: line-drawing set, no UTF-8 sent" || fail "LANG=C: output not 7-bit line drawing"
expect_row 1 "┌$(printf '─%.0s' {1..78})┐" "line drawing: title bar frame"
expect_row 4 "$(printf '▒%.0s' {1..80})" "line drawing: desktop shade"
expect_row 5 "▒▒▒┌────────────────┐$(printf '▒%.0s' {1..59})" "line drawing: double frame drawn single"
expect_row 8 "▒▒▒│ Round trip     │$(printf '▒%.0s' {1..59})" "line drawing: entry row"
keys Down Enter
wait_for view_has "TOOLS" && pass "line drawing: a submenu opens" || fail "line drawing: no submenu"

start LANG=C.UTF-8 QMX_CHARSET=ascii ./quinmox -NOEDIT
wait_for view_has "Leave the menu" || fail "no demo menu with QMX_CHARSET=ascii"
expect_row 1 "+$(printf -- '-%.0s' {1..78})+" "ascii: title bar frame"
expect_row 4 "$(printf ':%.0s' {1..80})" "ascii: desktop shade"
expect_row 5 ":::+================+$(printf ':%.0s' {1..59})" "ascii: double frame"
expect_row 8 ":::| Round trip     |$(printf ':%.0s' {1..59})" "ascii: entry row"

# ---- The chart in the line-drawing set: glyph grid and typed keys ---------------
LOG="$WORK/chart.log"
start LANG=C "'$CHART'" "'$LOG'"
wait_for grep -qs READY "$LOG" || fail "chart did not start with LANG=C"
wait_for view_has "QMX CHART"
row_holds() { [[ "$(view_row "$1")" == *"$2"* ]]; }
wait_for row_holds 14 "▒ ▒ ▒ │ ┤ ┤ ┤ ┐ ┐ ┤ │ ┐ ┘ ┘ ┘ ┐" && pass "chart: box row B in line drawing" ||
  fail "chart row B: $(view_row 14)"
wait_for row_holds 15 "└ ┴ ┬ ├ ─ ┼ ├ ├ └ ┌ ┴ ┬ ├ ─ ┼ ┴" && pass "chart: box row C in line drawing" ||
  fail "chart row C: $(view_row 15)"
expect_key() {
  local before
  before=$(grep -c . "$LOG")
  keys "$@"
  wait_for log_grew "$LOG" "$before"
  sed -n "$((before + 1)),\$p" "$LOG" | tr '\n' ' '
}
got=$(expect_key -H e9 fc)
[[ "$got" == "130 129 " ]] && pass "ISO 8859-1 é ü typed as 130 129" || fail "typed é ü: '$got'"
got=$(expect_key M-5)
[[ "$got" == "1108 " ]] && pass "Alt+5 is Alt+F5" || fail "Alt+5: '$got'"
got=$(expect_key M-8)
[[ "$got" == "1111 " ]] && pass "Alt+8 is Alt+F8" || fail "Alt+8: '$got'"

finish
