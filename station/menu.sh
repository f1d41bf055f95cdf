#!/bin/sh
# Start script of a Quinmox station: runs the menu in run mode in its program
# folder and, after a launch (exit status 0), the commands of the station's
# launch batch file; when that file ends in its return lines the menu starts
# again. Arguments are passed on to quinmox after -NOEDIT.
#
# The program folder is the folder of this script, or $QMX_HOME when set; it
# holds the quinmox executable (usually a symbolic link) and the menu files.
# The station name is $QUINMOX (default LOCAL), as the program derives it.

CR=$(printf '\r')
NL='
'

# A folder name for a message, its control characters dropped so that none
# reaches the terminal.
shown() { printf '%s' "$1" | LC_ALL=C tr -d '\000-\037\177'; }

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
home=$(CDPATH='' cd -- "$home" 2>/dev/null && pwd) || {
  echo "menu.sh: no program folder $(shown "${QMX_HOME:-${0%/*}}")" >&2
  exit 2
}
if [ ! -x "$home/quinmox" ]; then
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

upper() { printf '%s' "$1" | LC_ALL=C tr a-z A-Z; }

# The path of a file of the program folder, its name compared without regard
# to case, as DOS looks names up.
find_file() {
  if [ -f "$home/$1" ]; then
    printf '%s\n' "$home/$1"
    return 0
  fi
  for candidate in "$home"/* "$home"/.*; do
    [ -f "$candidate" ] || continue
    if [ "$(upper "${candidate##*/}")" = "$1" ]; then
      printf '%s\n' "$candidate"
      return 0
    fi
  done
  return 1
}

# Reads the launch batch file on standard input into $commands (REM lines
# left out, CR stripped), sets $opened to 1, and sets $back to 1 when it
# ends in the three return lines: a drive line like C:, "CD <drive>:\<dir>",
# and the start batch file's name. Once opened, the file is read whole even
# if it is deleted meanwhile.
read_batch() {
  commands= back=0 count=0 w1= w2= w3= opened=1
  while IFS= read -r line || [ -n "$line" ]; do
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

# Quinmox ends with status 0 only once the launch batch file is written
# whole, so a file that is not there then was removed by someone else (most
# likely a station of the same name in this folder): status 4. Any status
# but 0, 1 and 2 means the program wrote no launch file at all.
vanished() {
  echo "menu.sh: the launch batch file $base.BAT vanished before it could be run;" \
    "is another station named $base using this folder?" >&2
  exit 4
}

base=$(station_base)
status=0
while :; do
  cd "$home" || exit 2
  ./quinmox -NOEDIT "$@"
  status=$?
  case $status in
    0) ;;
    1 | 2) exit "$status" ;;
    *)
      echo "menu.sh: quinmox ended with status $status and wrote no launch batch file" >&2
      exit "$status"
      ;;
  esac
  # Ctrl-C is ignored while the launch file is looked up and read: a
  # command substitution would not keep the handler and would be cut short.
  trap '' INT
  opened=0
  batch=$(find_file "$base.BAT") && read_batch 2>/dev/null <"$batch"
  [ "$opened" -eq 1 ] || vanished
  trap ':' INT
  status=0
  if [ -n "$commands" ]; then
    sh -c "$run_lines" sh "$commands" "$NL"
    status=$?
  fi
  [ "$back" -eq 1 ] || exit "$status"
done
