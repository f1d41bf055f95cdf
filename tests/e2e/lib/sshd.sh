# An ssh server of the test's own and sshfs mounts through it: the server
# runs from a folder of the test (its config, host key and user key there),
# listens on a free port of 127.0.0.1 only, and is stopped by its pid; the
# mounts are the test's own and are unmounted by their mount points.
# Sourced by the scripts (after common.sh where they use it); it starts
# nothing by itself. sshd_cleanup ends all of it (common.sh's cleanup calls
# it when this file is sourced).
#
# Optional settings, read when called:
#   SSHD_NETNS   run the server in this network namespace (/run/netns/NAME)
#   SSHD_ADDRESS the address it listens on (default 127.0.0.1)
#   SSHD_SFTP    the sftp subsystem's command (default internal-sftp)
#   SSHFS_NETNS  make the next mount's connection from this namespace
#   SSHFS_LOG    run the next mount in the foreground with -o sshfs_debug,
#                its log in this file

SSHD_PID=""
SSHD_PORT=""
SSHD_DIR=""
SSHFS_MOUNTS=()
SSHFS_PIDS=()
SSHD_SSH_OPTIONS=()
SSHD_ERROR=""       # why the last call below failed

# The options every mount of a program folder needs (see README): no cache
# of entries, attributes or folders, reads from the server; links followed
# on this side as in a local folder (Debian's sshfs refuses a link that
# leads out of the mount, such as quinmox, unless told).
SSHFS_FOLDER_OPTIONS=dir_cache=no,attr_timeout=0,entry_timeout=0,negative_timeout=0,direct_io
# (The help is read whole first: under pipefail, grep -q ending the pipe
# early could fail it with sshfs's SIGPIPE, and the option would be lost.)
case $(sshfs --help 2>&1) in
  *no_contain_symlinks*) SSHFS_FOLDER_OPTIONS+=,no_contain_symlinks ;;
esac

need_sshd_tools() {
  local tool missing=()
  for tool in /usr/sbin/sshd ssh ssh-keygen sshfs fusermount3; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  SSHD_ERROR="missing ${missing[*]} (scripts/setup test installs them)"
  return 1
}

# Sets NETNS_RUN to the words that run a command in namespace $1 (none when
# $1 is empty); a command started with them is itself the process of its pid.
netns_run() {
  NETNS_RUN=()
  [ -n "$1" ] && NETNS_RUN=(nsenter "--net=/run/netns/$1")
  return 0
}

# ssh to our server with the user key; arguments as ssh's after its options.
ssh_to_sshd() { ssh "${SSHD_SSH_OPTIONS[@]}" "$@"; }

# start_sshd DIR [CONFIG LINE...]: makes DIR with keys and a config (the
# further arguments are more lines at its end, Match blocks too), starts the server on a free port
# and waits until a login works. Sets SSHD_PID, SSHD_PORT, SSHD_DIR; status 1
# (the reason in SSHD_ERROR) when it cannot.
start_sshd() {
  SSHD_DIR=$1
  shift
  local address=${SSHD_ADDRESS:-127.0.0.1} port
  mkdir -p "$SSHD_DIR"
  ssh-keygen -q -t ed25519 -N '' -f "$SSHD_DIR/host" </dev/null &&
    ssh-keygen -q -t ed25519 -N '' -f "$SSHD_DIR/user" </dev/null || { SSHD_ERROR="ssh-keygen failed"; return 1; }
  cp "$SSHD_DIR/user.pub" "$SSHD_DIR/authorized"
  # The server's privilege separation folder, as its package makes it.
  [ -d /run/sshd ] || { mkdir -p /run/sshd && chmod 755 /run/sshd; }
  for _ in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 30000))
    {
      echo "Port $port"
      echo "ListenAddress $address"
      echo "HostKey $SSHD_DIR/host"
      echo "AuthorizedKeysFile $SSHD_DIR/authorized"
      echo "PidFile none"
      echo "PasswordAuthentication no"
      echo "KbdInteractiveAuthentication no"
      echo "UsePAM no"
      echo "StrictModes no"
      echo "Subsystem sftp ${SSHD_SFTP:-internal-sftp}"
      [ $# -gt 0 ] && printf '%s\n' "$@"
    } >"$SSHD_DIR/config"
    netns_run "${SSHD_NETNS:-}"
    "${NETNS_RUN[@]}" /usr/sbin/sshd -D -f "$SSHD_DIR/config" -E "$SSHD_DIR/log" </dev/null >"$SSHD_DIR/out" 2>&1 &
    SSHD_PID=$!
    SSHD_PORT=$port
    SSHD_SSH_OPTIONS=(-p "$port" -i "$SSHD_DIR/user" -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null
      -o BatchMode=yes -o LogLevel=ERROR)
    for _ in $(seq 1 300); do   # a generous bound: a pass returns at once
      if "${NETNS_RUN[@]}" ssh "${SSHD_SSH_OPTIONS[@]}" "$(id -un)@$address" true </dev/null 2>/dev/null; then
        return 0
      fi
      kill -0 "$SSHD_PID" 2>/dev/null || break
      sleep 0.1
    done
    stop_sshd
  done
  SSHD_ERROR="could not start an ssh server on $address: $(tail -n 5 "$SSHD_DIR/log" 2>/dev/null)"
  return 1
}

