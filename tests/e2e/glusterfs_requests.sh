#!/usr/bin/env bash
# FUSE requests of a station on a replicated GlusterFS volume mounted with
# the README's options (no entry, attribute or negative cache: every look is
# a request): the volume's three brick hosts and the station host are in
# network namespaces of the test's own (tests/e2e/lib/glusterfs.sh), and the
# client's dump of its FUSE traffic counts the requests of a start of the
# menu on its own and of a launch through the start script (an item running
# `true`, until the menu is back), each within its limit. Skipped (77)
# without root, glusterfs-server, FUSE or network namespaces. With
# QMX_GLUSTER_SHOW set, each count's requests are listed, each with the
# process that made it.
# Usage: glusterfs_requests.sh <quinmox> <unused> <source dir>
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
finish
