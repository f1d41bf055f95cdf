# Request counts of a station on a network folder (sshfs_requests.sh,
# glusterfs_station.sh): the test defines requests (the count so far) and
# report WHAT COUNT LIMIT FROM (prints the count with its kinds); these
# wait for the requests to settle, check a count against its limit and
# count a start of the menu and a launch on the mount. Sourced after
# common.sh, with the test's tmux session set up; it starts nothing itself.

more_requests() { [ "$(requests)" -gt "$1" ]; }

# Waits until no request has come for a second; prints the count then.
settled() {
  local before=-1 now
  for _ in $(seq 100); do
    now=$(requests)
    [ "$now" = "$before" ] && break
    before=$now
    sleep 1
  done
  echo "$now"
}

# Checks a count against its limit.
within() {
  report "$1" "$2" "limit $3" "$4"
  if [ "$2" -le "$3" ]; then pass "$1 within $3 requests"; else fail "$1: $2 requests"; fi
}

# count_start_and_launch SOCKET MOUNT START_LIMIT LAUNCH_LIMIT: a start of
# the menu on its own (the program, run mode, in the folder), then launches
# through the start script of an item running `true`, until the menu is
# back on its submenu; the second launch is counted (the first start found
# no station state file).
count_start_and_launch() {
  local socket=$1 mnt=$2 from count
  settled >/dev/null
  from=$(requests)
  fresh_session "$socket" "cd '$mnt' && env -u QUINMOX ./quinmox -NOEDIT; sleep 600"
  wait_text Alpha
  within "start of the menu" $(($(settled) - from)) "$3" "$from"

  fresh_session "$socket" "cd / && env -u QUINMOX sh '$mnt/menu.sh'; sleep 600"
  wait_text Alpha
  keys Enter
  wait_text First
  for _ in 1 2; do
    from=$(settled)
    keys Enter
    wait_for more_requests "$from"   # the launch has begun
    wait_text First
    count=$(($(settled) - from))
  done
  within "launch" "$count" "$4" "$from"
}
