# A replicated GlusterFS volume of the test's own: three brick hosts, each a
# network namespace made with netns.sh (10.77.0.1 to .3) running a glusterd
# of its own in a private mount namespace and pid namespace, where its own
# folders of the test stand in for /var/lib/glusterd, /run and
# /var/log/glusterfs (the machine's are never touched); a replica 3 volume
# with the README's options; and FUSE mounts of it made from other hosts'
# namespaces. A brick host is ended by the pid of its unshare (killed, its
# namespace's processes die with it), a mount's client by its pid after the
# unmount. Sourced by the scripts after common.sh and netns.sh; it starts
# nothing by itself. glusterfs_cleanup ends all of it (common.sh's cleanup
# calls it when this file is sourced).

GLUSTER_DIR=""
GLUSTER_VOLUME=qmx
GLUSTER_HOSTS=()         # unshare pids, by brick number
GLUSTER_MOUNTS=()
GLUSTER_CLIENT_PIDS=()
GLUSTER_ERROR=""

# What a program folder needs of the volume and of its mounts (see README):
# no open or stat served from before a rename, a split name mended by the
# majority's file, nothing cached on the client.
GLUSTER_VOLUME_OPTIONS=(performance.open-behind off performance.stat-prefetch off
  cluster.favorite-child-policy majority)
GLUSTER_MOUNT_OPTIONS=(--entry-timeout=0 --attribute-timeout=0 --negative-timeout=0)

need_glusterfs_tools() {
  local tool missing=()
  for tool in glusterd glusterfs gluster unshare nsenter mountpoint; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] || { GLUSTER_ERROR="missing ${missing[*]} (scripts/setup test installs glusterfs-server)"; return 1; }
  [ -c /dev/fuse ] || { GLUSTER_ERROR="no /dev/fuse: FUSE mounts are not possible here"; return 1; }
  unshare --mount --pid --fork true 2>/dev/null || { GLUSTER_ERROR="no mount or pid namespaces here (not root?)"; return 1; }
}

# gluster_cli N ARGS...: the gluster command on brick host N, in its
# namespaces (heal info asks that host's glusterd through its own /run).
gluster_cli() {
  local n=$1 init
  shift
  init=$(cat "/proc/${GLUSTER_HOSTS[$n]:-0}/task/${GLUSTER_HOSTS[$n]:-0}/children" 2>/dev/null) && [ -n "$init" ] ||
    return 1
  nsenter -t "${init%% *}" -m -n gluster --mode=script "$@"
}

# gluster_start_host N: glusterd of brick host N in namespace
# ${NETNS_PREFIX}bN, anew after a kill: /run is emptied as a reboot empties
# it, so that no pid file of before names another process.
gluster_start_host() {
  local n=$1 dir=$GLUSTER_DIR/b$1
  mkdir -p "$dir/lib" "$dir/run" "$dir/log" "$dir/brick"
  rm -rf "${dir:?}/run/"*
  nsenter "--net=/run/netns/${NETNS_PREFIX}b$n" unshare --mount --propagation private --pid --kill-child \
    sh -c "mount --bind '$dir/lib' /var/lib/glusterd && mount --bind '$dir/run' /run &&
      mount --bind '$dir/log' /var/log/glusterfs && exec glusterd -N" </dev/null >>"$dir/out" 2>&1 &
  GLUSTER_HOSTS[$n]=$!
  wait_for -t 100 gluster_cli "$n" peer status >/dev/null ||
    { GLUSTER_ERROR="glusterd $n did not start: $(tail -n 3 "$dir/out" "$dir/log/glusterd.log")"; return 1; }
}

# gluster_kill_host N: brick host N stops at once, as a server that crashed.
gluster_kill_host() {
  local pid=${GLUSTER_HOSTS[$1]:-}
  [ -n "$pid" ] || return 0
  kill_own -KILL "$pid"
  wait "$pid" 2>/dev/null
  GLUSTER_HOSTS[$1]=""
}

# Bricks of the volume that run, as brick host 1 sees them.
gluster_bricks_online() {
  gluster_cli 1 volume status "$GLUSTER_VOLUME" detail 2>/dev/null | grep -c '^Online *: Y'
}
gluster_all_online() { [ "$(gluster_bricks_online)" = 3 ]; }

