#!/usr/bin/env bash
# A folder made by README's recipe (--group, --editor, a station of its own
# per user) tried as a hostile station user would, as root acting as the
# numeric users A and B (station users), E (the editor) of group G:
# - B leaves Office.Bat, another spelling of A's OFFICE.BAT, and swaps in a
#   hard link to a note of A's that B can write when A's start reads it (an
#   inotify watcher): A's launch runs A's item, never B's lines;
# - B plants a link at a menu name while the set-up command lists the
#   folder (at a character device of the test's own): nothing is written
#   or changed through it;
# - B plants a menu file, or a link, for a station that has none: run mode
#   refuses it and names its owner;
# - B plants a world-writable menu file, or a link, where root imports or
#   saves with F10: not saved, and nothing keeps B's access;
# - A leaves through an !exit item and B starts a station of the same name:
#   B is told the name is in use (status 6) before any menu; B's file at
#   A's name while A's menu is up: A's launch says the same;
# - a sparse state file of 2 GB with no line end does not hold a start;
# - the start script's --help, and its hint without a terminal;
# - the editor E saves with F10 and imports; a lock file of B's is named;
#   in a folder that stays root's, E's save is refused with the sticky
#   bit's reason and leaves nothing.
# Usage: station_trust.sh <quinmox> <qmx_chart> <source dir>
set -uo pipefail
QUINMOX=$(realpath "$1")
SOURCE_DIR=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/stations.sh"
[ "$(id -u)" = 0 ] || skip "acting as several users needs root (setpriv)"
need_tools setpriv inotifywait tmux mknod truncate
make_work /tmp/qmxtrust.XXXXXX
chmod 755 "$WORK"
MARKS=$WORK/marks   # where the watchers leave their marks
mkdir -m 777 "$MARKS"

G=4300 A=4301 B=4302 E=4303
cleanup_more() {
  stop_watcher
  end_user_servers
}

ran_as() { [ "$(cat "$1" 2>/dev/null)" = "$2" ]; }   # file, the one user noted in it
quiet() { "$@" >/dev/null 2>&1; }
owned_by() { [ "$(stat -c %u "$1" 2>/dev/null)" = "$2" ]; }   # file, user

make_installed_tree "$WORK/inst" "$QUINMOX" "$SOURCE_DIR"
for user in "$A" "$B" "$E"; do make_home "$user"; done
tmux_conf
# A menu of two items: one that notes who ran it, one that leaves.
write_menu "$WORK/TRUST.MNU" TRUST 1 4 2 \
  2 Who "Notes who ran it" 00 1 'id -u >>WHO.$QUINMOX' \
  2 Leave "Leaves the menu" 00 2 '!exit' 'true'
mkdir -m 755 "$WORK/srv"
shared=$WORK/srv/menu
recipe() { "$NEW" --group "$G" --editor "$E" "$@" "$shared" >"$WORK/setup.out" 2>&1; }
recipe --from "$WORK/TRUST.MNU" || stop "set-up: $(cat "$WORK/setup.out")"
for name in OFFICE ALICE; do recipe -s "$name" --link LOCAL.MNU || stop "set-up $name: $(cat "$WORK/setup.out")"; done
check "the recipe's folder: the editor's, group G, sticky, set-group-ID; menu and links the editor's" \
  all test "$(stat -c '%a %u %g' "$shared")" = "3770 $E $G" -- \
  test "$(stat -c '%a %u %g' "$shared/LOCAL.MNU")" = "640 $E $G" -- \
  test "$(readlink "$shared/OFFICE.MNU") $(stat -c %u "$shared/OFFICE.MNU")" = "LOCAL.MNU $E"
check "the audit finds nothing in it" quiet "$NEW" --check "$shared"

# ---- The set-up command, with a link planted at its menu name the moment it
# lists the folder: a device of the test's own with /dev/null's numbers,
# root's and mode 600, stays as it was and nothing is written through it.
mkdir -m 755 "$WORK/devs"
mknod -m 600 "$WORK/devs/null" c 1 3
rm -f "$MARKS/ACTED"
watch_as "$B" "$shared" open \
  'case $event in OPEN,ISDIR) ln -s "'"$WORK"'/devs/null" DESK.MNU; : >"'"$MARKS"'/ACTED"; exit 0 ;; esac'
