#!/usr/bin/env bash
# A captive station over ssh: an ssh server of the test's own on 127.0.0.1
# forces every login on its second port into the start script (ForceCommand
# in a Match block, with forwarding turned off, as README's recipe has it);
# a real "ssh -tt" client in tmux logs in (and once more with a key forced
# by restrict,pty,command= in authorized_keys). The menu appears, a launch comes
# back, Ctrl-C, Ctrl-Z and Ctrl-\ in the menu and during a command, a
# command that fails and a resize leave the user in the menu, never at a
# shell; a port forward and sftp are refused; a broken connection and a
# closed terminal leave no start script or quinmox process behind.
# Usage: station_ssh.sh <quinmox> <qmx_chart> <source dir>
set -uo pipefail
QUINMOX=$(realpath "$1")
SOURCE_DIR=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/sshd.sh"
need_tools tmux ssh sftp ssh-keygen /usr/sbin/sshd
make_work /tmp/qmxssh.XXXXXX

# The station: three items, one that leaves a trace, one that sleeps until
# interrupted, one that fails.
make_station "$QUINMOX" "$SOURCE_DIR/station/menu.sh"
printf '%s\r\n' "QUINMOX MENU FILE" "WARNING!!  WARNING!!  DO NOT MODIFY THIS MENU FILE!" \
  63 63 63 15 31 31 31 79 47 177 60 "" "" 00 CAPTIVE 1 4 63 63 63 15 3 \
  2 Trace "Leaves a trace" 00 1 'echo trace >>TRACE.TXT' \
  2 Sleeper "Sleeps until interrupted" 00 3 'touch SLEEPING' 'sleep 30' 'echo awake >>AWAKE.TXT' \
  2 Fails "A command that fails" 00 1 'no-such-command-qmx' >"$STATION/LOCAL.MNU"

# The forced command notes the start script's pid (it execs the script).
cat >"$WORK/forced" <<EOF
echo \$\$ >>'$WORK/script.pids'
exec /bin/sh '$STATION/menu.sh'
EOF
captive_port=$((20000 + RANDOM % 30000))
start_sshd "$WORK/sshd" "Port $captive_port" \
  "Match LocalPort $captive_port" \
  "  ForceCommand /bin/sh $WORK/forced" \
  "  AllowTcpForwarding no" \
  "  AllowStreamLocalForwarding no" \
  "  X11Forwarding no" \
  "  AllowAgentForwarding no" \
  "  PermitTunnel no" \
  "  SetEnv LANG=C.UTF-8" || skip "$SSHD_ERROR"
captive=(-p "$captive_port" -i "$WORK/sshd/user" -o StrictHostKeyChecking=no
  -o UserKnownHostsFile=/dev/null -o BatchMode=yes -o LogLevel=ERROR)
me=$(id -un)@127.0.0.1

# The script's pids so far, and whether any of them (or a quinmox child of
# theirs, noted by note_children) still runs.
NOTED=()
note_children() {
  local pid
  for pid in $(cat "$WORK/script.pids" 2>/dev/null); do
    NOTED+=("$pid" $(ps -o pid= --ppid "$pid" 2>/dev/null))
  done
}
none_left() {
  local pid
  for pid in $(cat "$WORK/script.pids" 2>/dev/null) "${NOTED[@]}"; do
    kill -0 "$pid" 2>/dev/null && return 1
  done
  return 0
}
script_runs() { kill -0 "$(tail -n 1 "$WORK/script.pids")" 2>/dev/null; }
in_menu() { all screen_has "Sleeper" -- screen_lacks "STATUS" -- script_runs; }
# The ssh client: the child of the pane's shell.
client_pid() { ps -o pid= --ppid "$(tm display -p -t "$SESSION" '#{pane_pid}')"; }

use_socket "qmxssh$$"
SESSION=ssh
FAIL_SHOWS_SCREEN=1
tmux_conf
login() {
  fresh_session "qmxssh$$" "ssh -tt ${captive[*]} $me; echo \"STATUS \$?\"; sleep 60"
  wait_text "Trace"
}
login
keys Enter
traced() { [ "$(cat "$STATION/TRACE.TXT" 2>/dev/null)" = trace ]; }
check_soon "a launch runs its command" traced
check_soon "and the menu comes back" in_menu

for key in C-c C-z 'C-\'; do
  keys "$key"
  sleep 0.5
  check_soon "$key in the menu leaves the user in the menu" in_menu