# The three brick hosts (namespaces made, netns_host ... 1 to 3) and the
# replica 3 volume on them with the options above, started.
gluster_make_volume() {
  local n option bricks=()
  mkdir -p "$GLUSTER_DIR"
  for n in 1 2 3; do gluster_start_host "$n" || return 1; done
  for n in 2 3; do
    gluster_cli 1 peer probe "10.77.0.$n" >/dev/null || { GLUSTER_ERROR="peer probe of 10.77.0.$n failed"; return 1; }
  done
  wait_for -t 100 gluster_peers_connected || { GLUSTER_ERROR="the peers did not connect"; return 1; }
  for n in 1 2 3; do bricks+=("10.77.0.$n:$GLUSTER_DIR/b$n/brick/data"); done
  # force: the bricks are on the root file system.
  gluster_cli 1 volume create "$GLUSTER_VOLUME" replica 3 "${bricks[@]}" force >/dev/null ||
    { GLUSTER_ERROR="volume create failed: $(tail -n 3 "$GLUSTER_DIR/cli.log")"; return 1; }
  for ((option = 0; option < ${#GLUSTER_VOLUME_OPTIONS[@]}; option += 2)); do
    gluster_cli 1 volume set "$GLUSTER_VOLUME" "${GLUSTER_VOLUME_OPTIONS[@]:option:2}" >/dev/null ||
      { GLUSTER_ERROR="volume set ${GLUSTER_VOLUME_OPTIONS[option]} failed"; return 1; }
  done
  gluster_cli 1 volume start "$GLUSTER_VOLUME" >/dev/null && wait_for -t 100 gluster_all_online ||
    { GLUSTER_ERROR="the volume did not start"; return 1; }
}
gluster_peers_connected() { [ "$(gluster_cli 1 peer status | grep -c 'Peer in Cluster (Connected)')" = 2 ]; }

# gluster_mount NAMESPACE MOUNT_POINT: the volume mounted from the host of
# that namespace, the client in the foreground (a child of the test).
gluster_mount() {
  local ns=$1 mount_point=$2 log
  log=$GLUSTER_DIR/client-${mount_point##*/}.log
  mkdir -p "$mount_point"
  nsenter "--net=/run/netns/$ns" glusterfs -N --volfile-server=10.77.0.1 --volfile-server=10.77.0.2 \
    --volfile-server=10.77.0.3 --volfile-id="$GLUSTER_VOLUME" "${GLUSTER_MOUNT_OPTIONS[@]}" \
    --log-file="$log" "$mount_point" </dev/null >>"$log" 2>&1 &
  GLUSTER_CLIENT_PIDS+=($!)
  GLUSTER_MOUNTS+=("$mount_point")
  wait_for -t 100 mountpoint -q "$mount_point" || { GLUSTER_ERROR="no mount at $mount_point: $(tail -n 3 "$log")"; return 1; }
}

# Entries the volume still has to heal (any brick), or empty when unknown.
gluster_heal_pending() {
  gluster_cli 1 volume heal "$GLUSTER_VOLUME" info 2>/dev/null |
    awk '/^Number of entries:/ { if ($4 !~ /^[0-9]+$/) bad = 1; s += $4; n++ } END { if (n == 3 && !bad) print s }'
}
gluster_healed() { [ "$(gluster_heal_pending)" = 0 ]; }

# Starts a heal (refused until the self-heal daemons reach every brick) and
# waits, 90 s at most, until nothing is left to heal. The heal is started
# again every 2 s meanwhile: one that ran before a daemon had reached the
# brick that came back leaves its entries to the next crawl, ten minutes on.
gluster_heal() {
  local until=$((SECONDS + 90))
  wait_for -t 300 gluster_cli 1 volume heal "$GLUSTER_VOLUME" >/dev/null ||
    { GLUSTER_ERROR="no heal could start: $(gluster_cli 1 volume heal "$GLUSTER_VOLUME" 2>&1)"; return 1; }
  until gluster_healed; do
    if ((SECONDS >= until)); then
      GLUSTER_ERROR="still to heal: $(gluster_cli 1 volume heal "$GLUSTER_VOLUME" info 2>&1 | head -n 20)"
      return 1
    fi
    sleep 2
    gluster_cli 1 volume heal "$GLUSTER_VOLUME" >/dev/null 2>&1
  done
}

# What is not the same on the three bricks (GlusterFS's own folders left
# out), as diff tells it; nothing when the copies are identical.
gluster_copies_differ() {
  local n
  for n in 2 3; do
    diff -r --no-dereference -x '.glusterfs*' "$GLUSTER_DIR/b1/brick/data" "$GLUSTER_DIR/b$n/brick/data" 2>&1 | head -n 5
  done
}

# gluster_cut_host NAMESPACE on|off: nftables in the namespace drops all
# but its loopback, as a host whose network is cut off, or no longer.
gluster_cut_host() {
  if [ "$2" = on ]; then
    ip netns exec "$1" nft -f - <<'EOF'
table inet qmxcut {
  chain input { type filter hook input priority 0; policy drop; iif lo accept; }
  chain output { type filter hook output priority 0; policy drop; oif lo accept; }
}
EOF
  else
    ip netns exec "$1" nft delete table inet qmxcut
  fi
}

glusterfs_cleanup() {
  local mount_point pid n
  for mount_point in "${GLUSTER_MOUNTS[@]}"; do
    mountpoint -q "$mount_point" || continue
    umount "$mount_point" 2>/dev/null || umount -l "$mount_point"
  done
  for pid in "${GLUSTER_CLIENT_PIDS[@]}"; do
    kill_own "$pid"
    wait_for -t 20 not kill -0 "$pid" 2>/dev/null || kill_own -KILL "$pid"
    wait "$pid" 2>/dev/null
  done
  for n in "${!GLUSTER_HOSTS[@]}"; do gluster_kill_host "$n"; done
  GLUSTER_MOUNTS=() GLUSTER_CLIENT_PIDS=() GLUSTER_HOSTS=()
}
