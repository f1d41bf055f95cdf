# Test hosts in network namespaces of the test's own on one virtual wire,
# each host's link optionally through a wirefilter that delays both
# directions (this kernel has no netem): the wire is a bridge in a
# namespace of its own; a delayed host's link goes to a bridge of its own
# with tap A, a vde_switch hub joins A to a socket, and wirefilter joins the
# socket to tap B on the wire. Addresses are 10.77.0.N inside these
# namespaces only. Every process is ended by the pid or process group held,
# every namespace deleted by name, by netns_cleanup (common.sh's cleanup
# calls it when this file is sourced).
# Sourced by the scripts; it starts nothing by itself. Needs root and ip,
# and for a delay vde_switch and wirefilter (scripts/setup soak installs
# them).

NETNS_PREFIX=qmx$$
NETNS_WIRE=""
NETNS_NAMES=()     # namespaces of ours
NETNS_PIDS=()      # vde_switch pids
NETNS_GROUPS=()    # wirefilter process groups
NETNS_ERROR=""

# need_netns_tools [delay]: the tools for hosts in namespaces, with delay
# those of a delayed link too.
need_netns_tools() {
  local tool missing=() tools=(ip)
  [ "${1:-}" = delay ] && tools+=(vde_switch wirefilter setsid)
  for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  [ "$(id -u)" -eq 0 ] || missing+=("root")
  [ ${#missing[@]} -eq 0 ] && return 0
  NETNS_ERROR="missing ${missing[*]} (scripts/setup soak installs the tools)"
  return 1
}

netns_add() {
  ip netns add "$1" && NETNS_NAMES+=("$1") && ip -n "$1" link set lo up
}

# The wire: a namespace with bridge br0.
netns_wire() {
  NETNS_WIRE=${NETNS_PREFIX}w
  netns_add "$NETNS_WIRE" &&
    ip -n "$NETNS_WIRE" link add br0 type bridge &&
    ip -n "$NETNS_WIRE" link set br0 up || { NETNS_ERROR="could not make the wire"; return 1; }
}

# netns_host NAME N DELAY_MS JITTER_MS FOLDER: namespace NAME with address
# 10.77.0.N on the wire, its link delayed by DELAY_MS (+- JITTER_MS) each
# way when DELAY_MS is above 0; FOLDER holds the vde socket and logs.
netns_host() {
  local name=$1 n=$2 delay=$3 jitter=$4 dir=$5 w=$NETNS_WIRE
  netns_add "$name" || { NETNS_ERROR="could not make namespace $name"; return 1; }
  ip link add "h$n" netns "$name" type veth peer name "p$n" netns "$w" &&
    ip -n "$name" addr add "10.77.0.$n/24" dev "h$n" &&
    ip -n "$name" link set "h$n" up &&
    ip -n "$w" link set "p$n" up || { NETNS_ERROR="could not link $name"; return 1; }
  if [ "$delay" -le 0 ]; then
    ip -n "$w" link set "p$n" master br0
    return
  fi
  mkdir -p "$dir"
  ip -n "$w" link add "b$n" type bridge &&
    ip -n "$w" tuntap add dev "ta$n" mode tap &&
    ip -n "$w" tuntap add dev "tb$n" mode tap &&
    ip -n "$w" link set "p$n" master "b$n" &&
    ip -n "$w" link set "ta$n" master "b$n" &&
    ip -n "$w" link set "tb$n" master br0 || { NETNS_ERROR="could not make the taps of $name"; return 1; }
  local link
  for link in "b$n" "ta$n" "tb$n"; do ip -n "$w" link set "$link" up; done
  ip netns exec "$w" vde_switch --daemon --hub --tap "ta$n" --sock "$dir/vde" --pidfile "$dir/vde.pid" \
    </dev/null >"$dir/vde.log" 2>&1 || { NETNS_ERROR="vde_switch failed: $(cat "$dir/vde.log")"; return 1; }
  for _ in $(seq 50); do [ -s "$dir/vde.pid" ] && break; sleep 0.1; done   # written once it is running
  [ -s "$dir/vde.pid" ] || { NETNS_ERROR="vde_switch did not start"; return 1; }
  NETNS_PIDS+=("$(cat "$dir/vde.pid")")
  ip netns exec "$w" setsid -f sh -c "echo \$\$ >'$dir/wire.pid'; sleep infinity | wirefilter -v '$dir/vde:tap://tb$n' -d $delay+$jitter" \
    </dev/null >"$dir/wire.log" 2>&1
  for _ in $(seq 50); do [ -s "$dir/wire.pid" ] && break; sleep 0.1; done
  [ -s "$dir/wire.pid" ] || { NETNS_ERROR="wirefilter did not start"; return 1; }
  NETNS_GROUPS+=("$(cat "$dir/wire.pid")")
}

# The round trip from namespace $1 to address $2 in ms (one ping), or empty.
netns_ping_ms() {
  ip netns exec "$1" ping -c 3 -q "$2" 2>/dev/null | sed -n 's|.* = [0-9.]*/\([0-9.]*\)/.*|\1|p'
}

netns_cleanup() {
  local id name
  for id in "${NETNS_GROUPS[@]}"; do kill -- "-$id" 2>/dev/null; done
  for id in "${NETNS_PIDS[@]}"; do kill "$id" 2>/dev/null; done
  sleep 0.2
  for name in "${NETNS_NAMES[@]}"; do ip netns del "$name" 2>/dev/null; done
  NETNS_GROUPS=() NETNS_PIDS=() NETNS_NAMES=()
}
