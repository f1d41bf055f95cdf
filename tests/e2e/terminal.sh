#!/usr/bin/env bash
# End-to-end test of the terminal backend in tmux: the chart program's glyphs
# and colours on screen, every key of the key table typed with send-keys and
# checked in its log, Ctrl-C as a break, mouse reports, too small and larger
# windows, and the terminal given back after a normal exit and after signals.
# Usage: terminal.sh <quinmox> <qmx_chart> <source dir>
set -u
CHART=$(realpath "$2")
export LANG=C.UTF-8                                  # the glyphs below are checked as UTF-8
unset LC_ALL LC_CTYPE QMX_CHARSET

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux

make_work
use_socket "qmx-e2e-$$"
SESSION=qmx
tmux_conf

screen_sgr() { tm capture-pane -t qmx -p -e; }
pane() { tm display -p -t qmx "$1"; }
# A process that ended (or is only a zombie waiting to be reaped).
ended() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null); [[ -z "$state" || "$state" == Z* ]]; }
log_lines() { grep -c . "$LOG" 2>/dev/null || echo 0; }
pane_is() { [[ "$(pane "$1")" == "$2" ]]; }
last_log_line_is() { [[ "$(tail -1 "$LOG")" =~ $1 ]]; }

# A shell in an 80x25 pane; its tty modes are recorded before each run.
tm -f "$WORK/tmux.conf" new-session -d -s qmx -x 80 -y 25 \
  "env -u TMUX PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile"
wait_for screen_has '$' || stop "no shell in tmux"
keys "ulimit -c 0; stty -g > '$WORK/stty.before'" Enter

start_chart() {
  LOG="$WORK/$1.log"
  : >"$LOG"
  keys "clear; '$CHART' '$LOG'; echo \"exit=\$?\"" Enter
  wait_for grep -q READY "$LOG" || fail "$1: the chart did not start"
  wait_for screen_has "QMX CHART" || fail "$1: no chart on screen"
  CHART_PID=$(sed -n 's/^PID //p' "$LOG")
}

# Types one key (tmux key name) and expects the code as the log's new line.
expect_key() {
  local key=$1 want=$2 before
  before=$(log_lines)
  if [[ $key == -l* ]]; then keys -l "${key#-l }"; else keys "$key"; fi
  if ! wait_for log_grew "$LOG" "$before"; then
    fail "key $key: nothing logged (want $want)"
    return
  fi
  sleep 0.05   # a chance for a stray second line to show
  local got
  got=$(sed -n "$((before + 1)),\$p" "$LOG" | tr '\n' ' ')
  if [[ "$got" == "$want " ]]; then pass "key $key -> $want"; else fail "key $key: got '$got', want $want"; fi
}

# The shell has the terminal back: main screen, visible cursor, same tty
# modes, and a command typed at the prompt runs.
expect_restored() {
  local what=$1
  wait_for pane_is "#{alternate_on}" 0 || fail "$what: alternate screen still on"
  wait_for pane_is "#{cursor_flag}" 1 || fail "$what: cursor hidden"
  wait_for pane_is "#{mouse_any_flag}" 0 || fail "$what: mouse reporting still on"
  keys "stty -g > '$WORK/stty.after'; echo restored-\$((6*7))" Enter
  if wait_for screen_has "restored-42"; then
    pass "$what: shell prompt usable"
  else
    fail "$what: shell did not answer"
  fi
  wait_for test -s "$WORK/stty.after"
  cmp -s "$WORK/stty.before" "$WORK/stty.after" && pass "$what: tty modes restored" ||
    fail "$what: tty modes differ: $(cat "$WORK/stty.before") / $(cat "$WORK/stty.after")"
  rm -f "$WORK/stty.after"
  keys "clear" Enter
}

# ---- Glyphs, colours, cursor ------------------------------------------------
start_chart keys
TEXT=$(screen_text)
for glyph in ☺ ☻ ♥ ⌂ ░ ▒ ▓ █ α ß ■ ╔ ╬ ┼ ─ │ Ç é ½ ≡ √; do
  [[ "$TEXT" == *"$glyph"* ]] || fail "glyph $glyph not on screen"
done
[[ "$(echo "$TEXT" | sed -n 14p)" == *"░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐"* ]] && pass "box drawing row B" ||
  fail "row B of the glyph grid: $(echo "$TEXT" | sed -n 14p)"
