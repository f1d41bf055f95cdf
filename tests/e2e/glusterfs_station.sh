#!/usr/bin/env bash
# A station on a replicated GlusterFS volume mounted with the README's
# options (no entry, attribute or negative cache: every look is a request):
# the volume's three brick hosts and the station host are in network
# namespaces of the test's own (tests/e2e/lib/glusterfs.sh).
# - The client's dump of its FUSE traffic counts the requests of a start of
#   the menu on its own and of a launch through the start script (an item
#   running `true`, until the menu is back), each within its limit; with
#   QMX_GLUSTER_SHOW set, each count's requests are listed, each with the
#   process that made it.
# - The start script with a stand-in program after whose launch file the
#   station host is cut off (nftables in its namespace): past
#   the volume's ping timeout (5 s here) the mount is not connected, the
#   script waits, and once the host is back it runs the launch file.
# Skipped (77) without root, glusterfs-server, FUSE or network namespaces.
# Usage: glusterfs_station.sh <quinmox> <unused> <source dir>
set -uo pipefail
quinmox=$(realpath "$1")
source_dir=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/netns.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/glusterfs.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/requests.sh"
START_LIMIT=30
LAUNCH_LIMIT=60

need_tools tmux python3
need_glusterfs_tools || skip "$GLUSTER_ERROR"
need_netns_tools || skip "$NETNS_ERROR"
make_work /tmp/qmxglreq.XXXXXX
netns_wire || skip "no network namespaces here: $NETNS_ERROR"
for n in 1 2 3 4; do netns_host "${NETNS_PREFIX}b$n" "$n" 0 0 "$WORK/wire$n" || stop "$NETNS_ERROR"; done
GLUSTER_DIR=$WORK/gluster
GLUSTER_VOLUME_OPTIONS+=(network.ping-timeout 5)
gluster_make_volume || stop "$GLUSTER_ERROR"
dump=$WORK/fuse.dump
mnt=$WORK/mnt
GLUSTER_MOUNT_OPTIONS+=(--dump-fuse="$dump")
gluster_mount "${NETNS_PREFIX}b4" "$mnt" || stop "$GLUSTER_ERROR"
# The program and the start script are links to the installed ones, as
# quinmox-new-station makes them: both are read from this host's disk.
ln -s "$source_dir/station/menu.sh" "$mnt/menu.sh"
ln -s "$quinmox" "$mnt/quinmox"
sed 's/^echo first > FIRST.TXT\r$/true\r/' "$source_dir/tests/e2e/round_trip.MNU" >"$mnt/LOCAL.MNU"

use_socket qmxglreq$$
SESSION=req
FAIL_SHOWS_SCREEN=1
tmux_conf screen-256color

counter=$(dirname "${BASH_SOURCE[0]}")/lib/fuse_requests.py
requests() { python3 "$counter" "$dump"; }

# Prints a count with the kinds of its requests (each one, with the
# process that made it, with QMX_GLUSTER_SHOW set) and its limit.
report() {
  local what=$1 count=$2 limit=$3 from=$4
  echo "$what: $count requests ($(python3 "$counter" "$dump" "$from" "$count")), $limit"
  if [ -n "${QMX_GLUSTER_SHOW:-}" ]; then python3 "$counter" "$dump" "$from" "$count" list; fi
}

count_start_and_launch qmxglreq$$ "$mnt" "$START_LIMIT" "$LAUNCH_LIMIT"

# ---- The start script across a cut longer than the ping timeout.
command -v nft >/dev/null || skip "nft is not installed (scripts/setup test installs nftables)"
host=${NETNS_PREFIX}b4
cut=$mnt/cut
mkdir -p "$cut"
ln -s "$source_dir/station/menu.sh" "$cut/menu.sh"
printf 'echo ran >RAN.TXT\r\nC:\r\nCD C:\\\r\nMENU.BAT\r\n' >"$cut/L1"
# The stand-in's first run leaves its launch file and has the test cut its
# host off before it ends (30 s at most); a later run ends with status 1.
cat >"$cut/quinmox" <<EOF
#!/bin/sh
[ -e RUN1 ] && exit 1
: >RUN1
cp L1 LOCAL.BAT
: >'$WORK/cut-me'
for i in \$(seq 300); do [ -e '$WORK/cut-done' ] && break; sleep 0.1; done
EOF
chmod 755 "$cut/quinmox"
(cd / && env -u QUINMOX QUINMOX_FOLDER_WAIT=60 sh "$cut/menu.sh" </dev/null >"$WORK/cut.out" 2>&1; echo $? >"$WORK/cut.status") &
script_pid=$!
wait_for test -e "$WORK/cut-me" || stop "the stand-in did not run: $(cat "$WORK/cut.out")"
gluster_cut_host "$host" on
: >"$WORK/cut-done"
waiting() { grep -q 'menu.sh: Waiting for the program folder' "$WORK/cut.out"; }
check_soon "the start script waits for the folder that is not connected" waiting
sleep 2
gluster_cut_host "$host" off
check_soon "it goes on once the host is back" test -s "$WORK/cut.status"
wait "$script_pid"
check "it ran the launch file and started the menu again (status 1 of the stand-in)" \
  test "$(cat "$WORK/cut.status" 2>/dev/null)" = 1 -a "$(cat "$cut/RAN.TXT" 2>/dev/null)" = ran
cat "$WORK/cut.out"
finish
