#!/usr/bin/env bash
# Out of memory in a real terminal: a 9 MB menu file under a small address
# space limit ends through the run-time abort, not a crash: status 3,
# "Abnormal program termination", and the terminal given back (main screen,
# no mouse tracking, the line discipline as it was).
# Usage: out_of_memory.sh <quinmox> <qmx_chart> <source dir>
set -u
QUINMOX=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux awk
# The sanitizers reserve more address space than any small limit allows.
ldd "$QUINMOX" 2>/dev/null | grep -q 'libasan\|libubsan' && skip "a sanitizer build cannot run under ulimit -v"

make_work /tmp/qmxoom.XXXXXX
make_station "$QUINMOX"
# 16 x 16 submenus of 4 items of 100 lines: about 100,000 lines.
awk 'BEGIN {
  ORS = "\r\n"; x = sprintf("%90s", ""); gsub(/ /, "X", x)
  print "QUINMOX MENU FILE"; print "WARNING!!  WARNING!!  DO NOT MODIFY THIS MENU FILE!"
  split("63 63 63 15 31 31 31 79 47 177 60", s, " "); for (i = 1; i <= 11; i++) print s[i]
  menu("", 2)
}
function menu(name, depth,   i, l) {
  print name; print ""; print "00"; print ""; print 1; print 4; print 63; print 63; print 63; print 15
  if (depth == 0) {
    print 4
    for (i = 0; i < 4; i++) { print 2; print "Item" i; print ""; print "00"; print 100; for (l = 0; l < 100; l++) print x }
    return
  }
  print 16
  for (i = 0; i < 16; i++) { print 1; menu("Sub" i, depth - 1) }
}' >"$STATION/BIG.MNU"

SESSION=oom
tmux_conf tmux-256color
stty_before="$WORK/stty.before"
stty_after="$WORK/stty.after"
fresh_session qmxoom$$ "cd '$STATION' && stty -g >'$stty_before' && (ulimit -v 8000; ./quinmox -MBIG.MNU); \
echo \"STATUS \$?\"; stty -g >'$stty_after'; sleep 600"
wait_text "STATUS "
check "status 3" screen_has "STATUS 3"
check "the abort's message" screen_has "Abnormal program termination"
check "back on the main screen" test "$(tm display -p -t "$SESSION" '#{alternate_on}')" = 0
check "no mouse tracking" test "$(tm display -p -t "$SESSION" '#{mouse_any_flag}#{mouse_button_flag}#{mouse_standard_flag}')" = 000
wait_file "$stty_after"
check "terminal modes as before" cmp -s "$stty_before" "$stty_after"
finish
