#!/usr/bin/env bash
# End-to-end test of REP and the line-drawing set in a real xterm under Xvfb:
# the demo menu as xterm shows it (printed by xterm's own print-everything,
# bound to F12) is the same with REP as without, and in the line-drawing set
# (LANG=C) it shows lines, corners and the shade. Skips when xterm, Xvfb or
# xdotool is not installed.
# Usage: xterm_rep.sh <quinmox> <qmx_chart> <source dir>
set -u
QUINMOX=$(realpath "$1")
SOURCE_DIR=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools xterm Xvfb xdotool

make_work
start_xvfb
make_station "$QUINMOX" "$SOURCE_DIR/demo/LOCAL.MNU"

# Runs the demo in a fresh xterm with these settings and prints what xterm
# shows into $WORK/$1.txt (the title bar's clock blanked) once the menu is up
# and two prints in a row agree. With PRINT_ATTRIBUTES=1 xterm marks the
# cells of its line-drawing set with SO (and prints colours, dropped here).
shown() { xterm_screen | LC_ALL=C.UTF-8 sed -E 's/[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9 ]{2} [0-9:]{8} [0-9]{4}/<clock>/'; }
settled() {
  local now
  now=$(shown)
  [[ "$now" == *"Leave the menu"* && "$now" == "$LAST_SHOWN" ]] && return 0
  LAST_SHOWN=$now
  return 1
}
show_demo() {
  local name=$1 lang=$2
  shift 2
  xterm_print_options
  LANG=$lang start_xterm -geometry 80x25 "${XTERM_PRINT[@]}" -xrm "XTerm*printAttributes: ${PRINT_ATTRIBUTES:-0}" \
    -e env -u QUINMOX -u LC_ALL -u LC_CTYPE -u QMX_CHARSET -u QMX_REP "$@" \
    sh -c "cd '$STATION' && ./quinmox -NOEDIT; sleep 30" || { fail "$name: no xterm window"; return; }
  LAST_SHOWN=""
  wait_for settled || fail "$name: the menu did not settle"
  echo "$LAST_SHOWN" >"$WORK/$name.txt"
  stop_xterm
}

show_demo plain C.UTF-8 QMX_REP=0
show_demo rep C.UTF-8
grep -q "Leave the menu" "$WORK/rep.txt" && pass "REP: the demo menu in xterm" || fail "REP: no menu printed"
cmp -s "$WORK/plain.txt" "$WORK/rep.txt" && pass "REP: every cell as without REP" ||
  fail "REP screen differs: $(diff "$WORK/plain.txt" "$WORK/rep.txt" | head -5)"
[[ "$(sed -n 4p "$WORK/rep.txt")" == "$(printf '▒%.0s' {1..80})" ]] && pass "REP: desktop row of shades" ||
  fail "REP: desktop row '$(sed -n 4p "$WORK/rep.txt")'"

PRINT_ATTRIBUTES=1 show_demo line C
grep -q "Leave the menu" "$WORK/line.txt" && pass "LANG=C: the demo menu in xterm" || fail "LANG=C: no menu printed"
! LC_ALL=C grep -qP '[\x80-\xff]' "$WORK/line.txt" && pass "LANG=C: 7-bit only" || fail "LANG=C: 8-bit bytes on screen"
[[ "$(sed -n 1p "$WORK/line.txt" | tr -d '\016\017')" == "l$(printf 'q%.0s' {1..78})k" &&
   "$(sed -n 1p "$WORK/line.txt")" == $'\016l'* ]] && pass "LANG=C: title frame in the line-drawing set" ||
  fail "LANG=C: title row $(sed -n 1p "$WORK/line.txt" | od -c | head -2)"
[[ "$(sed -n 4p "$WORK/line.txt")" == *$'\016a'* && "$(sed -n 4p "$WORK/line.txt" | tr -d '\016\017')" == "$(printf 'a%.0s' {1..80})" ]] &&
  pass "LANG=C: desktop shade in the line-drawing set" || fail "LANG=C: desktop row $(sed -n 4p "$WORK/line.txt" | od -c | head -2)"

finish
