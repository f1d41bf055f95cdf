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
#
# By hand, --cut station|editor|brick S runs one soak instead in which
# nftables in the host's namespace cuts station host .4, editor host .6 (the
# second editor then saves from an editor host .7 of its own) or brick host
# .3 off for S seconds from a quarter of the soak on (give --seconds room
# for it); what is left to heal is shown before a heal is started.
# --loose runs the first soak alone, on a volume and mounts with GlusterFS's
# own defaults instead of the README's options.
# Usage: glusterfs_soak.sh <quinmox> <soak_tool> <source dir> [--stations N] [--seconds S]
#          [--cut station|editor|brick S] [--loose]
set -uo pipefail
QUINMOX=$(realpath "$1")
TOOL=$(realpath "$2")
SOURCE_DIR=$(realpath "$3")
shift 3
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/netns.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/glusterfs.sh"
source "$(dirname "${BASH_SOURCE[0]}")/run_soak.sh"
stations=4 seconds=15 cut= cut_seconds=0 loose=0
while [ $# -gt 0 ]; do
  case $1 in
    --stations) stations=$2; shift ;;
    --seconds) seconds=$2; shift ;;
    --cut) cut=$2 cut_seconds=$3; shift 2 ;;
    --loose) GLUSTER_VOLUME_OPTIONS=() GLUSTER_MOUNT_OPTIONS=() loose=1 ;;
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
probe=""
cleanup_more() { kill_own "${pids[@]}" "$probe"; }

netns_wire || skip "no network namespaces here: $NETNS_ERROR"
for n in 1 2 3; do netns_host "${NETNS_PREFIX}b$n" "$n" 0 0 "$WORK/wire$n" || stop "$NETNS_ERROR"; done
hosts=(4 5 6)
[ "$cut" = editor ] && hosts+=(7)
for n in "${hosts[@]}"; do netns_host "${NETNS_PREFIX}h$n" "$n" 0 0 "$WORK/wire$n" || stop "$NETNS_ERROR"; done
GLUSTER_DIR=$WORK/gluster
up=$SECONDS
gluster_make_volume || stop "$GLUSTER_ERROR"
for n in "${hosts[@]}"; do gluster_mount "${NETNS_PREFIX}h$n" "$WORK/mnt-h$n" || stop "$GLUSTER_ERROR"; done
echo "glusterfs: volume up and mounted on ${#hosts[@]} hosts in $((SECONDS - up)) s"

# One soak in a folder of its own on the volume.
soak_in() {
  local folder=$1 n editors=$WORK/mnt-h6/$1
  for n in "${hosts[@]}"; do mkdir -p "$WORK/mnt-h$n/$folder" 2>/dev/null; done
  [ "$cut" = editor ] && editors+=:$WORK/mnt-h7/$folder
  # The folder is checked through station host .5, which no cut takes.
  run_soak "glusterfs-$folder" "$WORK/mnt-h4/$folder:$WORK/mnt-h5/$folder" "$editors" "$WORK/mnt-h5/$folder"
}

# A heal, then the three copies compared.
heal_and_compare() {
  local healing=$SECONDS differ
  gluster_heal || { fail "$GLUSTER_ERROR"; return; }
  echo "glusterfs: healed in $((SECONDS - healing)) s"
  differ=$(gluster_copies_differ)
  check "the three copies are identical after the heal${differ:+ (they differ: $differ)}" test -z "$differ"
}

if [ -n "$cut" ]; then
  need_tools nft
  case $cut in
    station) cut_ns=${NETNS_PREFIX}h4 ;;
    editor) cut_ns=${NETNS_PREFIX}h6 ;;
    brick) cut_ns=${NETNS_PREFIX}b3 ;;
    *) stop "--cut station, editor or brick" ;;
  esac
  cut_from=$((seconds / 4)) cut_state=0
  soak_tick() {
    if [ "$cut_state" = 0 ] && [ "$1" -ge "$cut_from" ]; then
      gluster_cut_host "$cut_ns" on && echo "glusterfs: $cut host cut off at $1 s"
      cut_state=1
    elif [ "$cut_state" = 1 ] && [ "$1" -ge $((cut_from + cut_seconds)) ]; then
      gluster_cut_host "$cut_ns" off && echo "glusterfs: $cut host back at $1 s"
      cut_state=2
    fi
  }
  # A look at the folder from station host .5, which no cut takes, every
  # 0.2 s: the longest wait is how long the cut froze the hosts not cut.
  mkdir -p "$WORK/mnt-h5/cut-$cut"
  (while :; do stat "$WORK/mnt-h5/cut-$cut" >/dev/null 2>&1; date +%s.%N; sleep 0.2; done) >"$WORK/probe" &
  probe=$!
  soak_in "cut-$cut"
  kill_own "$probe"
  echo "glusterfs: the longest look at the folder from station host .5 took" \
    "$(awk 'NR > 1 && $1 - last > most { most = $1 - last } { last = $1 } END { printf "%.1f", most - 0.2 }' "$WORK/probe") s"
  [ "$cut_state" = 1 ] && gluster_cut_host "$cut_ns" off
  unset -f soak_tick
  echo "glusterfs: before a heal was started, $(gluster_heal_pending) entries to heal"
  heal_and_compare
  finish
fi

soak_in steady
[ "$loose" = 1 ] && finish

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
heal_and_compare
finish
