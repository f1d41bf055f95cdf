#!/bin/sh
# Start script of a Quinmox station: runs the menu in run mode in its program
# folder and, after a launch (exit status 0), the commands of the station's
# launch batch file; when that file ends in its return lines the menu starts
# again. Arguments are passed on to quinmox after -NOEDIT. A launch batch
# file is run only when it is a regular file of the user running the script;
# in a folder others can write (several users share it), only under its
# exact name and with no other name (hard link).
#
# The program folder is the folder of this script, or $QMX_HOME when set; it
# holds the quinmox executable (usually a symbolic link) and the menu files.
# The station name is $QUINMOX (default LOCAL), as the program derives it.

usage() {
  cat <<'USAGE'
Usage: menu.sh [-MNAME.MNU] [-BNAME] [-NORETURN]
Runs the Quinmox station of $QUINMOX (default LOCAL) in its program folder
(the folder of this script, or $QMX_HOME): the menu in run mode and, after a
launch, the commands of the station's launch batch file NAME.BAT; when that
file ends in its return lines the menu starts again. The arguments go on to
quinmox. Statuses: 1 and 2 as quinmox's, 4 the launch batch file vanished,
5 a launch batch file that is not the station's own was refused, 6 the
station's name is in use by another user. See quinmox-station(1).
USAGE
}
case ${1:-} in
  -h | --help) usage; exit 0 ;;
esac

CR=$(printf '\r')
NL='
'

# A folder name for a message, its control characters dropped so that none
# reaches the terminal.
shown() { printf '%s' "$1" | LC_ALL=C tr -d '\000-\037\177'; }

# A program folder on a network may go away for a while (its server out of
# reach, a mount being made again): a step here that fails so is tried again
# each second for $QUINMOX_FOLDER_WAIT seconds (default 120, longer than the
# usual ping timeouts), the seconds so far on the terminal, and then fails
# as it did before.
case ${QUINMOX_FOLDER_WAIT:-} in
  '' | *[!0-9]*) folder_wait=120 ;;
  *) folder_wait=$QUINMOX_FOLDER_WAIT ;;
esac

# Whether a look at path $1 fails as in a folder that went away: not
# connected, an I/O error or a stale handle; with $2 set, no such name too.
out_of_reach() {
  case $(LC_ALL=C stat -c %i -- "$1" 2>&1 >/dev/null) in
    *'not connected'* | *'Input/output error'* | *'Stale file handle'*) return 0 ;;
    *'No such file or directory'*) [ -n "${2:-}" ] ;;
    *) return 1 ;;
  esac
}

# await_folder FOLDER PATH COMMAND...: the command once more each second
# while it fails with PATH out of reach or FOLDER gone, for $folder_wait
# seconds at most; succeeds once it does. Keys typed meanwhile are not
# echoed and are dropped, so that none reaches the menu as a command.
await_folder() {
  wait_folder=$1 wait_path=$2 wait_start= wait_tty=
  shift 2
  while ! "$@"; do
    out_of_reach "$wait_path" || out_of_reach "$wait_folder" missing || { end_wait; return 1; }
    wait_now=$(date +%s)
    if [ -z "$wait_start" ]; then
      wait_start=$wait_now
      [ -t 0 ] && wait_tty=$(stty -g 2>/dev/null) && stty -echo 2>/dev/null
    fi
    [ $((wait_now - wait_start)) -lt "$folder_wait" ] || { end_wait; return 1; }
    if [ -t 2 ]; then
      printf '\rmenu.sh: Waiting for the program folder ... (%d s)\033[K' $((wait_now - wait_start)) >&2
    elif [ "$wait_now" = "$wait_start" ]; then
      echo "menu.sh: Waiting for the program folder $(shown "$wait_folder") ..." >&2
    fi
    sleep 1
  done
  end_wait
}

# Whether the program could not be started (status $1 126 or 127) because
# the folder went away just then; it is waited for, to start it again.
program_away() {
  case $1 in 126 | 127) ;; *) return 1 ;; esac
  out_of_reach "$home/quinmox" || out_of_reach "$home" missing || return 1
  await_folder "$home" "$home/quinmox" test -x "$home/quinmox"
}