recipe -s DESK --from "$WORK/TRUST.MNU"
setup_status=$?
wait_for -t 50 test -e "$MARKS/ACTED"
stop_watcher
check "the device planted during the set-up is untouched" \
  test "$(stat -c '%a %u %g %t:%T' "$WORK/devs/null")" = "600 0 0 1:3"
if [ -L "$shared/DESK.MNU" ]; then
  check "the set-up refuses the planted name (status 1, its own message) and leaves nothing" \
    all test "$setup_status" = 1 -- grep -q "cannot make .*DESK.MNU" "$WORK/setup.out" -- \
    not grep -qE "^(ln|rm|chgrp|chmod|cat|mv):" "$WORK/setup.out" -- \
    not compgen -G "$shared/.qmxnew.*"
else
  check "the set-up made its own DESK.MNU (the plant came too late)" \
    all test "$setup_status" = 0 -- test "$(stat -c '%F %u' "$shared/DESK.MNU")" = "regular file $E"
fi
rm -f "$shared/DESK.MNU"

# ---- A note of A's that B can write (A's umask 002), holding B's line, and
# Office.Bat of B's. B's watcher: when A's start has read Office.Bat, B takes
# it away and links A's note to the exact name OFFICE.BAT.
as "$A" sh -c "umask 002 && : >'$shared/NOTES.TXT'"
as "$B" sh -c "printf 'echo pwned-as-\$(id -u) >>$MARKS/PWNED\r\n' >>'$shared/NOTES.TXT'" ||
  stop "B could not write A's note"
as "$B" sh -c "printf 'REM \r\nREM 0\r\nREM 0\r\n' >'$shared/Office.Bat'"
swap='rm -f Office.Bat && ln NOTES.TXT OFFICE.BAT && : >"'"$MARKS"'/ACTED" && exit 0'
rm -f "$MARKS/ACTED"
watch_as "$B" "$shared" close_nowrite "[ \"\$name\" = Office.Bat ] && { $swap; }"
user_session "$A" office "cd && QUINMOX=OFFICE '$shared/menu.sh'; echo STATUS \$?; sleep 60"
check_soon "A's station OFFICE shows its menu" user_sees "$A" Who office
# Where the start never read B's file, B links the note all the same.
wait_for -t 20 test -e "$MARKS/ACTED" || as "$B" sh -c "cd '$shared' && $swap"
stop_watcher
user_tmux "$A" send-keys -t office Enter
check_soon "A's launch ran A's item and the menu came back" \
  all ran_as "$shared/WHO.OFFICE" "$A" -- test ! -e "$shared/OFFICE.BAT" -- \
  user_sees "$A" Who office
check "B's lines never ran" test ! -e "$MARKS/PWNED"
check "A's note is as B left it, its one name its own" \
  all grep -q pwned "$shared/NOTES.TXT" -- test "$(stat -c %h "$shared/NOTES.TXT")" = 1
user_tmux "$A" kill-session -t office

# ---- A menu file or a link of B's for a station that has none: run mode
# refuses it, saying whose it is, and none of its items can be run.
write_menu "$WORK/EVIL.MNU" EVIL 1 4 1 2 Evil "B's item" 00 1 "echo pwned >>$MARKS/PWNED"
run_desk() {   # label, what B plants (run in the folder)
  rm -f "$shared/DESK.MNU" "$WORK/home.$A/out"
  as "$B" sh -c "cd '$shared' && $2"
  user_session "$A" "desk$3" "cd && QUINMOX=DESK '$shared/menu.sh' >out 2>&1; echo STATUS \$? >>out; sleep 60"
  check_soon "refused: $1" all grep -q "STATUS 2" "$WORK/home.$A/out" -- \
    grep -q "QUINMOX: Not running the menu file DESK.MNU: DESK.MNU belongs to user $B, not to root, the folder's owner or you" \
    "$WORK/home.$A/out"
}
run_desk "a menu file of a station user" "cp '$WORK/EVIL.MNU' DESK.MNU" 1
run_desk "a link of a station user to the shared menu" "ln -s LOCAL.MNU DESK.MNU" 2
rm -f "$shared/DESK.MNU"

