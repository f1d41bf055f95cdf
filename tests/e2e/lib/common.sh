# Shared helpers of the shell tests (tests/e2e, tests/install, tests/soak):
# how a test ends, its work folder and the cleanup of what it started,
# checks and polling, Xvfb with an xterm on it, tmux on the test's own
# socket, and a program folder. Sourced by the tests; it starts nothing.
#
# Every test ends through one of three calls:
#   finish         the last line: status 0, or 1 when a check failed;
#   stop MESSAGE   a failure after which going on makes no sense;
#   skip REASON    status 77, which CTest reports as skipped (a test that
#                  failed a check before fails instead).
# The source folder is the argument the tests call SOURCE_DIR. Conditions
# are commands with their arguments (no strings to evaluate):
#   wait_for -t 30 screen_has "QMX CHART"
# With QMX_KEEP_WORK set, the work folder is kept for a look afterwards.

FAILS=0
PASSES=0
WORK=""
XVFB_PID=""
XTERM_PID=""
SOCKET=""
SESSION=""
OWN_SOCKETS=()
MANIFEST=""

# ---- Ending -----------------------------------------------------------------------

fail() {
  echo "FAIL: $*"
  if [[ -n "${FAIL_SHOWS_SCREEN:-}" ]]; then
    echo "---- screen ----"
    screen_text 2>/dev/null
    echo "----------------"
  fi
  FAILS=$((FAILS + 1))
}
pass() { echo "ok: $*"; PASSES=$((PASSES + 1)); }

finish() {
  if ((FAILS > 0)); then
    echo "FAILED: $FAILS check(s) failed, $PASSES passed"
    exit 1
  fi
  echo "PASSED: no check failed ($PASSES reported ok)"
  exit 0
}

stop() {
  fail "$@"
  finish
}

skip() {
  if ((FAILS > 0)); then
    echo "(skipping the rest: $*)"
    finish
  fi
  echo "SKIP: $*"
  exit 77
}

# Skips the whole test when one of these tools is not installed.
need_tools() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
}

# ---- Checks and polling -----------------------------------------------------------

# check DESCRIPTION COMMAND...: passes when the command succeeds.
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# The same, waiting (as wait_for does) for the command to succeed.
check_soon() {
  local what=$1
  shift
  if wait_for "$@"; then pass "$what"; else fail "$what"; fi
}