done
keys Down   # from Trace, where the launch left the highlight, to Sleeper
for key in C-c 'C-\' C-z; do
  rm -f "$STATION/SLEEPING"
  keys Enter
  wait_file "$STATION/SLEEPING"
  sleep 0.3
  keys "$key"
  [ "$key" = C-z ] && { sleep 0.5; keys C-c; }   # no job control: the command goes on
  check_soon "$key during a command ends it, back in the menu" in_menu
done
check "the interrupted commands did not go on" test ! -e "$STATION/AWAKE.TXT"
keys Down Enter
sleep 0.5
check_soon "a command that fails comes back to the menu" in_menu
tm resize-window -t "$SESSION" -x 100 -y 30 2>/dev/null
sleep 0.5
tm resize-window -t "$SESSION" -x 80 -y 25 2>/dev/null
check_soon "a resize leaves the menu" in_menu

# Forwarding and sftp: refused.
out=$(ssh "${captive[@]}" -o ExitOnForwardFailure=yes -W "127.0.0.1:$SSHD_PORT" "$me" </dev/null 2>&1)
check "a port forward (-W) is refused" all test $? != 0 -- grep -qi "forwarding failed" <<<"$out"
out=$(timeout 20 ssh "${captive[@]}" -o ExitOnForwardFailure=yes -N -R "0:127.0.0.1:$SSHD_PORT" "$me" </dev/null 2>&1)
check "a remote port forward (-R) is refused" all test $? = 255 -- grep -qi "forwarding failed" <<<"$out"
timeout 20 sftp -b - -P "$captive_port" -i "$WORK/sshd/user" -o StrictHostKeyChecking=no \
  -o UserKnownHostsFile=/dev/null -o BatchMode=yes "$me" <<<"ls" >"$WORK/sftp.out" 2>&1
check "sftp is refused" test $? != 0

# A broken connection: the client killed. Then a terminal closed.
note_children
kill -9 $(client_pid) 2>/dev/null
check_soon "a broken connection leaves no start script or quinmox process" none_left
login
note_children
tm kill-server
check_soon "a closed terminal leaves no start script or quinmox process" none_left

# The same through a key of its own in authorized_keys: restrict,pty,command=.
ssh-keygen -q -t ed25519 -N '' -f "$WORK/sshd/captive" </dev/null
echo "restrict,pty,command=\"/bin/sh $WORK/forced\" $(cat "$WORK/sshd/captive.pub")" >>"$WORK/sshd/authorized"
by_key=(-p "$SSHD_PORT" -i "$WORK/sshd/captive" -o IdentitiesOnly=yes -o StrictHostKeyChecking=no
  -o UserKnownHostsFile=/dev/null -o BatchMode=yes -o LogLevel=ERROR)
fresh_session "qmxssh$$" "ssh -tt ${by_key[*]} $me; echo \"STATUS \$?\"; sleep 60"
check_soon "a key with restrict,pty,command= gets the menu" -t 100 in_menu
out=$(ssh "${by_key[@]}" -W "127.0.0.1:$SSHD_PORT" "$me" </dev/null 2>&1)
check "and its port forward is refused" all test $? != 0 -- grep -qi "forwarding failed" <<<"$out"
note_children
tm kill-server
check_soon "and a closed terminal leaves no process" none_left

# The start script on a network folder (sshfs through the same server): the
# launch file is read in one piece there, and runs as on a local disk.
if need_sshd_tools; then
  net=$WORK/net
  mkdir -p "$net"
  cp "$SOURCE_DIR/station/menu.sh" "$net/menu.sh"
  cat >"$net/quinmox" <<'EOF'
#!/bin/sh
[ -e RAN ] && exit 1
: >RAN
printf 'REM \r\nREM 0\r\nREM 0\r\necho net >>NET.TXT\r\nC:\r\nCD C:\\\r\nMENU.BAT\r\n' >TMP.$$
mv TMP.$$ LOCAL.BAT
EOF
  chmod +x "$net/quinmox"
  if mount_sshfs "$net" "$WORK/mount"; then
    (cd / && sh "$WORK/mount/menu.sh" </dev/null >"$WORK/net.out" 2>&1)
    check "a station on an sshfs folder runs its launch file and comes back" \
      all test $? = 1 -- test "$(cat "$net/NET.TXT" 2>/dev/null)" = net
  else
    fail "$SSHD_ERROR"
  fi
fi

finish
