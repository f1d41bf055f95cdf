#!/usr/bin/env bash
# README's "Stations of several users" and "A captive login over ssh",
# followed as written: the recipe's commands, read from README, make
# /srv/menu; the sshd_config lines, read from README, go into an ssh server
# of the test's own on 127.0.0.1; alice and bob log in with "ssh -tt" and
# each gets a station of their own name (QUINMOX from their Match User
# block), whose launch files are their own, and the demo's note goes into
# each one's home. The accounts and groups the recipe needs are made in a
# mount namespace of the test's own, where /etc is an overlay and /home and
# /srv are empty: nothing of them reaches the machine.
# Usage: readme_stations.sh <quinmox> <qmx_chart> <source dir>
set -uo pipefail
QUINMOX=$(realpath "$1")
SOURCE_DIR=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/sshd.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/stations.sh"
[ "$(id -u)" = 0 ] || skip "making accounts in a namespace of its own needs root"
need_tools unshare useradd groupadd usermod tmux ssh ssh-keygen /usr/sbin/sshd
if [ -z "${QMX_OWN_MOUNTS:-}" ]; then
  QMX_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
make_work /tmp/qmxreadme.XXXXXX
chmod 755 "$WORK"
mkdir -p "$WORK/layers"
mount -t tmpfs -o mode=700 layers "$WORK/layers" || skip "no tmpfs mount in a namespace here"
mkdir -p "$WORK/layers/etc" "$WORK/layers/work"
mount -t overlay overlay -o "lowerdir=/etc,upperdir=$WORK/layers/etc,workdir=$WORK/layers/work" /etc ||
  skip "no overlay mount of /etc here"
mount -t tmpfs -o mode=755 home /home && mount -t tmpfs -o mode=755 srv /srv || stop "cannot mount /home and /srv"
cleanup_more() { umount -l /srv /home /etc "$WORK/layers" 2>/dev/null; }

# An installed Quinmox of the test's own, first on the PATH.
make_installed_tree "$WORK/inst" "$QUINMOX" "$SOURCE_DIR"
export PATH=$WORK/inst/bin:$PATH

# The code block of README that follows the first line starting with $1,
# its four-space indent taken off.
readme_block() {
  awk -v start="$1" '
    !seen && index($0, start) == 1 { seen = 1; next }
    seen && /^    / { sub(/^    /, ""); print; inblock = 1; next }
    seen && inblock { exit }
  ' "$SOURCE_DIR/README.md"
}
recipe=$(readme_block "The recipe for a shared folder, as root:")
sshd_lines=$(readme_block 'A user whose login runs the station, in `/etc/ssh/sshd_config`')
[ -n "$recipe" ] && [ -n "$sshd_lines" ] || stop "README's recipe or sshd lines not found"

# The station users, with /bin/sh as their login shell as the captive
# recipe has it, and no password (key logins only; a locked account could
# not log in); then the recipe, line by line (its line for each station
# user once for alice and once for bob).
useradd --create-home --shell /bin/sh --password '*' alice &&
  useradd --create-home --shell /bin/sh --password '*' bob ||
  stop "cannot make the station users"
while IFS= read -r line; do
  case $line in
    *"# each station user"*) runs=("$line" "${line//alice/bob}") ;;
    *) runs=("$line") ;;
  esac
  for run in "${runs[@]}"; do
    out=$(sh -c "$run" 2>&1)
    status=$?
    [ "$status" = 0 ] || fail "recipe: $run: status $status: $out"
  done
done <<<"$recipe"
check "the recipe's last step, the audit, finds nothing unsafe" grep -q "nothing unsafe found" <<<"$out"
check "each user's station is a link to the shared menu, the editor's" \
  all test "$(readlink /srv/menu/ALICE.MNU)" = LOCAL.MNU -- test "$(readlink /srv/menu/BOB.MNU)" = LOCAL.MNU -- \
  test "$(stat -c %U /srv/menu/LOCAL.MNU)" = menuedit

# The ssh server, README's lines at the end of its config.
mapfile -t config <<<"$sshd_lines"
start_sshd "$WORK/sshd" "${config[@]}" || skip "$SSHD_ERROR"

use_socket "qmxreadme$$"
tmux_conf
login() {   # user
  tm -f "$WORK/tmux.conf" new-session -d -s "$1" -x 80 -y 25 \
    "ssh -tt ${SSHD_SSH_OPTIONS[*]} $1@127.0.0.1; echo \"STATUS \$?\"; sleep 60"
}
sees() { [[ "$(tm capture-pane -p -t "$1")" == *"$2"* ]]; }   # session, text
owned_by() { [ "$(stat -c %U "$1" 2>/dev/null)" = "$2" ]; }   # file, user
for user in alice bob; do login "$user"; done
for user in alice bob; do check_soon "$user: the menu is shown" sees "$user" "Round trip"; done

# Each launches the demo's first item; while it waits for Enter, each one's
# launch file is there under the station name of their Match User block.
for user in alice bob; do tm send-keys -t "$user" Enter; done
for user in alice bob; do
  name=$(echo "$user" | tr a-z A-Z)
  check_soon "$user: the item runs from /srv/menu/$name.BAT, $user's own" \
    all sees "$user" "Press Enter to return to the menu" -- owned_by "/srv/menu/$name.BAT" "$user"
done
for user in alice bob; do tm send-keys -t "$user" Enter; done
for user in alice bob; do
  check_soon "$user: the menu is back" all sees "$user" "Round trip" -- not sees "$user" STATUS
done

# The demo's note (Tools, then Write a note) goes into the user's home.
tm send-keys -t alice Down Enter
check_soon "alice: the Tools menu opens" sees alice "Write a note"
tm send-keys -t alice Enter
check_soon "alice's note is written into her home, not the shared folder" \
  all sees alice "/home/alice/NOTES.TXT now holds:" -- owned_by /home/alice/NOTES.TXT alice -- \
  test ! -e /srv/menu/NOTES.TXT
tm send-keys -t alice Enter
check_soon "alice: the menu is back after the note" sees alice "Write a note"

finish