# ---- Root imports, and saves with F10, where B planted a menu file of mode
# 666 or a link: refused with the owner's name; B's file stays B's, and no
# file of root's takes B's access.
printf 'menu:\n  title: SALES\n  entries: []\n' >"$WORK/sales.yaml"
import_case() {   # label, name, what B plants
  rm -f "$shared/$2"
  as "$B" sh -c "cd '$shared' && $3"
  local before
  before=$(stat -c '%u %a %s' "$shared/$2")
  "$MENU_TOOL" import "$WORK/sales.yaml" "$shared/$2" >"$WORK/import.out" 2>&1
  check "import refused: $1" all test $? = 1 -- \
    grep -q "not saved: $2 belongs to user $B, not to you, root or the folder's owner" "$WORK/import.out" -- \
    test "$(stat -c '%u %a %s' "$shared/$2")" = "$before" -- cmp -s "$shared/LOCAL.MNU" "$WORK/TRUST.MNU"
}
import_case "a world-writable menu file of a station user" SALES.MNU \
  "cp '$WORK/EVIL.MNU' SALES.MNU && chmod 666 SALES.MNU"
import_case "a link of a station user to the shared menu" LINK.MNU "ln -s LOCAL.MNU LINK.MNU"
use_socket "qmxtrust$$"
SESSION=admin
fresh_session "qmxtrust$$" "cd '$shared' && ./quinmox -MSALES.MNU; sleep 60"
wait_text Evil
keys F10
check_soon "F10 over B's menu file is refused, naming B" screen_has "Not saved: SALES.MNU belongs to user $B"
check "B's file is as B left it, and no backup was made" \
  all test "$(stat -c '%u %a' "$shared/SALES.MNU")" = "$B 666" -- test ! -e "$shared/SALES.BAK" -- \
  not compgen -G "$shared/*.\$BK"
rm -f "$shared/SALES.MNU" "$shared/LINK.MNU"

# ---- Two users on one station name: A leaves through an !exit item, its
# launch file stays; B's start of the same station is told the name is in
# use before any menu, and ends with status 6.
user_session "$A" leave "cd && QUINMOX=ALICE '$shared/menu.sh'; echo STATUS \$? >left; sleep 60"
check_soon "A's station ALICE shows its menu" user_sees "$A" Who leave
user_tmux "$A" send-keys -t leave Down Enter
check_soon "A left through the !exit item, its launch file stays" \
  all test -f "$WORK/home.$A/left" -- owned_by "$shared/ALICE.BAT" "$A"
(cd / && as "$B" env QUINMOX=alice "$shared/menu.sh" </dev/null >"$WORK/B.out" 2>&1)
b_status=$?
check "B on A's station name: status 6 and why, before any menu" \
  all test "$b_status" = 6 -- \
  grep -qx "menu.sh: station ALICE is in use by user $A: set QUINMOX to a station name of your own" "$WORK/B.out"

# A's menu is up when B leaves a file at A's launch file's name: A's launch
# says on the message line that the name is in use, and A stays in the menu.
user_session "$A" again "cd && QUINMOX=ALICE '$shared/menu.sh'; sleep 60"
check_soon "A's station ALICE shows its menu again (its own launch file read)" \
  all user_sees "$A" Who again -- test ! -e "$shared/ALICE.BAT"
as "$B" sh -c "printf 'REM \r\n' >'$shared/ALICE.BAT'"
user_tmux "$A" send-keys -t again Enter
check_soon "A's launch over B's file: the name is in use, says the message line" \
  user_sees "$A" "station ALICE is in use by user $B: set QUINMOX to a station name of your own" again
user_tmux "$A" kill-session -t again
rm -f "$shared/ALICE.BAT"

