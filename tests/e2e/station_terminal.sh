#!/usr/bin/env bash
# The start script and the terminal, in tmux with a stand-in program that
# takes the terminal as the menu does (raw, no echo) and gives it back:
# - a menu back at once after a launch gets no word from the script;
# - one that takes longer than a second gets one line saying the menu is
#   starting again, and what is typed meanwhile is not echoed; the next
#   commands run with echo on again;
# - a program killed by a signal, with the alternate screen, mouse reports
#   and raw mode on, leaves a terminal that is set back, and says so;
# - a program folder that is not there yet is waited for, the seconds
#   counted on one line; keys typed meanwhile are neither echoed nor given
#   to the program once the folder is there.
# Usage: station_terminal.sh <quinmox> <qmx_chart> <source dir>
set -uo pipefail
SOURCE_DIR=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux
make_work /tmp/qmxterm.XXXXXX

st=$WORK/st
mkdir -p "$st"
cp "$SOURCE_DIR/station/menu.sh" "$st/menu.sh"
cat >"$st/quinmox" <<'EOF'
#!/bin/sh
back='C:\r\nCD C:\\\r\nMENU.BAT\r\n'
launch() { printf "REM \r\nREM 0\r\nREM 0\r\n$1\r\n$back" >LOCAL.BAT; }
menu() {   # the menu's hold of the terminal for $1 seconds
  saved=$(stty -g)
  stty raw -echo
  printf 'MENU %s IS UP\r\n' "$n"
  sleep "$1"
  stty "$saved"
}
n=$(($(cat RUNS 2>/dev/null || echo 0) + 1))
echo $n >RUNS
case $n in
  1) launch 'true' ;;
  2) menu 1.5; launch 'true' ;;
  3) sleep 4; menu 0.5; launch 'stty -a >MODE.TXT' ;;
  *) printf '\033[?1049h\033[?1000h\033[?1006h'; stty raw -echo; kill -9 $$ ;;
esac
EOF
chmod +x "$st/quinmox"

use_socket "qmxterm$$"
SESSION=term
tmux_conf
fresh_session "qmxterm$$" "cd /; sh '$st/menu.sh'; echo \"STATUS \$?\"; stty -a >'$WORK/after'; sleep 60"

wait_text "MENU 2 IS UP"
wait_for screen_has "starting the menu again" || fail "no word while the menu is slow to come back"
screen_has "MENU 3 IS UP" && fail "the word came too late to see"
check "no word when the menu came back at once" \
  test "$(screen_text | grep -c "starting the menu again")" = 1
keys typed
sleep 0.5   # time for an echo to show, well before the menu takes the terminal
check "keys typed while the menu is starting are not echoed" screen_lacks typed
wait_text "MENU 3 IS UP"
wait_text "STATUS 137"
check "the next commands ran with echo on" grep -q ' echo ' "$st/MODE.TXT"
check "a killed program is named" screen_has "ended by signal 9"
check "the terminal's modes are set back" all grep -q ' icanon ' "$WORK/after" -- grep -q ' echo ' "$WORK/after"
check "main screen and no mouse reports" \
  test "$(tm display -p -t "$SESSION" '#{alternate_on} #{mouse_any_flag}')" = "0 0"

# A stand-in that shows what it finds typed ahead, in a folder that comes
# only after a while.
mkdir -p "$WORK/prepared"
cat >"$WORK/prepared/quinmox" <<'EOF'
#!/bin/sh
saved=$(stty -g)
stty raw -echo min 0 time 5
got=$(dd bs=64 count=1 2>/dev/null)
stty "$saved"
echo "PROGRAM GOT [$got]"
exit 1
EOF
chmod +x "$WORK/prepared/quinmox"
fresh_session "qmxterm$$" "cd /; QMX_HOME='$WORK/later' sh '$st/menu.sh'; echo \"STATUS \$?\"; sleep 60"
wait_text "menu.sh: Waiting for the program folder ... (1 s)"
keys typed Enter
sleep 0.5
check "keys typed while the folder is away are not echoed" screen_lacks typed
mv "$WORK/prepared" "$WORK/later"
wait_text "STATUS 1"
check "nor given to the program" screen_has "PROGRAM GOT []"
check "the waiting line is gone" screen_lacks "Waiting for the program folder"

finish
