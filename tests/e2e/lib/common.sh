# Shared helpers of the end-to-end shell tests: skips for missing tools, the
# work folder and the cleanup of what the script started, pass/fail counts,
# polling, Xvfb with an xterm on it, and tmux on the script's own socket.
# Sourced by the scripts; it starts nothing by itself.

FAILS=0
PASSES=0
WORK=""
XVFB_PID=""
XTERM_PID=""
SOCKET=""
OWN_SOCKETS=()
MANIFEST=""

# Skips the whole test (status 0) when one of these tools is not installed.
need_tools() {
  local tool
  for tool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed"
      exit 0
    fi
  done
}

# Makes the work folder (mktemp template $1, if given) and sets the cleanup.
make_work() {
  WORK=$(mktemp -d ${1:+"$1"})
  trap cleanup EXIT
}

# Ends only what this script started, by the pid or socket it holds.
cleanup() {
  local socket
  stop_xterm
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null
  for socket in "${OWN_SOCKETS[@]}"; do
    tmux -L "$socket" kill-server >/dev/null 2>&1
  done
  sleep 0.2
  declare -F sshd_cleanup >/dev/null && sshd_cleanup   # tests/e2e/lib/sshd.sh
  [[ -n "$MANIFEST" ]] && restore_manifest
  [[ -n "$WORK" ]] && rm -rf "$WORK"
}

# Installing rewrites the build folder's install_manifest.txt, the list a
# user uninstalls by: keep_manifest <build dir> has the cleanup put it back.
keep_manifest() {
  MANIFEST=$1/install_manifest.txt
  [[ -f "$MANIFEST" ]] && cp -p "$MANIFEST" "$WORK/manifest.saved"
  return 0
}
restore_manifest() {
  if [[ -f "$WORK/manifest.saved" ]]; then cp -p "$WORK/manifest.saved" "$MANIFEST"; else rm -f "$MANIFEST"; fi
}

# With FAIL_SHOWS_SCREEN set, a failure also prints the screen of $SESSION.
fail() {
  echo "FAIL: $*"
  if [[ -n "${FAIL_SHOWS_SCREEN:-}" ]]; then
    echo "---- screen ----"
    tm capture-pane -p -t "$SESSION" 2>/dev/null
    echo "----------------"
  fi
  FAILS=$((FAILS + 1))
}
pass() { echo "ok: $*"; PASSES=$((PASSES + 1)); }

# The last line: the counts, and the status 0 only if nothing failed.
verdict() {
  echo "$PASSES passed, $FAILS failed"
  [[ $FAILS -eq 0 ]]
}

# The same for the scripts that count failed checks; $1 names the test.
verdict_checks() {
  if [ "$FAILS" -ne 0 ]; then
    echo "$FAILS check(s) failed"
    exit 1
  fi
  echo "$1: all checks passed"
}

# Waits up to $2 tenths of a second (default 50) for command $1 to succeed.
wait_for() {
  local i
  for ((i = 0; i < ${2:-50}; i++)); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# ---- X: a virtual screen and an xterm on it -------------------------------------

# Starts Xvfb on a free display of its own choosing and exports DISPLAY.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$WORK/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  wait_for '[[ -s "$WORK/display" ]]' || { echo "FAIL: Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -1 "$WORK/display")"
}

# Starts an xterm with these arguments and sets WINDOW to its window, found
# by the xterm's pid; fails (status 1) when no window shows up.
start_xterm() {
  local found=0
  xterm "$@" >/dev/null 2>&1 &
  XTERM_PID=$!
  wait_for '[[ -n "$(xdotool search --pid "$XTERM_PID" 2>/dev/null)" ]]' || found=1
  WINDOW=$(xdotool search --pid "$XTERM_PID" 2>/dev/null | tail -1)
  return $found
}

stop_xterm() {
  [[ -n "$XTERM_PID" ]] && kill "$XTERM_PID" 2>/dev/null && wait "$XTERM_PID" 2>/dev/null
  XTERM_PID=""
}

# ---- tmux on the script's own socket --------------------------------------------

# Makes $1 the socket of tm; the cleanup ends its server.
use_socket() {
  SOCKET=$1
  OWN_SOCKETS+=("$1")
}
tm() { tmux -L "$SOCKET" "$@"; }

# Writes $WORK/tmux.conf: no status line, no escape delay, terminal type $1
# (default tmux-256color); further arguments are more lines.
tmux_conf() {
  {
    echo "set -g default-terminal ${1:-tmux-256color}"
    echo "set -g status off"
    echo "set -g escape-time 0"
    [[ $# -gt 1 ]] && printf '%s\n' "${@:2}"
  } >"$WORK/tmux.conf"
}

# Runs shell command $2 in a fresh 80x25 session $SESSION on socket "$1-N",
# N counting the starts; the server of the start before is ended first.
SESSION_STARTS=0
fresh_session() {
  [ "$SESSION_STARTS" -gt 0 ] && tm kill-server 2>/dev/null
  SESSION_STARTS=$((SESSION_STARTS + 1))
  use_socket "$1-$SESSION_STARTS"
  tm -f "$WORK/tmux.conf" new-session -d -s "$SESSION" -x 80 -y 25 "$2"
}

# ---- A program folder ------------------------------------------------------------

# Makes $WORK/station (STATION) with the program $1 linked in as quinmox and
# copies of the files that follow.
make_station() {
  STATION="$WORK/station"
  mkdir -p "$STATION"
  ln -s "$1" "$STATION/quinmox"
  [[ $# -gt 1 ]] && cp "${@:2}" "$STATION/"
  return 0
}

# ---- Polling the screen of $SESSION (about 10 s), failing with the screen --------

session_screen() { tm capture-pane -p -t "$SESSION"; }

wait_text() {
  local i
  for i in $(seq 100); do
    session_screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waited in vain for: $1"
  return 1
}

wait_gone() {
  local i
  for i in $(seq 100); do
    session_screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "still on the screen: $1"
  return 1
}

wait_file() {
  local i
  for i in $(seq 100); do
    [ -f "$1" ] && return 0
    sleep 0.1
  done
  fail "no file $1"
  return 1
}
