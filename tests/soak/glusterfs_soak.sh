#!/usr/bin/env bash
# Stations on a replicated GlusterFS volume: three brick hosts in network
# namespaces of the test's own, each with its own glusterd (10.77.0.1 to .3),
# a replica 3 volume with the README's options, two station hosts (.4 and
# .5, the stations taken in turn) and an editor host (.6), each mounting the
# volume with the README's mount options. The station soak runs on it (see
# station_soak.sh: no refused start, no torn or missing read, no failed save,
# nothing left over, the menu file the last save), then again with brick
# host 3 killed in the middle and started again; after a heal the three
# copies must be identical. Skipped (77) without root, glusterfs-server, FUSE
# or network namespaces.
# Usage: glusterfs_soak.sh <quinmox> <soak_tool> <source dir> [--stations N] [--seconds S]
set -uo pipefail
QUINMOX=$(realpath "$1")
TOOL=$(realpath "$2")
SOURCE_DIR=$(realpath "$3")
shift 3
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/netns.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/glusterfs.sh"
source "$(dirname "${BASH_SOURCE[0]}")/run_soak.sh"
stations=4 seconds=15
while [ $# -gt 0 ]; do
  case $1 in
    --stations) stations=$2; shift ;;
    --seconds) seconds=$2; shift ;;
    *) stop "unknown option $1" ;;
  esac
  shift
done
need_tools tmux
need_glusterfs_tools || skip "$GLUSTER_ERROR"
need_netns_tools || skip "$NETNS_ERROR"

make_work /tmp/qmxgluster.XXXXXX
use_socket qmxgluster$$
tmux_conf screen-256color
tmx() { tm -f "$WORK/tmux.conf" "$@"; }
pids=()
cleanup_more() { kill_own "${pids[@]}"; }

netns_wire || skip "no network namespaces here: $NETNS_ERROR"
for n in 1 2 3; do netns_host "${NETNS_PREFIX}b$n" "$n" 0 0 "$WORK/wire$n" || stop "$NETNS_ERROR"; done
for n in 4 5 6; do netns_host "${NETNS_PREFIX}h$n" "$n" 0 0 "$WORK/wire$n" || stop "$NETNS_ERROR"; done
GLUSTER_DIR=$WORK/gluster
up=$SECONDS
gluster_make_volume || stop "$GLUSTER_ERROR"
for n in 4 5 6; do gluster_mount "${NETNS_PREFIX}h$n" "$WORK/mnt-h$n" || stop "$GLUSTER_ERROR"; done
echo "glusterfs: volume up and mounted on three hosts in $((SECONDS - up)) s"

# One soak in a folder of its own on the volume.
soak_in() {
  local folder=$1 n
  for n in 4 5 6; do mkdir -p "$WORK/mnt-h$n/$folder" 2>/dev/null; done
  run_soak "glusterfs-$folder" "$WORK/mnt-h4/$folder:$WORK/mnt-h5/$folder" "$WORK/mnt-h6/$folder" "$WORK/mnt-h6/$folder"
}

soak_in steady

# Brick host 3 killed a little into the soak, as a server that crashed, and
# started again a few seconds later.
kill_at=$((seconds / 4)) start_at=$((seconds * 3 / 5)) outage=0
soak_tick() {
  if [ "$outage" = 0 ] && [ "$1" -ge "$kill_at" ]; then
    gluster_kill_host 3
    echo "glusterfs: brick host 3 killed at $1 s"
    outage=1
  elif [ "$outage" = 1 ] && [ "$1" -ge "$start_at" ]; then
    gluster_start_host 3 || fail "$GLUSTER_ERROR"
    echo "glusterfs: brick host 3 started again at $1 s"
    outage=2
  fi
}
soak_in outage
unset -f soak_tick
check "brick host 3 came back" wait_for -t 300 gluster_all_online
healing=$SECONDS
if gluster_heal; then
  echo "glusterfs: healed in $((SECONDS - healing)) s"
  differ=$(gluster_copies_differ)
  check "the three copies are identical after the heal${differ:+ (they differ: $differ)}" test -z "$differ"
else
  fail "$GLUSTER_ERROR"
fi
finish