# wait_for [-t TENTHS] COMMAND...: runs the command every tenth of a second
# until it succeeds, at most TENTHS times (default WAIT_TENTHS); succeeds if
# it did. The default is generous for a loaded machine and a sanitizer
# build: it bounds a failure only, a pass returns at once.
WAIT_TENTHS=300
wait_for() {
  local tenths=$WAIT_TENTHS i
  if [[ $1 == -t ]]; then
    tenths=$2
    shift 2
  fi
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# all COMMAND... -- COMMAND...: every command succeeds; not COMMAND: it fails.
all() {
  local arg command=()
  for arg; do
    if [[ $arg == -- ]]; then
      "${command[@]}" || return 1
      command=()
    else
      command+=("$arg")
    fi
  done
  "${command[@]}"
}
not() { ! "$@"; }

# File $1 has more than $2 non-empty lines (a log that grew).
log_grew() { [[ $(grep -c . "$1" 2>/dev/null) -gt $2 ]]; }

# ---- The work folder and the cleanup ------------------------------------------------

# Makes the work folder (mktemp template $1, if given) and sets the cleanup.
# tmux keeps the test's sockets in it, so they go with it.
make_work() {
  WORK=$(mktemp -d ${1:+"$1"})
  export TMUX_TMPDIR=$WORK
  trap cleanup EXIT
  trap 'exit 130' INT TERM
}

# kill_own [-SIGNAL] PID...: signals (default TERM) each pid that is still a
# child of this test; one that has ended may have left its pid to a process
# of someone else's, which is left alone.
kill_own() {
  local sig=TERM pid stat ppid
  [[ "${1:-}" == -* ]] && { sig=${1#-}; shift; }
  for pid; do
    [[ -n "$pid" ]] && stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    ppid=${stat##*) }
    ppid=${ppid#* }
    ppid=${ppid%% *}
    [[ "$ppid" == "$$" || "$ppid" == "$BASHPID" ]] && kill -"$sig" "$pid" 2>/dev/null
  done
  return 0
}

# Ends only what this test started, by the pid or socket it holds; a test
# with more to end defines cleanup_more, which runs first.
cleanup() {
  local socket
  declare -F cleanup_more >/dev/null && cleanup_more
  stop_xterm
  kill_own "$XVFB_PID"
  for socket in "${OWN_SOCKETS[@]}"; do
    tmux -L "$socket" kill-server >/dev/null 2>&1
  done
  sleep 0.2
  declare -F sshd_cleanup >/dev/null && sshd_cleanup   # tests/e2e/lib/sshd.sh
  declare -F glusterfs_cleanup >/dev/null && glusterfs_cleanup   # tests/e2e/lib/glusterfs.sh
  declare -F netns_cleanup >/dev/null && netns_cleanup   # tests/e2e/lib/netns.sh
  [[ -n "$MANIFEST" ]] && restore_manifest
  [[ -n "$WORK" && -z "${QMX_KEEP_WORK:-}" ]] && rm -rf "$WORK"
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

# ---- X: a virtual screen and an xterm on it -------------------------------------

# Starts Xvfb on a free display of its own choosing and exports DISPLAY once
# a client can use it; a server that does not come up so is ended and
# another started.
start_xvfb() {
  local try
  for ((try = 0; try < 5; try++)); do
    : >"$WORK/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$WORK/display" >/dev/null 2>>"$WORK/xvfb.err" &
    XVFB_PID=$!
    if wait_for test -s "$WORK/display"; then
      export DISPLAY=":$(head -1 "$WORK/display")"
      wait_for -t 100 xvfb_usable && return 0
    fi
    echo "Xvfb ${DISPLAY:-} not usable; starting another"
    kill_own "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
  done
  cat "$WORK/xvfb.err"
  stop "Xvfb did not start"
}
xvfb_usable() { kill -0 "$XVFB_PID" 2>/dev/null && xdotool getdisplaygeometry >/dev/null 2>&1; }

# Starts an xterm with these arguments and sets WINDOW to its window, found
# by the xterm's pid once it is mapped, and gives it the keyboard focus; an
# xterm that ended before its window showed (it could not open the display)
# is started again. Fails (status 1) when no window shows up or it does not
# take the focus.
start_xterm() {
  local try
  for ((try = 0; try < 3; try++)); do
    WINDOW=""
    xterm "$@" >/dev/null 2>>"$WORK/xterm.err" &
    XTERM_PID=$!
    wait_for xterm_window_or_end
    [[ -n "$WINDOW" ]] && break
    wait "$XTERM_PID" 2>/dev/null
    XTERM_PID=""
    echo "xterm ended before its window showed; starting another"
  done
  [[ -n "$WINDOW" ]] && wait_for xterm_focused && return 0
  echo "xterm ${WINDOW:+window $WINDOW not focused}${WINDOW:-window not found}; its messages:"
  cat "$WORK/xterm.err"
  return 1
}
xterm_window_or_end() {
  WINDOW=$(xdotool search --onlyvisible --pid "$XTERM_PID" 2>/dev/null | tail -1)
  [[ -n "$WINDOW" ]] || ! kill -0 "$XTERM_PID" 2>/dev/null
}
xterm_focused() {
  xdotool windowfocus "$WINDOW" 2>/dev/null
  [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$WINDOW" ]]
}

# Options for start_xterm that bind F12 to xterm's print-everything, which
# xterm_screen reads back (F12 never reaches the program).
xterm_print_options() {
  XTERM_PRINT=(-xrm "XTerm*printerCommand: cat >>'$WORK/xterm.print'"
    -xrm 'XTerm*VT100.translations: #override <Key>F12: print-everything()')
}
# What the xterm shows, its 25 lines, the colours dropped.
xterm_screen() {
  : >"$WORK/xterm.print"
  xdotool key F12 2>/dev/null
  wait_for -t 30 log_grew "$WORK/xterm.print" 24 &&
    sed -E $'s/\x1b\\[[0-9;-]*m//g; s/\x1b#[0-9]//g; s/\r$//' "$WORK/xterm.print"
}
xterm_shows() { [[ "$(xterm_screen)" == *"$1"* ]]; }

stop_xterm() {
  if [[ -n "$XTERM_PID" ]]; then
    kill_own "$XTERM_PID"
    wait "$XTERM_PID" 2>/dev/null
  fi
  XTERM_PID=""
}

# ---- tmux on the test's own socket ----------------------------------------------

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

# ---- The screen of $SESSION: text, rows, cells, keys ----------------------------

screen_text() { tm capture-pane -p -t "$SESSION"; }
row() { screen_text | sed -n "$1p"; }
# The character at 1-based column $1, row $2.
cell() {
  local line
  line=$(row "$2")
  echo "${line:$(($1 - 1)):1}"
}
keys() { tm send-keys -t "$SESSION" "$@"; }

screen_has() { [[ "$(screen_text)" == *"$1"* ]]; }
screen_lacks() { ! screen_has "$1"; }
# Row $1 holds text $2; cell $1,$2 is character $3.
row_has() { [[ "$(row "$1")" == *"$2"* ]]; }
cell_is() { [[ "$(cell "$1" "$2")" == "$3" ]]; }

# Polls as wait_for does; a miss fails the check.
wait_text() { wait_for screen_has "$1" || { fail "waited in vain for: $1"; return 1; }; }
wait_gone() { wait_for screen_lacks "$1" || { fail "still on the screen: $1"; return 1; }; }
wait_file() { wait_for test -f "$1" || { fail "no file $1"; return 1; }; }

# The program's version, as its source in $SOURCE_DIR gives it.
quinmox_version() {
  sed -n 's/.*QuinmoxVersion\[\] = "\([^"]*\)".*/\1/p' "$SOURCE_DIR/src/shell/program_info.h"
}

# ---- A program folder ------------------------------------------------------------

# write_menu FILE TITLE COLUMN ROW COUNT [RECORD LINE...]: a menu file in CR LF
# lines with the default settings but the blanker off, and a root menu with
# this title at COLUMN, ROW holding COUNT entries, whose record lines follow
# (a command item: 2, name, description, 00, its number of lines, the lines).
write_menu() {
  local file=$1 title=$2 column=$3 row=$4 count=$5
  shift 5
  {
    printf '%s\r\n' "QUINMOX MENU FILE" "WARNING!!  WARNING!!  DO NOT MODIFY THIS MENU FILE!"
    printf '%s\r\n' 63 63 63 15 31 31 31 79 47 177 0
    printf '%s\r\n' "" "" 00 "$title" "$column" "$row" 63 63 63 15 "$count"
    (($# > 0)) && printf '%s\r\n' "$@"
  } >"$file"
}

# Makes $WORK/station (STATION) with the program $1 linked in as quinmox and
# copies of the files that follow.
make_station() {
  STATION="$WORK/station"
  mkdir -p "$STATION"
  ln -s "$1" "$STATION/quinmox"
  [[ $# -gt 1 ]] && cp "${@:2}" "$STATION/"
  return 0
}
