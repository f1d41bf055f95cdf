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

# Sums the number after `word` in the files.
sum_of() {
  local word=$1
  shift
  cat "$@" 2>/dev/null | awk -v w="$word" '{ for (i = 1; i < NF; i++) if ($i == w) s += $(i + 1) } END { print s + 0 }'
}

# One soak. $1 label, $2 the program folder as the stations see it (several
# mounts of it separated by colons: the stations take them in turn, the
# reader the first), $3 the same folder as the editors see it, $4 the folder
# itself (for the checks); $5 loose: only a station that ends with
# "damaged" fails it.
run_soak() {
  local label=$1 station_dirs station_dir editor_dir=$3 real_dir=$4 only_damage=${5:-}
  IFS=: read -r -a station_dirs <<<"$2"
  station_dir=${station_dirs[0]}
  local log=$WORK/log-$label
  mkdir -p "$log"
  cp "$SOURCE_DIR/station/menu.sh" "$real_dir/menu.sh"
  ln -s "$QUINMOX" "$real_dir/quinmox"
  local launch="echo x >>$log/\$QUINMOX.launches"
  "$TOOL" init "$editor_dir" SHARED.MNU "$launch" || { fail "$label: could not write the first menu file"; return; }

  local i names=()
  for i in $(seq 1 "$stations"); do names+=("st$i"); done
  for i in "${!names[@]}"; do
    name=${names[$i]}
    tmx new-session -d -s "$name" -x 80 -y 25 \
      "cd /; QUINMOX=$name sh '${station_dirs[$((i % ${#station_dirs[@]}))]}/menu.sh' -MSHARED.MNU 2>'$log/$name.err'; echo \$? >'$log/$name.end'; sleep 3600"
  done

  local job_pids=()
  "$TOOL" save "$editor_dir" SHARED.MNU 1 "$seconds" "$launch" >"$log/editor1.out" &
  job_pids+=($!)
  "$TOOL" save "$editor_dir" SHARED.MNU 2 "$seconds" "$launch" >"$log/editor2.out" &
  job_pids+=($!)
  "$TOOL" check "$station_dir" SHARED.MNU "$seconds" >"$log/check-stations.out" 2>&1 &
  job_pids+=($!)
  pids+=("${job_pids[@]}")
  local keys=()
  for name in "${names[@]}"; do keys+=(send-keys -t "$name" Enter \;); done
  unset 'keys[${#keys[@]}-1]'
  local end=$((SECONDS + ${seconds%.*}))
  while [ "$SECONDS" -lt "$end" ]; do
    tmx "${keys[@]}" 2>/dev/null
    sleep 0.02
  done
  for pid in "${job_pids[@]}"; do wait "$pid"; done
  pids=()

  # Settle: the Enters still queued are taken, then every station waits in
  # its menu, its launch file read and deleted.
  local before=-1 now
  for _ in $(seq 1 20); do
    now=$(cat "$log"/*.launches 2>/dev/null | wc -l)
    [ "$now" = "$before" ] && break
    before=$now
    sleep 1
  done

  local launches refused=0 vanished=0 other=0 idle=0 damaged=0 file status end_text
  launches=$(cat "$log"/*.launches 2>/dev/null | wc -l)
  for name in "${names[@]}"; do
    [ -s "$log/$name.launches" ] || idle=$((idle + 1))
    [ -f "$log/$name.end" ] || continue
    status=$(cat "$log/$name.end")
    end_text=$(tmx capture-pane -p -S - -t "$name" 2>/dev/null | grep -a -m 2 -E 'QUINMOX:|menu.sh:')
    [[ $end_text == *"is damaged"* ]] && damaged=$((damaged + 1))
    case $status in
      2) refused=$((refused + 1)) ;;
      4) vanished=$((vanished + 1)) ;;
      *) other=$((other + 1)) ;;
    esac
    echo "  station $name ended with status $status: $end_text $(head -c 300 "$log/$name.err")"
  done
  local leftovers=()
  for file in "$real_dir"/*; do
    case ${file##*/} in
      SHARED.MNU | SHARED.BAK | menu.sh | quinmox) ;;
      ST*.BAT) ;;   # a station between its launch and its next start
      *) leftovers+=("${file##*/}") ;;
    esac
  done
  local saves failed reads torn missing
  saves=$(sum_of saves "$log"/editor*.out)
  failed=$(sum_of failed "$log"/editor*.out)
  reads=$(sum_of reads "$log"/check-*.out)
  torn=$(sum_of torn "$log"/check-*.out)
  missing=$(sum_of missing "$log"/check-*.out)
  # Each station launches again as soon as its menu is back: its round trip
  # is its time over its launches.
  local per_minute=$((launches * 60 / ${seconds%.*})) trip=-
  [ "$launches" -gt 0 ] && trip=$(awk -v s="$seconds" -v n="$stations" -v l="$launches" 'BEGIN { printf "%.0f ms", s * n * 1000 / l }')
  echo "soak $label: $stations stations, ${seconds} s: $launches launches ($per_minute a minute, round trip $trip)," \
    "$refused refused starts, $vanished shared launch files, $saves saves ($failed failed)," \
    "$reads reads of SHARED.MNU and SHARED.BAK, $torn torn, $missing missing," \
    "${#leftovers[@]} leftover files, $damaged stations ended with \"damaged\""
  [ "$damaged" -eq 0 ] || fail "$label: $damaged stations ended with \"damaged\" while every save was whole"
  if [ -n "$only_damage" ]; then
    [ "$launches" -gt 0 ] || fail "$label: no launches"
    tm kill-server 2>/dev/null
    return
  fi
  [ "$launches" -gt 0 ] || fail "$label: no launches"
  [ "$idle" -eq 0 ] || fail "$label: $idle stations never launched"
  [ "$refused" -eq 0 ] || fail "$label: $refused refused starts"
  [ "$vanished" -eq 0 ] || fail "$label: $vanished launch files taken by another station"
  [ "$other" -eq 0 ] || fail "$label: $other stations ended"
  [ "$torn" -eq 0 ] || fail "$label: $torn torn reads"
  [ "$missing" -eq 0 ] || fail "$label: $missing reads found no file"
  [ "$saves" -gt 0 ] || fail "$label: no saves"
  [ "$failed" -eq 0 ] || fail "$label: $failed failed saves"
  [ "${#leftovers[@]}" -eq 0 ] || fail "$label: leftover files ${leftovers[*]}"
  tm kill-server 2>/dev/null
}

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
  need_netns_tools && need_sshd_tools && netns_wire || return 1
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
