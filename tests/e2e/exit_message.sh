#!/usr/bin/env bash
# The exit message in a real terminal: a refused station name that carries
# control sequences (a window title, a screen clear, a bell) is shown with
# their code page 437 glyphs, and none of them reaches tmux as a control.
# Usage: exit_message.sh <quinmox> <qmx_chart> <source dir>
set -u
QUINMOX=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux

make_work /tmp/qmxexitmsg.XXXXXX
use_socket qmxexitmsg$$
SESSION=msg
tmux_conf tmux-256color "set -g allow-rename on"
ln -s "$QUINMOX" "$WORK/quinmox"
value=$(printf 'a\033]2;PWNED\007\033[2Jb')
tm -f "$WORK/tmux.conf" new-session -d -s msg -x 80 -y 25 \
  "cd '$WORK' && env QUINMOX='$value' TERM=tmux-256color ./quinmox -NOEDIT; echo \"STATUS \$?\"; sleep 600"

wait_for screen_has "STATUS "
screen=$(tm capture-pane -p -J -t msg)
want='QUINMOX: Station name "a←]2;PWNED•←[2Jb" has characters a DOS file name cannot hold'
[[ "$screen" == *"$want"* ]] || fail "message not shown with glyphs:"$'\n'"$screen"
[[ "$screen" == *"STATUS 2"* ]] || fail "status is not 2"
title=$(tm display -p -t msg '#{pane_title}')
[[ "$title" != *PWNED* ]] || fail "the window title was changed to $title"
finish
