# One run of the station soak (see station_soak.sh): N stations in tmux
# sessions launching again and again, two editors saving and a reader
# checking, then the counts and checks. Sourced by the soak scripts after
# common.sh, with QUINMOX, TOOL, SOURCE_DIR, WORK, $stations, $seconds, the
# tmx command and the pids array set; it starts nothing by itself. A script
# that defines soak_tick has it called with the seconds so far between the
# Enters (for a fault in the middle of the soak).

# Sums the number after `word` in the files.
sum_of() {
  local word=$1
  shift
  cat "$@" 2>/dev/null | awk -v w="$word" '{ for (i = 1; i < NF; i++) if ($i == w) s += $(i + 1) } END { print s + 0 }'
}

# One soak. $1 label, $2 the program folder as the stations see it (several
# mounts of it separated by colons: the stations take them in turn, the
# reader the first), $3 the same folder as the editors see it (two mounts
# separated by a colon: one editor on each), $4 the folder
# itself (for the checks); $5 loose: only a station that ends with
# "damaged" fails it.
run_soak() {
  local label=$1 station_dirs station_dir editor_dir=${3%%:*} other_editor_dir=${3##*:} real_dir=$4 only_damage=${5:-}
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
  "$TOOL" save "$other_editor_dir" SHARED.MNU 2 "$seconds" "$launch" >"$log/editor2.out" &
  job_pids+=($!)
  "$TOOL" check "$station_dir" SHARED.MNU "$seconds" >"$log/check-stations.out" 2>&1 &
  job_pids+=($!)
  pids+=("${job_pids[@]}")
  local keys=()
  for name in "${names[@]}"; do keys+=(send-keys -t "$name" Enter \;); done
  unset 'keys[${#keys[@]}-1]'
  local start=$SECONDS end=$((SECONDS + ${seconds%.*}))
  while [ "$SECONDS" -lt "$end" ]; do
    tmx "${keys[@]}" 2>/dev/null
    declare -F soak_tick >/dev/null && soak_tick $((SECONDS - start))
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
  # The menu file is the last save of one of the editors (each saves one
  # after the other): an older one is a save lost, read through the
  # stations' mount.
  local final lasts
  final=$("$TOOL" tag "$station_dir" SHARED.MNU)
  lasts=$(cat "$log"/editor*.out 2>/dev/null | awk '{ for (i = 1; i < NF; i++) if ($i == "last") print $(i + 1) }')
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
    "${#leftovers[@]} leftover files, $damaged stations ended with \"damaged\", the menu file $final" \
    "(the last saves $(echo $lasts))"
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
  grep -qxF -e "$final" <<<"$lasts" || fail "$label: the menu file is $final, not the last save of an editor"
  tm kill-server 2>/dev/null
}
