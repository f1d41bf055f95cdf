#!/usr/bin/env bash
# The exit message in a real terminal: a refused station name that carries
# control sequences (a window title, a screen clear, a bell) is shown with
# their code page 437 glyphs, and none of them reaches tmux as a control.
# Usage: exit_message.sh <quinmox> <qmx_chart> <source dir>
set -u
quinmox=$(realpath "$1")
if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 0
fi

work=$(mktemp -d /tmp/qmxexitmsg.XXXXXX)
socket=qmxexitmsg$$
trap 'tmux -L "$socket" kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
cat >"$work/tmux.conf" <<'CONF'
set -g default-terminal tmux-256color
set -g status off
set -g escape-time 0
set -g allow-rename on
CONF
ln -s "$quinmox" "$work/quinmox"
value=$(printf 'a\033]2;PWNED\007\033[2Jb')
tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s msg -x 80 -y 25 \
  "cd '$work' && env QUINMOX='$value' TERM=tmux-256color ./quinmox -NOEDIT; echo \"STATUS \$?\"; sleep 600"

screen=
for _ in $(seq 1 50); do
  screen=$(tmux -L "$socket" capture-pane -p -J -t msg)
  [[ "$screen" == *"STATUS "* ]] && break
  sleep 0.1
done
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
want='QUINMOX: Station name "a←]2;PWNED•←[2Jb" has characters a DOS file name cannot hold'
[[ "$screen" == *"$want"* ]] || fail "message not shown with glyphs:"$'\n'"$screen"
[[ "$screen" == *"STATUS 2"* ]] || fail "status is not 2"
title=$(tmux -L "$socket" display -p -t msg '#{pane_title}')
[[ "$title" != *PWNED* ]] || fail "the window title was changed to $title"
[ "$failures" -eq 0 ] || exit 1
echo "PASS"
