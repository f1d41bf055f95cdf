#!/usr/bin/env bash
# The program in tmux windows of the sizes people have: 80x24 shows the
# screen's rows 2-25, 80x25 all of it, 100x30 and 132x43 the screen centred
# with black around it; the hidden cursor on the highlighted entry and a
# click on an entry launching it at each size (one beside the screen does
# nothing); a resize from 25 rows to 24 and back shows each form at once.
# Usage: screen_sizes.sh <quinmox> <qmx_chart> <source dir>
set -u
export LC_ALL=C.UTF-8
QUINMOX=$(realpath "$1")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux

make_work /tmp/qmxsizes.XXXXXX
SESSION=sizes
FAIL_SHOWS_SCREEN=1
make_station "$QUINMOX"
# A root menu at 10,6: its items Alpha and Beta on rows 9 and 10.
write_menu "$STATION/LOCAL.MNU" "MAIN" 10 6 2 2 Alpha "About Alpha" 00 1 "echo alpha" \
  2 Beta "About Beta" 00 1 "echo beta"
# Runs the menu once for each go.N file, keeping the launch file of run N.
cat >"$WORK/runs.sh" <<EOF
cd '$STATION' || exit 1
n=0
while :; do
  while [ ! -e '$WORK'/go.\$n ]; do sleep 0.05; done
  ./quinmox -NOEDIT
  echo \$? >'$WORK'/status.\$n
  mv LOCAL.BAT '$WORK'/launched.\$n 2>/dev/null
  n=\$((n + 1))
done
EOF
# No history: a window that grows cannot pull the top row back from it, so
# the screen shown after a resize is the program's own.
tmux_conf tmux-256color "set -g history-limit 0"
use_socket "qmx-sizes-$$"
tm -f "$WORK/tmux.conf" new-session -d -s "$SESSION" -x 80 -y 25 "sh '$WORK/runs.sh'"

# The screen as tmux shows it, trailing blanks cut and the clock left out.
shown() { screen_text | sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/<clock>/; s/ *$//'; }
# The full screen as it shows at 80x25, placed LEFT columns and TOP rows in
# (TOP -1: without its first row) on a terminal of ROWS rows.
placed() {
  local left=$1 top=$2 rows=$3 pad
  pad=$(printf '%*s' "$left" '')
  for ((r = 0; r < top; r++)); do echo; done
  echo "$FULL" | sed -n "$((top < 0 ? 2 : 1)),25p" | sed "s/^/$pad/; s/^ *\$//"
  for ((r = top + 25; r < rows; r++)); do echo; done
}
shows_placed() { [[ "$(shown)" == "$(placed "$@")" ]]; }
# Resizes the window and waits until the program's terminal has the size
# (tmux resizes the pane a little later than its own screen).
resize() {
  tm resize-window -t "$SESSION" -x "$1" -y "$2"
  wait_for pane_is "$1" "$2" || fail "the pane did not become $1x$2"
}
pane_is() { [[ "$(stty -F "$(tm display -p -t "$SESSION" '#{pane_tty}')" size 2>/dev/null)" == "$2 $1" ]]; }
cursor_at() { [[ "$(tm display -p -t "$SESSION" '#{cursor_x},#{cursor_y}')" == "$1,$2" ]]; }
click() { keys -l $'\e'"[<0;$1;$2M"$'\e'"[<0;$1;$2m"; }

RUN=0
start_run() {
  touch "$WORK/go.$RUN"
  wait_for screen_has "Beta" || fail "run $RUN: no menu at $1"
}
# Clicks Beta (PC column 13, row 10) through the placement; the run ends
# with its launch file.
click_beta() {
  local size=$1 left=$2 top=$3
  click $((13 + left)) $((10 + top))
  if wait_for test -s "$WORK/status.$RUN"; then
    grep -q "echo beta" "$WORK/launched.$RUN" 2>/dev/null && pass "$size: a click on Beta launches it" ||
      fail "$size: the launch file holds $(cat "$WORK/launched.$RUN" 2>/dev/null)"
  else
    fail "$size: a click on Beta launched nothing"
  fi
  RUN=$((RUN + 1))
}

# ---- 80x25: the reference, and a resize to 24 rows and back
start_run 80x25
wait_for row_has 1 "┌" || fail "80x25: no title bar frame on row 1"
FULL=$(shown)
[[ "$FULL" == *"MAIN"* && $(echo "$FULL" | wc -l) == 25 ]] || fail "80x25: screen $FULL"
resize 80 24
check_soon "resized to 80x24: rows 2-25" shows_placed 0 -1 24
resize 80 25
check_soon "back at 80x25: every row" shows_placed 0 0 25
resize 80 24
check_soon "80x24 again: rows 2-25" shows_placed 0 -1 24
click_beta "80x24 after a resize" 0 -1

# ---- Each size from the start: contents, then a click
for size in 80x24:0:-1 80x25:0:0 100x30:10:2 132x43:26:9; do
  IFS=: read -r geometry left top <<<"$size"
  resize "${geometry%x*}" "${geometry#*x}"
  start_run "$geometry"
  check_soon "$geometry: the screen at $left,$top" shows_placed "$left" "$top" "${geometry#*x}"
  # The hidden cursor rests on Alpha's first letter (PC column 12, row 9).
  check_soon "$geometry: the cursor on the highlighted entry" cursor_at $((11 + left)) $((8 + top))
  if [[ $geometry == 100x30 ]]; then
    # Black around it: the rows above and the bands beside the screen's rows.
    black=$'\e\\[(39;)?40m|\e\\[39m\e\\[40m'
    edges() {
      mapfile -t ROWS < <(tm capture-pane -p -e -N -t "$SESSION")
      [[ "${ROWS[0]}" =~ ^($black)" "{100}$ && "${ROWS[2]}" =~ ^" "{10}$'\e'.*($black)" "{10}$ ]]
    }
    check_soon "100x30: black above and beside the screen" edges
    # Beside the screen, on Beta's row: dropped.
    click 5 12
    sleep 0.5
    [[ ! -e "$WORK/status.$RUN" ]] && pass "100x30: a click beside the screen does nothing" ||
      fail "100x30: a click beside the screen ended the run"
  fi
  click_beta "$geometry" "$left" "$top"
done

finish