SGR=$(screen_sgr)
for bg in 100 101 102 103 104 105 106 107; do
  [[ "$SGR" == *"[${bg}m"* || "$SGR" == *";${bg}m"* ]] || fail "bright background $bg not seen"
done
[[ "$SGR" == *"[97m"* || "$SGR" == *";97m"* ]] || fail "bright white foreground not seen"
if [[ "$SGR" == *$'\e[5m'* || "$SGR" == *";5m"* ]]; then fail "blinking text seen"; else pass "colours: bright backgrounds, no blink"; fi
[[ "$(pane '#{cursor_flag} #{cursor_x} #{cursor_y}')" == "1 9 21" ]] && pass "cursor shown at 10,22" ||
  fail "cursor: $(pane '#{cursor_flag} #{cursor_x} #{cursor_y}')"
[[ "$(pane '#{alternate_on}')" == 1 ]] || fail "alternate screen not on"

# ---- Keys ---------------------------------------------------------------------
KEYS=(
  F1 1059 F2 1060 F3 1061 F4 1062 F5 1063 F6 1064 F7 1065 F8 1066 F9 1067 F10 1068
  S-F5 1088 S-F6 1089 S-F7 1090 S-F8 1091 M-F5 1108 M-F6 1109 M-F7 1110 M-F8 1111
  M-e 1018 M-i 1023 M-p 1025 M-d 1032 M-x 1045 M-c 1046 M-b 1048 M-m 1050
  Home 1071 Up 1072 PPage 1073 Left 1075 Right 1077 End 1079 Down 1080 NPage 1081
  IC 1082 DC 1083 C-DC 1147 BSpace 8 Tab 9 Enter 13 Escape 27 Space 32
  a 97 Z 90 BTab 1015 C-Up 1141
)
for ((k = 0; k < ${#KEYS[@]}; k += 2)); do expect_key "${KEYS[k]}" "${KEYS[k + 1]}"; done
expect_key "-l é" 130
expect_key "-l ü" 129
expect_key "-l ñ" 164
expect_key "-l €q" 113                              # no code page 437 form: dropped
expect_key C-c BREAK
expect_key x 120                                     # the chart goes on after a break
[[ "$(screen_text)" == *"Last key: 120"* ]] && pass "screen follows the keys" || fail "last key not shown"

# Mouse reports as a terminal sends them (SGR 1006): press, drag, release.
before=$(log_lines)
keys -H 1b 5b 3c 30 3b 31 30 3b 35 4d          # ESC [ < 0 ; 10 ; 5 M
keys -H 1b 5b 3c 33 32 3b 31 32 3b 36 4d       # ESC [ < 32 ; 12 ; 6 M
keys -H 1b 5b 3c 30 3b 31 32 3b 36 6d          # ESC [ < 0 ; 12 ; 6 m
wait_for log_grew "$LOG" $((before + 2))
got=$(sed -n "$((before + 1)),\$p" "$LOG" | tr '\n' '|')
[[ "$got" == "MOUSE 3 1 72 32|MOUSE 1 1 88 40|MOUSE 4 0 88 40|" ]] && pass "mouse press, drag, release" ||
  fail "mouse log: $got"
# Any-motion tracking: the pointer follows a mouse moved with no button down.
[[ "$(pane '#{mouse_all_flag}')" == 1 ]] && pass "any-motion mouse tracking on" || fail "no any-motion tracking"
before=$(log_lines)
keys -H 1b 5b 3c 33 35 3b 32 30 3b 37 4d       # ESC [ < 35 ; 20 ; 7 M
wait_for log_grew "$LOG" "$before"
got=$(sed -n "$((before + 1)),\$p" "$LOG" | tr '\n' '|')
[[ "$got" == "MOUSE 1 0 152 48|" ]] && pass "motion without buttons" || fail "motion log: $got"

# A flood of clicks pasted at once (a huge paste, a broken line), far more
# than the queue holds: the chart ends with the true latest state, left
# button down at 20,7 (what came between may be dropped), and still takes keys.
FLOOD=$'\e[<0;10;5M\e[<0;10;5m'
for ((i = 0; i < 15; i++)); do FLOOD=$FLOOD$FLOOD; done    # 720 KB
printf '%s\e[<0;20;7M' "$FLOOD" >"$WORK/flood"
before=$(log_lines)
tm load-buffer -b flood "$WORK/flood"
tm paste-buffer -d -b flood -t qmx
wait_for last_log_line_is '^MOUSE [0-9]+ 1 152 48$' && pass "click flood: latest state kept" ||
  fail "click flood: last log line $(tail -1 "$LOG")"
cut=$(sed -n "$((before + 1)),\$p" "$LOG" | grep -vc '^MOUSE')
[[ $cut == 0 ]] && pass "click flood: no report cut into keys" || fail "click flood: $cut key lines"
keys -H 1b 5b 3c 30 3b 32 30 3b 37 6d          # the release
expect_key x 120

# ---- Window sizes -------------------------------------------------------------
NORMAL=$(screen_text)
tm resize-window -t qmx -x 80 -y 24
rows_2_to_25() { [[ "$(screen_text)" == "$(echo "$NORMAL" | sed -n 2,25p)" ]]; }
check_soon "80x24: the screen's rows 2-25" rows_2_to_25
tm resize-window -t qmx -x 80 -y 23
wait_for screen_has "too small" && pass "notice in an 80x23 window" ||
  fail "no notice at 80x23: $(screen_text | head -15 | tail -4)"
tm resize-window -t qmx -x 100 -y 30
wait_for screen_has "QMX CHART" && pass "redrawn when large enough" || fail "no redraw at 100x30"
# Centred: 10 columns to the left, rows 3-27, the rest clear.
wide_layout() {
  local wide
  wide=$(screen_text | sed 's/ *$//')
  [[ "$(echo "$wide" | sed -n 3,27p)" == "$(echo "$NORMAL" | sed -n 1,25p | sed 's/^/          /; s/ *$//')" &&
     -z "$(echo "$wide" | sed -n '1,2p;28,30p' | tr -d ' \n')" ]]
}
check_soon "larger window: screen centred, rest clear" wide_layout
tm resize-window -t qmx -x 80 -y 25
wait_for screen_has "QMX CHART"

# ---- Standard error, then a normal exit ---------------------------------------
# While the screen is up stderr is kept in memory (no file anywhere) and
# printed once the terminal is given back.
STDERR_LINK=$(readlink "/proc/$CHART_PID/fd/2")
[[ "$STDERR_LINK" == /memfd:qmx-stderr* ]] && pass "stderr kept in memory" || fail "stderr while up: $STDERR_LINK"
echo "a late warning" >>"/proc/$CHART_PID/fd/2"
sleep 0.1
[[ "$(screen_text)" != *"a late warning"* ]] || fail "stderr text shown over the screen"
keys Escape Escape
wait_for grep -q END "$LOG" || fail "Esc Esc did not end the chart"
wait_for screen_has "exit=0" || fail "exit status 0 not seen"
TEXT=$(screen_text)
[[ "$TEXT" == *"a late warning"* ]] && pass "exit: stderr text printed after" || fail "stderr text lost"
[[ "$TEXT" == *"qmx_chart: ended after"* ]] && pass "exit: screen text printed at the prompt" ||
  fail "exit banner missing"
[[ "$TEXT" == *"qmx_chart: log in"* ]] && pass "exit: stdout text printed" || fail "stdout text missing"
expect_restored "normal exit"

# ---- Signals ----------------------------------------------------------------------
start_chart interrupt
kill -INT "$CHART_PID"
wait_for grep -q BREAK "$LOG" && pass "SIGINT from outside is a break" || fail "SIGINT not a break"
kill -0 "$CHART_PID" 2>/dev/null && pass "chart alive after SIGINT" || fail "SIGINT ended the chart"
keys Escape Escape
wait_for screen_has "exit=0"

# Suspended from outside: the shell gets the terminal; fg brings the chart back.
start_chart suspend
kill -TSTP "$CHART_PID"
wait_for screen_has "Stopped" || fail "SIGTSTP: no job stopped"
expect_restored "SIGTSTP"
keys "fg" Enter
wait_for screen_has "QMX CHART" && pass "fg redraws the chart" || fail "fg: no chart"
expect_key F1 1059
keys Escape Escape
wait_for grep -q END "$LOG" || fail "chart did not end after fg"
expect_restored "exit after fg"

for sig in HUP TERM SEGV USR1 XCPU; do
  start_chart "sig$sig"
  kill -"$sig" "$CHART_PID"
  if wait_for ended "$CHART_PID"; then pass "SIG$sig ends the chart"; else fail "SIG$sig: still running"; fi
  wait_for screen_has "exit="
  status=$(screen_text | sed -n 's/.*exit=\([0-9]*\).*/\1/p' | tail -1)
  case $sig in
    HUP) [[ $status == 1 ]] || fail "SIGHUP: status $status, want 1" ;;
    TERM) [[ $status == 143 ]] || fail "SIGTERM: status $status, want 143" ;;
    SEGV) [[ $status == 139 ]] || fail "SIGSEGV: status $status, want 139" ;;
    USR1) [[ $status == 138 ]] || fail "SIGUSR1: status $status, want 138" ;;
    XCPU) [[ $status == 152 ]] || fail "SIGXCPU: status $status, want 152" ;;
  esac
  expect_restored "SIG$sig"