stop_sshd() {
  if [ -n "$SSHD_PID" ]; then
    kill_own "$SSHD_PID"
    wait "$SSHD_PID" 2>/dev/null
  fi
  SSHD_PID=""
}

# mount_sshfs FOLDER MOUNT_POINT [OPTIONS]: mounts FOLDER of our server at
# MOUNT_POINT, with OPTIONS (default SSHFS_FOLDER_OPTIONS); see SSHFS_NETNS
# and SSHFS_LOG above. Status 1 (the reason in SSHD_ERROR) when it cannot.
mount_sshfs() {
  local folder=$1 mount_point=$2 options=${3:-$SSHFS_FOLDER_OPTIONS}
  local address=${SSHD_ADDRESS:-127.0.0.1}
  # Its ssh gives up on a server gone for 6 s, so none stays behind a
  # namespace deleted before a lazy unmount let sshfs end.
  local args=(-p "$SSHD_PORT" -o "IdentityFile=$SSHD_DIR/user,StrictHostKeyChecking=no"
    -o "UserKnownHostsFile=/dev/null,BatchMode=yes,LogLevel=ERROR,ServerAliveInterval=2,ServerAliveCountMax=3" -o "$options"
    "$(id -un)@$address:$folder" "$mount_point")
  mkdir -p "$mount_point"
  netns_run "${SSHFS_NETNS:-}"
  if [ -n "${SSHFS_LOG:-}" ]; then
    "${NETNS_RUN[@]}" sshfs -f -o sshfs_debug "${args[@]}" </dev/null >"$SSHFS_LOG" 2>&1 &
    SSHFS_PIDS+=($!)
    SSHFS_MOUNTS+=("$mount_point")
    for _ in $(seq 1 300); do
      mountpoint -q "$mount_point" && return 0
      kill -0 "$!" 2>/dev/null || break
      sleep 0.1
    done
    kill_own "$!"
    SSHD_ERROR="sshfs did not mount $mount_point: $(tail -n 5 "$SSHFS_LOG")"
    return 1
  fi
  "${NETNS_RUN[@]}" sshfs "${args[@]}" </dev/null >>"$SSHD_DIR/sshfs.log" 2>&1 || { SSHD_ERROR="sshfs could not mount $mount_point"; return 1; }
  SSHFS_MOUNTS+=("$mount_point")
}

# Unmounts every mount of ours (lazily when one is still busy).
unmount_sshfs() {
  local mount_point pid
  # Tried whether or not it still answers: a mount whose sshfs has ended
  # (its server gone quiet under load) fails every look at it, and would
  # stay behind.
  for mount_point in "${SSHFS_MOUNTS[@]}"; do
    fusermount3 -u "$mount_point" 2>/dev/null || fusermount3 -uz "$mount_point" 2>/dev/null
  done
  # A foreground sshfs ends with its mount; one still held by a lazy unmount
  # is ended by its pid.
  for pid in "${SSHFS_PIDS[@]}"; do
    kill_own "$pid"
    wait "$pid" 2>/dev/null
  done
  SSHFS_MOUNTS=()
  SSHFS_PIDS=()
}

sshd_cleanup() {
  unmount_sshfs
  stop_sshd
}
