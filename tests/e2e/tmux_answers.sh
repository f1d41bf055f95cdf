#!/usr/bin/env bash
# tmux with TERM=xterm: the program asks the terminal what it is, tmux says
# tmux, and the desktop's frame lines and fill come out whole (tmux repeats
# no UTF-8 glyph, so REP for one would leave gaps). Once with TMUX unset (as
# in an ssh login from inside tmux: the answer alone tells), once with it set.
# Usage: tmux_answers.sh <quinmox> <qmx_chart> <source dir>
set -u
QUINMOX=$(realpath "$1") SOURCE_DIR=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux

make_work /tmp/qmxanswers.XXXXXX
SESSION=answers
FAIL_SHOWS_SCREEN=1
make_station "$QUINMOX" "$SOURCE_DIR/demo/LOCAL.MNU"
tmux_conf xterm

# Rows 1, 3 and 4 (the title bar's frame lines, the fill) have no gap.
whole() {
  local r line
  for r in 1 3 4; do
    line=$(row "$r")
    [[ ${#line} == 80 && "$line" != *" "* ]] || return 1
  done
}
for tmux_env in unset set; do
  unset_tmux=""
  [[ $tmux_env == unset ]] && unset_tmux="-u TMUX"
  fresh_session "qmx-answers-$$" \
    "cd '$STATION' && env $unset_tmux -u QMX_REP -u QMX_CHARSET -u LC_ALL LANG=C.UTF-8 TERM=xterm ./quinmox; sleep 60"
  wait_for screen_has "Leave the menu" || fail "TMUX $tmux_env: no menu"
  check_soon "TMUX $tmux_env: the frame lines and the fill whole" whole
done

finish
