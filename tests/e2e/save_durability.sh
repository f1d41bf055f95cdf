#!/usr/bin/env bash
# A save is on disk when it says it is done. strace shows the folder flushed
# (an fsync of the folder itself) after the save's last rename and before
# quinmox-menu import ends, and after the set-up command has written its
# menu file. Where this machine has loop devices and mkfs.ext4, a copy of a
# loop-mounted ext4 image taken the moment an import returns (as a power
# cut would leave the disk) is mounted, its journal replayed, and holds the
# new menu file and the previous one as its .BAK.
# Usage: save_durability.sh <quinmox> <unused> <source dir>
set -uo pipefail
quinmox=$(realpath "$1")
menu=$(dirname "$quinmox")/quinmox-menu
SOURCE_DIR=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/stations.sh"
need_tools strace
make_work /tmp/qmxdurable.XXXXXX
cd "$WORK" || exit 1

# flushed_after LOG FOLDER PATTERN [BEFORE]: in the strace log, a
# descriptor opened on the folder itself is flushed after the last call
# that matches the pattern (a rename, the menu file's making) and before
# the first later one that matches BEFORE (the report of success).
flushed_after() {
  awk -v dir="\"$2\"" -v pattern="$3" -v before="${4:-}" '
    $0 ~ pattern { last = NR; flushed = 0 }
    before != "" && $0 ~ before && last && !flushed { late = 1 }
    /open(at)?\(/ && index($0, dir ",") && / = [0-9]+$/ { folder[$NF] = 1 }
    /fsync\([0-9]+\)/ && last {
      match($0, /fsync\([0-9]+/)
      if (substr($0, RSTART + 6, RLENGTH - 6) in folder) flushed = 1
    }
    END { exit !(last && flushed && !late) }' "$1"
}

# The leak checker of a sanitizer build cannot run under ptrace.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

mkdir folder
cp "$SOURCE_DIR/demo/LOCAL.MNU" folder/LOCAL.MNU
"$menu" export folder/LOCAL.MNU >menu.yaml || stop "export of the demo menu"
for round in first again; do
  strace -f -o import.log -e trace=openat,open,rename,renameat,renameat2,fsync \
    "$menu" import menu.yaml folder/LOCAL.MNU || fail "import ($round)"
  check "import ($round): the folder flushed after the last rename" \
    flushed_after import.log "$WORK/folder" 'rename(at2?)?\('
done

make_installed_tree "$WORK/inst" "$quinmox" "$SOURCE_DIR"
strace -f -o setup.log -e trace=openat,open,write,fsync,link,linkat "$NEW" \
  "$WORK/station" >/dev/null || fail "the set-up command"
check "set-up: the folder flushed after the menu file got its name, before it says so" \
  flushed_after setup.log . 'link(at)?\(.*"LOCAL.MNU"' 'write\(1, "Station folder'

# ---- A power cut the moment an import returns ------------------------------------
image=$WORK/disk.img
loop='' copy_loop=''
cleanup_more() {
  mountpoint -q "$WORK/disk" && umount "$WORK/disk"
  mountpoint -q "$WORK/copy" && umount "$WORK/copy"
  [ -n "$loop" ] && losetup -d "$loop"
  [ -n "$copy_loop" ] && losetup -d "$copy_loop"
}
command -v mkfs.ext4 >/dev/null && command -v losetup >/dev/null || skip "no mkfs.ext4 or losetup here"
truncate -s 32M "$image" && mkfs.ext4 -q -F "$image" || skip "cannot make an ext4 image"
loop=$(losetup -f --show "$image" 2>/dev/null) || { loop=''; skip "no loop device here"; }
mkdir -p disk copy
mount "$loop" disk 2>/dev/null || skip "cannot mount a loop device here"
cp "$SOURCE_DIR/demo/LOCAL.MNU" disk/LOCAL.MNU
sync -f disk
for n in 1 2 3; do
  sed "s/^  - name: .*/&$n/" menu.yaml >"menu$n.yaml"
  "$menu" import "menu$n.yaml" disk/LOCAL.MNU || fail "import $n onto the image"
  cp --sparse=always "$image" cut.img   # the disk as a cut would leave it
  cp disk/LOCAL.MNU want.MNU
  cp disk/LOCAL.BAK want.BAK
  copy_loop=$(losetup -f --show cut.img) || stop "a second loop device"
  mount "$copy_loop" copy || stop "mount of the copy (its journal replayed)"
  check "cut after import $n: the new menu file is on disk" cmp -s copy/LOCAL.MNU want.MNU
  check "cut after import $n: the previous one is its .BAK" cmp -s copy/LOCAL.BAK want.BAK
  umount copy
  losetup -d "$copy_loop"
  copy_loop=''
done
finish