# The end of a wait: its line cleared, what was typed meanwhile dropped.
end_wait() {
  [ -n "$wait_start" ] && [ -t 2 ] && printf '\r\033[K' >&2
  [ -n "$wait_tty" ] || return 0
  stty -icanon min 0 time 0 2>/dev/null && dd bs=4096 count=16 of=/dev/null status=none 2>/dev/null
  stty "$wait_tty" 2>/dev/null
  wait_tty=
}

if [ -n "${QMX_HOME:-}" ]; then
  home=$QMX_HOME
else
  case $0 in
    */*) home=${0%/*} ;;
    *) home=. ;;
  esac
fi
# CDPATH left out: it could send a relative folder elsewhere and make cd
# print the folder it chose.
full_home() { full_path=$(CDPATH='' cd -- "$home" 2>/dev/null && pwd) && home=$full_path; }
cd_home() { cd "$home" 2>/dev/null; }
await_folder "$home" "$home" full_home || {
  echo "menu.sh: no program folder $(shown "${QMX_HOME:-${0%/*}}")" >&2
  exit 2
}
if ! await_folder "$home" "$home/quinmox" test -x "$home/quinmox"; then
  echo "menu.sh: $(shown "$home")/quinmox is missing or not executable" >&2
  exit 2
fi

# A Ctrl-C ends the command it interrupts, never this script. A handler (not
# an empty trap) keeps the default for the commands, so they can be stopped.
trap ':' INT

# The station name as a DOS file name: upper case, only the characters DOS
# allows, at most 8 of them. The program refuses a value that this changes
# (beyond its case), so for a station that runs it only upper-cases; it is
# kept so that no path is ever built from the raw value.
station_base() {
  if [ "${QUINMOX+set}" != set ]; then
    echo LOCAL
    return
  fi
  printf '%s' "$QUINMOX" | LC_ALL=C tr -cd "A-Za-z0-9!#\$%&'()@^_\`{}~-" |
    LC_ALL=C tr a-z A-Z | LC_ALL=C cut -c1-8
}

# The launch file's name as a pattern that matches it in any case, for a
# file that another program gave another spelling: each letter X as [Xx].
any_case() {
  printf '%s\n' "$1" | LC_ALL=C awk '{
    for (i = 1; i <= length($0); i++) {
      c = substr($0, i, 1)
      printf "%s", (c ~ /[A-Za-z]/ ? "[" toupper(c) tolower(c) "]" : c)
    }
  }'
}

# The open launch file is looked at through its descriptor's name.
if [ -d /dev/fd ]; then fd3=/dev/fd/3; else fd3=/proc/self/fd/3; fi

# A launch file that is not the station's own is never run: status 5.
refused() {
  end_notice
  echo "menu.sh: not running the launch batch file $(shown "$batch"): $1" >&2
  exit 5
}

# Quinmox ends with status 0 only once the launch batch file is written
# whole, so a file that is not there then was removed by someone else (most
# likely a station of the same name in this folder): status 4.
vanished() {
  end_notice
  echo "menu.sh: the launch batch file $base.BAT vanished before it could be run;" \
    "is another station named $base using this folder?" >&2
  exit 4
}

# Whether the program folder is on a network file system, decided once: there
# every file-system request is a round trip to the server, so the launch
# file is looked at with one stat process and read in one request, while on
# a local file system the shell's own tests and read cost no process. An
# unknown file system counts as a network one.
case $(stat -f -c %T "$home" 2>/dev/null) in
  ext2/ext3 | xfs | btrfs | tmpfs | overlayfs | zfs | f2fs | jfs | reiserfs) network=0 ;;
  *) network=1 uid=$(id -u) ;;
esac

# Whether users other than the folder's owner may write it (its group or
# everyone): then every name in it may be another user's, and the launch
# file is taken only under its exact name, with no other name.
shared=0 sticky=0
case $(stat -L -c %A -- "$home" 2>/dev/null) in
  ?????w???? | ????????w?) shared=1 uid=$(id -u) ;;
esac
# Whether the sticky bit keeps this user from replacing another's files.
if [ "$shared" = 1 ] && [ -k "$home" ] && [ "$uid" != 0 ] && [ ! -O "$home" ]; then
  sticky=1
fi

# Opens the station's launch batch file on descriptor 3 and sets $batch to
# its path: the exact name when it is a regular file (no folder scan), else
# the first name that matches it in any case. Only a regular file that
# belongs to the user running this script is kept, checked on the open file
# itself, so a file swapped in after a check cannot win; refused otherwise.
open_batch() {
  batch=$home/$base.BAT
  # A pipe is refused before it is opened (opening a pipe waits); a link to
  # a regular file is opened and then refused as a link.
  [ -f "$batch" ] || await_folder "$home" "$batch" test -f "$batch" || find_batch
  await_folder "$home" "$batch" open_fd3 || vanished
  if [ "$network" = 1 ] || [ "$shared" = 1 ]; then
    check_open_stat
  else
    [ -f "$fd3" ] || refused "it is not a regular file"
    [ -O "$fd3" ] || refused "it belongs to another user"
    [ -L "$batch" ] && refused "it is a symbolic link"
    [ "$batch" -ef "$fd3" ] || refused "it was replaced while it was opened"
  fi
}

open_fd3() { { command exec 3<"$batch"; } 2>/dev/null; }

# The exact name is no regular file: the name in another case when the exact
# one does not exist (not in a shared folder), and refused unless what is
# found is a regular file.
find_batch() {
  if [ ! -e "$batch" ] && [ ! -L "$batch" ]; then
    [ "$shared" = 0 ] || vanished   # a shared folder: only the exact name
    for batch in "$home"/$batch_pattern; do
      [ -e "$batch" ] || [ -L "$batch" ] && break
    done
    [ -e "$batch" ] || [ -L "$batch" ] || vanished
  fi
  [ -L "$batch" ] && refused "it is a symbolic link"
  [ -f "$batch" ] || refused "it is not a regular file"
}

# The checks of open_batch with one stat of the open file (descriptor 3, as
# standard input) and one of the name, not following a link: mode in hex,
# owner, device:inode, size and count of names of each. Sets $size to the
# open file's size. In a shared folder a file with a second name is refused:
# another user may have linked a file of this one's to the station's name.
check_open_stat() {
  await_folder "$home" "$batch" stat_batch
  set -- $stats
  case $1 in
    8???) ;;
    *) refused "it is not a regular file" ;;
  esac
  [ "$2" = "$uid" ] || refused "it belongs to another user"
  case $6 in
    a???) refused "it is a symbolic link" ;;
  esac
  [ "$#" = 10 ] && [ "$8" = "$3" ] || refused "it was replaced while it was opened"
  [ "$shared" = 0 ] || [ "$5" = 1 ] || refused "it has another name as well (a hard link)"
  size=$4
}

stat_batch() { stats=$(stat -c '%f %u %d:%i %s %h' -- - "$batch" <&3 2>/dev/null); }

# In a shared folder with the sticky bit, a file of another user under the
# station's launch batch file's name means another user runs (or left) a
# station of this name, and this one could not replace it: every launch
# would fail, so the script ends before the menu is shown, with status 6.
# (Root and the folder's owner may replace it.)
station_in_use() {
  [ "$sticky" = 1 ] || return 0
  f=$home/$base.BAT
  if [ ! -L "$f" ]; then
    [ -e "$f" ] && [ ! -O "$f" ] || return 0
  fi
  set -- $(stat -c '%u %U' -- "$f" 2>/dev/null)
  [ "$#" = 2 ] && [ "$1" != "$uid" ] || return 0
  [ "$2" != UNKNOWN ] || set -- "$1" "user $1"
  [ "$told" = go ] && tell_notice back
  end_notice
  echo "menu.sh: station $base is in use by $(shown "$2"): set QUINMOX to a station name of your own" >&2
  exit 6
}

# Quinmox refused its start: without a terminal (su without --pty, ssh
# without -t, a cron job) the script says how to get one.
no_terminal_hint() {
  (: </dev/tty) 2>/dev/null && return 0
  echo "menu.sh: the station needs a terminal: run it in one (su --pty, ssh -t, a login)" >&2
}

# Reads the open launch file into $text: on a network folder with one read
# of the size the stat found, one request for a short file (the shell's read
# takes a byte at a time, each a round trip there, and cat asks in 32 KB
# pieces until it sees the end).
read_batch() {
  if [ "$network" = 1 ]; then
    text=
    [ "$size" -gt 0 ] || return 0
    await_folder "$home" "$batch" read_fd3 || vanished
    return
  fi
  text=
  while IFS= read -r line <&3 || [ -n "$line" ]; do
    text=$text$line$NL
    line=
  done
}

read_fd3() { text=$(dd bs="$size" count=1 status=none <&3); }

# Splits the launch file's text ($1) into $commands (REM lines left out, CR
# stripped), and sets $back to 1 when it ends in the three return lines: a
# drive line like C:, "CD <drive>:\<dir>", and the start batch file's name.
parse_batch() {
  rest=$1 commands= back=0 count=0 w1= w2= w3=
  while [ -n "$rest" ]; do
    line=${rest%%"$NL"*}
    case $rest in
      *"$NL"*) rest=${rest#*"$NL"} ;;
      *) rest= ;;
    esac
    line=${line%"$CR"}
    case $line in
      [Rr][Ee][Mm] | [Rr][Ee][Mm][' 	']*) continue ;;
    esac
    [ "$count" -ge 3 ] && commands=$commands$w1$NL
    w1=$w2 w2=$w3 w3=$line
    count=$((count + 1))
  done
  if [ "$count" -ge 3 ]; then
    case $w1 in
      [A-Za-z]:)
        case $w2 in
          [Cc][Dd]' '[A-Za-z]:\\*)
            back=1
            return
            ;;
        esac
        ;;
    esac
    commands=$commands$w1$NL
  fi
  [ "$count" -ge 2 ] && commands=$commands$w2$NL
  [ "$count" -ge 1 ] && commands=$commands$w3$NL
}

# The command lines ($1, each ended by a newline) run one by one in one
# shell, as a batch file's lines do: a cd or a variable carries over and $?
# is the last line's status, yet a line that does not parse (an open quote,
# a stray fi, a trailing backslash) fails alone instead of swallowing the
# lines after it. A Ctrl-C that kills the running command ends the item
# there; one that the command handles itself (an editor, a pager) lets the
# item go on.
run_lines='trap "[ \$? -ge 128 ] && exit 130" INT
qmx_rest=$1 qmx_nl=$2 qmx_status=0
set --
qmx_return() { return "$1"; }
while [ -n "$qmx_rest" ]; do
  qmx_line=${qmx_rest%%"$qmx_nl"*}
  case $qmx_rest in
    *"$qmx_nl"*) qmx_rest=${qmx_rest#*"$qmx_nl"} ;;
    *) qmx_rest= ;;
  esac
  [ -n "$qmx_line" ] || continue
  qmx_return "$qmx_status"
  command eval "$qmx_line"
  qmx_status=$?
done
exit "$qmx_status"'

# After a launch, when the menu is not back within a second (a slow or
# unreachable program folder), one line says so and the terminal stops
# echoing what is typed until the menu takes it (the program then gives it
# back as it found it); echo comes back when the menu has ended. One helper
# does this for the station's whole life, so a launch starts no process for
# it: bash, for its timed read, reading "go" (the menu is starting again)
# and "back" (it has ended) from one pipe and answering each "back" on
# another once the terminal echoes again. The terminal is on descriptor 3.
notice_helper='while IFS= read -r word; do
  [ "$word" = go ] || continue
  stopped=0
  IFS= read -r -t 1 word
  waited=$?
  [ "$waited" -gt 128 ] || [ "$waited" = 0 ] || exit 0
  if [ "$waited" -gt 128 ]; then   # a second went by
    case $(stty -a <&3 2>/dev/null) in
      *-icanon*) ;;   # raw: the menu has the terminal
      *) stty -echo <&3 2>/dev/null && stopped=1 &&
        printf "\rmenu.sh: starting the menu again ...\033[K\n" >&2 ;;
    esac
    IFS= read -r word || exit 0
  fi
  [ "$stopped" = 1 ] && stty echo <&3 2>/dev/null
  echo back >&4
done'

# Starts the helper on descriptors 7 (to it) and 8 (from it), through two
# named pipes that are gone again once both ends are open. Without bash
# there is no notice.
start_notice() {
  command -v bash >/dev/null 2>&1 || return 0
  pipes=$(mktemp -d 2>/dev/null) || return 0
  mkfifo "$pipes/to" "$pipes/from" 2>/dev/null || { rm -rf "$pipes"; return 0; }
  # (an asynchronous command's standard input is /dev/null: the terminal
  # goes to it through descriptor 9)
  { bash -c "$notice_helper" 3<&9 9<&- <"$pipes/to" 4>"$pipes/from" & } 9<&0
  notice=$!
  exec 7>"$pipes/to" 8<"$pipes/from"
  rm -rf "$pipes"
}

# Tells the helper a word, unless it is gone (a write to it then would end
# this script), in which case there is no notice any more.
tell_notice() {
  if kill -0 "$notice" 2>/dev/null; then
    echo "$1" >&7
    told=$1
  else
    notice= told=
  fi
}

# Waits until the helper has seen the menu end (and the terminal echoes
# again if it stopped it); only before the terminal is used again, so that
# the helper's answer comes while the script reads the launch file.
end_notice() {
  [ "$told" = back ] || return 0
  IFS= read -r told <&8
  told=
}

# A program killed by a signal could not give the terminal back: its modes
# as they were when this script started, the main screen, no mouse reports,
# a visible cursor, the usual colours and line wrap.
restore_terminal() {
  [ -n "$tty_mode" ] || return 0
  stty "$tty_mode" 2>/dev/null
  [ -t 1 ] && printf '\033[?1006l\033[?1003l\033[?1002l\033[?1000l\033[0m\033[?25h\033[?7h\033[?1049l'
}

base=$(station_base)
batch_pattern=$(any_case "$base.BAT")
tty_mode=
[ -t 0 ] && tty_mode=$(stty -g 2>/dev/null)
# Ctrl-\ is handled as Ctrl-C: it ends the command, not the station.
trap ':' QUIT
notice= told=
[ -n "$tty_mode" ] && start_notice
status=0
while :; do
  await_folder "$home" "$home" cd_home || { cd "$home"; exit 2; }
  station_in_use
  ./quinmox -NOEDIT "$@" 7>&- 8>&-
  status=$?
  [ "$told" = go ] && tell_notice back
  program_away "$status" && continue
  case $status in
    0) ;;
    1 | 2)
      end_notice
      [ "$status" = 1 ] || no_terminal_hint
      exit "$status"
      ;;
    *)
      end_notice
      if [ "$status" -ge 128 ]; then
        restore_terminal
        echo "menu.sh: quinmox was ended by signal $((status - 128)) and wrote no launch batch file" >&2
      else
        echo "menu.sh: quinmox ended with status $status and wrote no launch batch file" >&2
      fi
      exit "$status"
      ;;
  esac
  # Ctrl-C and Ctrl-\ are ignored while the launch file is opened and read.
  trap '' INT QUIT
  open_batch
  read_batch
  exec 3<&-
  trap ':' INT QUIT
  parse_batch "$text"
  end_notice
  status=0
  if [ -n "$commands" ]; then
    sh -c "$run_lines" sh "$commands" "$NL" 7>&- 8>&-
    status=$?
  fi
  [ "$back" -eq 1 ] || exit "$status"
  [ -n "$notice" ] && tell_notice go
done
