#!/usr/bin/env bash
# The station soak: N stations run the real start script in one temporary
# program folder, each in its own 80x25 tmux session, and launch the same
# item again and again (an Enter sent to every station every 20 ms), while
# two editors save the same menu file (SHARED.MNU) without pause and a reader
# checks the menu file and its .BAK. It counts launches, refused starts and
# torn reads, and fails on any refused start, torn or missing read, leftover
# temporary file or shared launch file (a station whose launch file vanished).
#
# With --sshfs it runs again with the stations and the editors on two
# separate sshfs mounts of one folder, served by an ssh server of its own on
# 127.0.0.1, as stations on different machines see a network folder. With
# --netns MS it runs once more with the server, three station hosts and an
# editor host in network namespaces of its own, each host mounting the
# folder with sshfs over a link that a wirefilter delays by MS (+- MS/4)
# milliseconds each way (0: no delay). It starts those servers, mounts,
# namespaces and wires itself and removes only them.
#
# The long form then runs once more on sshfs mounts made without the
# README's options (caches on, SOAK_LOOSE_OPTIONS replaces them): there a
# station may find a file in the middle of its change, or none, and the
# checker's single reads may be torn, but no station may end with "damaged",
# since every save leaves a whole file.
#
# Usage: station_soak.sh <quinmox> <soak_tool> <source dir>
#          [--stations N] [--seconds S] [--sshfs] [--netns MS] [--loose] [--long]
#   the short form (the test command): 6 stations, 15 seconds, local only;
#   --loose: the run on mounts without the README's options (with --sshfs);
#   --long: 20 stations, 120 seconds, local, over sshfs, and loose.
set -uo pipefail
QUINMOX=$(realpath "$1")
TOOL=$(realpath "$2")
SOURCE_DIR=$(realpath "$3")
shift 3
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/sshd.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/netns.sh"
source "$(dirname "${BASH_SOURCE[0]}")/run_soak.sh"
stations=6 seconds=15 sshfs=0 netns_delay= loose=0
while [ $# -gt 0 ]; do
  case $1 in
    --stations) stations=$2; shift ;;
    --seconds) seconds=$2; shift ;;
    --sshfs) sshfs=1 ;;
    --netns) netns_delay=$2; shift ;;
    --loose) sshfs=1 loose=1 ;;
    --long) stations=20 seconds=120 sshfs=1 loose=1 ;;
    *) stop "unknown option $1" ;;
  esac
  shift
done
need_tools tmux

make_work /tmp/qmxsoak.XXXXXX
use_socket qmxsoak$$
tmux_conf screen-256color
tmx() { tm -f "$WORK/tmux.conf" "$@"; }
pids=()            # background jobs of ours still running
cleanup_more() { kill_own "${pids[@]}"; }

mkdir -p "$WORK/local"
run_soak local "$WORK/local" "$WORK/local" "$WORK/local"

# ---- The same over sshfs: an ssh server of our own on a free port of
# 127.0.0.1 with keys made here, and two mounts of one folder, with the
# options a program folder needs (SOAK_SSHFS_OPTIONS replaces them). The
# stations read on one mount and the editors save on the other: a rename
# onto a file that is open through the same sshfs mount is done in two
# steps (the file is first renamed aside), and the other mount may find no
# menu file in between.
mount_folder() { mount_sshfs "$1" "$2" "${SOAK_SSHFS_OPTIONS:-}"; }

if [ "$sshfs" -eq 1 ]; then
  if ! need_sshd_tools || ! start_sshd "$WORK/ssh"; then
    fail "sshfs: $SSHD_ERROR"
  else
    mkdir -p "$WORK/net"
    if mount_folder "$WORK/net" "$WORK/mnt-stations" && mount_folder "$WORK/net" "$WORK/mnt-editors"; then
      run_soak sshfs "$WORK/mnt-stations" "$WORK/mnt-editors" "$WORK/net"
    else
      fail "sshfs: $SSHD_ERROR"
    fi
    if [ "$loose" -eq 1 ]; then
      mkdir -p "$WORK/loose"
      loose_options=${SOAK_LOOSE_OPTIONS:-follow_symlinks}
      if mount_sshfs "$WORK/loose" "$WORK/mnt-loose-stations" "$loose_options" &&
         mount_sshfs "$WORK/loose" "$WORK/mnt-loose-editors" "$loose_options"; then
        run_soak sshfs-loose "$WORK/mnt-loose-stations" "$WORK/mnt-loose-editors" "$WORK/loose" only-damage
      else
        fail "sshfs (loose): $SSHD_ERROR"
      fi
    fi
  fi
  sshd_cleanup
fi

# ---- Hosts in network namespaces: the server at 10.77.0.1, station hosts
# at .2 to .4 and the editor host at .5, each host's link delayed.
netns_soak() {
  local delay=$1 n name mounts=() ms
  need_netns_tools delay && need_sshd_tools && netns_wire || return 1
  netns_host "${NETNS_PREFIX}s" 1 0 0 "$WORK/wire1" || return 1
  for n in 2 3 4 5; do
    netns_host "${NETNS_PREFIX}h$n" "$n" "$delay" $((delay / 4)) "$WORK/wire$n" || return 1
  done
  ms=$(netns_ping_ms "${NETNS_PREFIX}h2" 10.77.0.1)
  echo "netns: round trip station host to server ${ms:-?} ms (ping)"
  SSHD_NETNS=${NETNS_PREFIX}s SSHD_ADDRESS=10.77.0.1 start_sshd "$WORK/ssh-netns" || return 1
  mkdir -p "$WORK/netns"
  for n in 2 3 4 5; do
    SSHD_ADDRESS=10.77.0.1 SSHFS_NETNS=${NETNS_PREFIX}h$n mount_sshfs "$WORK/netns" "$WORK/mnt-h$n" \
      "${SOAK_SSHFS_OPTIONS:-}" || return 1
    mounts+=("$WORK/mnt-h$n")
  done
  run_soak "netns-${delay}ms" "${mounts[0]}:${mounts[1]}:${mounts[2]}" "${mounts[3]}" "$WORK/netns"
}

if [ -n "$netns_delay" ]; then
  netns_soak "$netns_delay" || fail "netns: ${NETNS_ERROR:-$SSHD_ERROR}"
  sshd_cleanup
  netns_cleanup
fi

finish