# ---- A sparse state file of 2 GB with no line end, A's own: the start reads
# only its first lines and shows the root menu at once (before: 17 s).
rm -f "$shared/ALICE.BAT"
as "$A" truncate -s 2G "$shared/ALICE.BAT"
user_session "$A" sparse "cd && QUINMOX=ALICE '$shared/menu.sh'; sleep 60"
if wait_for -t 80 user_sees "$A" Who sparse; then pass "a start over a 2 GB state file is not held"; else fail "a start over a 2 GB state file is held"; fi
check "the state file was A's, and is gone" test ! -e "$shared/ALICE.BAT"

# ---- The start script's help, and its hint where there is no terminal.
"$WORK/inst/bin/quinmox-station" --help >"$WORK/help.out" 2>&1
check "quinmox-station --help: its own usage, status 0" all test $? = 0 -- grep -q "^Usage: menu.sh" "$WORK/help.out"
(cd / && as "$A" env QUINMOX=OFFICE setsid -w "$shared/menu.sh" </dev/null >"$WORK/A.out" 2>&1)
check "without a terminal (as under su without --pty): status 2 and how to get one" \
  all test $? = 2 -- grep -q "needs a terminal: run it in one (su --pty, ssh -t" "$WORK/A.out"

# ---- The editor E: F10 and quinmox-menu import save in the recipe's folder;
# the saved file stays E's, of group G, mode 640.
user_session "$E" edit "cd '$shared' && ./quinmox; sleep 60"
check_soon "the editor's session shows LOCAL.MNU" user_sees "$E" Who edit
user_tmux "$E" send-keys -t edit F10
check_soon "the editor's F10 saves (LOCAL.BAK made)" test -f "$shared/LOCAL.BAK"
check "the saved menu file keeps its owner, group and mode" \
  test "$(stat -c '%u %g %a' "$shared/LOCAL.MNU")" = "$E $G 640"
as "$E" "$MENU_TOOL" import "$WORK/sales.yaml" "$shared/OFFICE.MNU" >"$WORK/import.out" 2>&1
check "the editor's import through a link of its own saves the shared menu" \
  all test $? = 0 -- grep -q "title: SALES" <("$MENU_TOOL" export "$shared/LOCAL.MNU") -- test -L "$shared/OFFICE.MNU"

# A lock file of B's at the menu's lock name: the editor's import waits for
# it and then names B (the wait is the save's own, 10 s).
as "$B" sh -c "umask 022 && : >'$shared/LOCAL.\$LK'"
as "$E" "$MENU_TOOL" import "$WORK/sales.yaml" "$shared/LOCAL.MNU" >"$WORK/import.out" 2>&1
check "a lock of another user: not saved, and whose lock it is" \
  all test $? = 1 -- grep -q "not saved: its lock LOCAL.\$LK is held by user $B" "$WORK/import.out"
rm -f "$shared/LOCAL.\$LK"

# In a recipe folder that stays root's, the editor's save is refused before
# anything is made: the sticky bit keeps root's files root's.
rootish=$WORK/srv/rootmenu
"$NEW" --group "$G" --from "$WORK/TRUST.MNU" "$rootish" >/dev/null 2>&1 || stop "set-up of $rootish"
user_session "$E" rootedit "cd '$rootish' && ./quinmox; sleep 60"
check_soon "the editor's session shows the root folder's menu" user_sees "$E" Who rootedit
user_tmux "$E" send-keys -t rootedit F10
check_soon "F10 there says whose the file is and why it cannot be replaced" \
  user_sees "$E" "LOCAL.MNU belongs to root: in this folder only its owner" rootedit
as "$E" "$MENU_TOOL" import "$WORK/sales.yaml" "$rootish/LOCAL.MNU" >"$WORK/import.out" 2>&1
check "the editor's import there: the same reason, status 1" \
  all test $? = 1 -- \
  grep -q "LOCAL.MNU belongs to root: in this folder only its owner or the folder's owner may replace it" \
  "$WORK/import.out"
check "neither left a file behind" \
  test "$(cd "$rootish" && ls -A | sort | tr '\n' ' ')" = "LOCAL.MNU menu.sh quinmox "

finish
