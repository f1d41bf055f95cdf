#!/usr/bin/env bash
# Keys typed before the program shows its screen (while the command before
# it still runs) change nothing, in run mode and in edit mode; keys typed
# once the screen is up are kept.
# Usage: early_keys.sh <quinmox> <qmx_chart> <source dir>
set -u
export LC_ALL=C.UTF-8
QUINMOX=$(realpath "$1")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux

make_work /tmp/qmxearly.XXXXXX
use_socket "qmx-early-$$"
SESSION=early
FAIL_SHOWS_SCREEN=1

write_menu "$WORK/LOCAL.MNU" LOCAL 10 6 2 2 Alpha "About Alpha" 00 0 2 Beta "About Beta" 00 0
ln -s "$QUINMOX" "$WORK/quinmox"
tmux_conf
# Each program starts once its flag file is there, so the keys below are
# typed while the shell before it runs.
tm -f "$WORK/tmux.conf" new-session -d -s early -x 80 -y 25 \
  "cd '$WORK' && while [ ! -e go1 ]; do sleep 0.1; done; ./quinmox -NOEDIT; echo \$? >status1;
   while [ ! -e go2 ]; do sleep 0.1; done; ./quinmox; echo \$? >status2; sleep 60"

# ---- Run mode: Down and Enter typed early would launch Beta
sleep 0.3
keys Down Enter
touch "$WORK/go1"
check_soon "run mode shows the menu" row_has 25 "About"
sleep 0.5
check "early keys in run mode did nothing" all row_has 25 "About Alpha" -- not test -e "$WORK/status1"
keys Down
check_soon "a key after the first frame is kept" row_has 25 "About Beta"
keys Enter
check_soon "Beta launched" test -e "$WORK/status1"
check "launch status 0" [ "$(cat "$WORK/status1")" = 0 ]

# ---- Edit mode: Down and F10 typed early would move the bar and save
keys Down F10
touch "$WORK/go2"
check_soon "edit mode shows the menu" row_has 2 "LOCAL.MNU"
sleep 0.5
check "early keys in edit mode did nothing" all row_has 25 "About Alpha" -- not test -e "$WORK/LOCAL.BAK"
keys Down
check_soon "edit mode takes keys after the first frame" row_has 25 "About Beta"
keys M-x
check_soon "Alt+X ends the editor" test -e "$WORK/status2"
check "editor status 1" [ "$(cat "$WORK/status2")" = 1 ]

finish
