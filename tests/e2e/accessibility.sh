#!/usr/bin/env bash
# What screen readers and users without colour get, in tmux: the terminal's
# cursor rests on the highlighted entry's first character after each key of
# a walk through menus, the file and fill lists, a dialog and back, and
# after clock ticks; with NO_COLOR the session's bytes hold no colour and the
# highlighted entry is in reverse video while its neighbours are not.
# Usage: accessibility.sh <quinmox> <qmx_chart> <source dir>
set -u
export LC_ALL=C.UTF-8
QUINMOX=$(realpath "$1")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
need_tools tmux

make_work /tmp/qmxa11y.XXXXXX
SESSION=a11y
FAIL_SHOWS_SCREEN=1

# Root LOCAL at 10,6: Alpha (item), Sub (submenu at 40,8: One, Two).
write_menu "$WORK/LOCAL.MNU" LOCAL 10 6 2 \
  2 Alpha "About Alpha" 00 0 \
  1 Sub "About Sub" 00 SUB 40 8 63 63 63 15 2 \
  2 One "About One" 00 0 2 Two "About Two" 00 0
ln -s "$QUINMOX" "$WORK/quinmox"
tmux_conf

pane() { tm display -p -t "$SESSION" "$1"; }
# The terminal's cursor: 0-based column,row and whether it is shown.
cursor_is() { [[ "$(pane '#{cursor_x},#{cursor_y},#{cursor_flag}')" == "$1" ]]; }
expect_cursor() {   # what, column,row,shown (0-based)
  if wait_for cursor_is "$2"; then pass "$1: cursor at $2"; else
    fail "$1: cursor at $(pane '#{cursor_x},#{cursor_y},#{cursor_flag}'), want $2"
  fi
}

# ---- The cursor follows the highlight
fresh_session qmx-a11y-$$ "cd '$WORK' && ./quinmox; sleep 60"
check_soon "editor started" row_has 25 "About Alpha"
expect_cursor "start on Alpha" 11,8,0
keys Down
expect_cursor "Down: Sub" 11,9,0
keys Enter
expect_cursor "Enter: Sub's One" 41,10,0
keys Down
expect_cursor "Down: Two" 41,11,0
sleep 1.2                                     # a clock tick or more
expect_cursor "after clock ticks" 41,11,0
keys Escape
expect_cursor "Esc: back on Sub" 11,9,0
keys F9
check_soon "file list open" row_has 6 "LOCAL.MNU"
expect_cursor "F9: LOCAL.MNU" 32,5,0
keys Escape
expect_cursor "Esc: back from the file list" 11,9,0
keys F2
check_soon "fill list open" row_has 21 "177"
expect_cursor "F2: fill character 177" 32,20,0
keys Up
expect_cursor "Up in the fill list" 32,19,0
keys Escape
expect_cursor "Esc: back from the fill list" 11,9,0
# A dialog's field shows the cursor where the program puts it.
keys Space
check_soon "entry dialog open" screen_has "Sub"
cursor_shown() { [[ "$(pane '#{cursor_flag}')" == 1 ]] && ! cursor_is 11,9,1; }
check_soon "the dialog's field has the cursor" cursor_shown
keys Escape
expect_cursor "Esc: back from the dialog" 11,9,0
keys M-x

# ---- NO_COLOR: no colour parameter in the bytes, the bar in reverse video
fresh_session qmx-a11y-$$ "sleep 0.3; cd '$WORK' && NO_COLOR=1 ./quinmox; sleep 60"
tm pipe-pane -t "$SESSION" -o "cat >'$WORK/nocolour.out'"
check_soon "NO_COLOR editor started" row_has 25 "About Alpha"
keys Down
check_soon "bar moved to Sub" row_has 25 "About Sub"
sleep 0.3
# Every SGR sequence the program sent, one a line, and the colour ones.
grep -aoE $'\e\\[[0-9;:]*m' "$WORK/nocolour.out" | sort -u >"$WORK/sgr.txt"
check "SGR was sent" test -s "$WORK/sgr.txt"
colour=$(tr -d '\033[m' <"$WORK/sgr.txt" | tr ';' '\n' |
  grep -xE '3[0-9]|4[0-9]|9[0-7]|10[0-7]|38|48' | sort -u | tr '\n' ' ')
check "no colour parameter went out (${colour:-none})" test -z "$colour"
# Row 10 (Sub highlighted) against row 9 (Alpha): whether the entry's first
# letter is in reverse video, by the SGR sequences before it on its row.
reverse_at() {   # row, text
  local before sgr p reverse=0
  before=$(tm capture-pane -t "$SESSION" -p -e | sed -n "$1p")
  before=${before%%"$2"*}
  for sgr in $(grep -oE $'\e\\[[0-9;]*m' <<<"$before" | tr -d '\033[m' | sed 's/^$/0/'); do
    for p in ${sgr//;/ }; do
      case $p in 0 | 27) reverse=0 ;; 7) reverse=1 ;; esac
    done
  done
  echo "$reverse"
}
check "the highlighted entry is in reverse video" [ "$(reverse_at 10 Sub)" = 1 ]
check "its neighbour is not" [ "$(reverse_at 9 Alpha)" = 0 ]
keys M-x

finish