done

# A closed window: the terminal goes away under the chart, which ends on its own.
tm new-window -d -t qmx: -n gone "'$CHART' '$WORK/gone.log'"
wait_for grep -qs READY "$WORK/gone.log" || fail "chart in a second window did not start"
GONE_PID=$(sed -n 's/^PID //p' "$WORK/gone.log")
tm kill-window -t qmx:gone
if [[ -n "$GONE_PID" ]] && wait_for ended "$GONE_PID"; then pass "lost terminal ends the chart"; else
  fail "chart still running after its window closed"; [[ -n "$GONE_PID" ]] && kill -KILL "$GONE_PID"
fi

# ---- Quinmox: back from a suspend; a click read in one piece ------------------
# The program polls its click flag; a release read together with its press
# must not clear it unseen.
STATION="$WORK/station"
mkdir -p "$STATION"
ln -s "$(realpath "$1")" "$STATION/quinmox"
{
  printf '%s\r\n' "QUINMOX MENU FILE" "WARNING!!  WARNING!!  DO NOT MODIFY THIS MENU FILE!" \
    63 63 63 15 31 31 31 79 47 177 60 "" "" 00 ROOT 2 4 63 63 63 15 1 \
    1 Sub "" 00 INNER 20 8 63 63 63 15 1 2 Cmd "" 00 1 true
} >"$STATION/LOCAL.MNU"
keys "clear; cd '$STATION' && env -u QUINMOX ./quinmox -NOEDIT; cd /" Enter
if wait_for screen_has "ROOT"; then
  # Back from a suspend the menu's cursor is hidden again (the shell showed it).
  QMX_PID=$(pgrep -P "$(pane '#{pane_pid}')" -x quinmox)
  kill -TSTP "$QMX_PID"
  wait_for screen_has "Stopped" || fail "quinmox: SIGTSTP did not stop it"
  keys "fg" Enter
  wait_for screen_has "ROOT" || fail "quinmox: fg did not redraw"
  check_soon "quinmox: cursor hidden again after fg" pane_is "#{cursor_flag}" 0
  keys -H 1b 5b 3c 30 3b 34 3b 37 4d 1b 5b 3c 30 3b 34 3b 37 6d   # press and release at 4,7
  wait_for screen_has "INNER" && pass "quinmox: a click read in one piece opens the submenu" ||
    fail "quinmox: the click was lost"
  keys Enter                          # launches Cmd
  wait_for ended "$QMX_PID" && [[ -f "$STATION/LOCAL.BAT" ]] || fail "quinmox: no launch"
  expect_restored "quinmox launch"
else
  fail "quinmox did not start: $(screen_text | head -3)"
fi

# ---- No usable terminal ------------------------------------------------------------
out=$(TERM=dumb "$CHART" "$WORK/dumb.log" 2>&1 </dev/null); status=$?
[[ $status -ne 0 && "$out" == *"dumb"* ]] && pass "TERM=dumb refused: $out" || fail "TERM=dumb: status $status, '$out'"
out=$(env -u TERM "$CHART" "$WORK/noterm.log" 2>&1 </dev/null); status=$?
[[ $status -ne 0 && "$out" == *"TERM"* ]] && pass "no TERM refused: $out" || fail "no TERM: status $status, '$out'"
out=$(setsid -w "$CHART" "$WORK/notty.log" 2>&1 </dev/null); status=$?
[[ $status -ne 0 && "$out" == *"terminal"* ]] && pass "no terminal refused: $out" || fail "no tty: status $status, '$out'"

finish
