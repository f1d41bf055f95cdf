#!/usr/bin/env bash
# The install tree: `cmake --install` into a temporary prefix gives exactly
# the expected files; --help and --version answer without a terminal; the
# set-up command makes a station folder and refuses to overwrite a menu
# file; the installed station runs in tmux up to an !exit item.
# Usage: install_tree.sh <build dir> <source dir>
set -u
BUILD_DIR=$(realpath "$1") SOURCE_DIR=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/common.sh"
make_work
keep_manifest "$BUILD_DIR"

P=$WORK/prefix
cmake --install "$BUILD_DIR" --prefix "$P" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; stop "cmake --install"; }

# ---- The tree -------------------------------------------------------------------
EXPECTED="bin/quinmox
bin/quinmox-menu
bin/quinmox-new-station
bin/quinmox-station
share/doc/quinmox/README.md
share/doc/quinmox/changelog.Debian.gz
share/doc/quinmox/copyright
share/doc/quinmox/screenshots/demo-menu.svg
share/lintian/overrides/quinmox
share/man/man1/quinmox-menu.1.gz
share/man/man1/quinmox-new-station.1.gz
share/man/man1/quinmox-station.1.gz
share/man/man1/quinmox.1.gz
share/man/man5/quinmox-bat.5.gz
share/man/man5/quinmox-mnu.5.gz
share/quinmox/demo/LOCAL.MNU"
GOT=$(cd "$P" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort)
[[ "$GOT" == "$EXPECTED" ]] && pass "install tree" || fail "install tree:$(diff <(echo "$EXPECTED") <(echo "$GOT"))"
for f in quinmox quinmox-menu quinmox-new-station quinmox-station; do
  [[ -x "$P/bin/$f" ]] || fail "bin/$f is not executable"
done
cmp -s "$P/share/quinmox/demo/LOCAL.MNU" "$SOURCE_DIR/demo/LOCAL.MNU" || fail "demo menu differs from demo/LOCAL.MNU"
cmp -s "$P/bin/quinmox-station" "$SOURCE_DIR/station/menu.sh" || fail "quinmox-station differs from station/menu.sh"
[[ "$("$P/bin/quinmox-menu" --version)" == "quinmox-menu $(quinmox_version)" ]] || fail "bin/quinmox-menu --version"
# The program carries its own symbols and none of the tests' scripted PC.
symbols=$(nm -C "$P/bin/quinmox" 2>&1)
harness=$(grep -E ' (Script[A-Z]\w*|\(anonymous namespace\)::Scripted\w*|ResetProgramState)\b' <<<"$symbols")
[[ $symbols == *QuinmoxMain* && -z $harness ]] && pass "no test support in bin/quinmox" ||
  fail "bin/quinmox holds test support:"$'\n'"${harness:-(nm lists no QuinmoxMain)}"
for page in "$P"/share/man/man*/*.gz; do
  cmp -s <(gzip -dc "$page") "$SOURCE_DIR/man/$(basename "$page" .gz)" || fail "$page differs from its source"
done
if command -v man >/dev/null; then
  out=$(MANPATH="$P/share/man" man -Tutf8 quinmox-mnu 2>&1) && [[ "$out" == *"menu file format"* ]] &&
    pass "man finds the installed pages through MANPATH" || fail "man quinmox-mnu: $out"
fi

# ---- --help and --version without a terminal -----------------------------------
version=$(quinmox_version)
for env in "" "TERM=dumb" "-u TERM"; do
  out=$(env $env setsid -w "$P/bin/quinmox" --version </dev/null 2>"$WORK/err"); status=$?
  [[ $status == 0 && "$out" == "quinmox $version" && ! -s "$WORK/err" ]] && pass "--version ($env)" ||
    fail "--version ($env): status $status, '$out', stderr '$(cat "$WORK/err")'"
  out=$(env $env setsid -w "$P/bin/quinmox" -NOEDIT --help </dev/null 2>"$WORK/err"); status=$?
  [[ $status == 0 && "$out" == "Usage: quinmox "* && "$out" == *"-MNAME.MNU"* && ! -s "$WORK/err" ]] &&
    pass "--help ($env)" || fail "--help ($env): status $status, stderr '$(cat "$WORK/err")'"
done
[[ $(setsid -w "$P/bin/quinmox" --help </dev/null | awk 'length > 80' | wc -l) == 0 ]] || fail "--help has lines over 80 columns"
setsid -w "$P/bin/quinmox" --version >/dev/full 2>"$WORK/err" </dev/null; status=$?
[[ $status == 1 && -s "$WORK/err" ]] && pass "--version to a full disk fails" || fail "--version >/dev/full: status $status"
# Not a host switch: the normal start, which needs a terminal.
out=$(setsid -w "$P/bin/quinmox" -help </dev/null 2>&1); status=$?
[[ $status == 2 && "$out" == *terminal* ]] && pass "-help is no host switch" || fail "-help: status $status, '$out'"

# ---- The set-up command -----------------------------------------------------------
NEW=$P/bin/quinmox-new-station
ST=$WORK/stations/office
out=$(env -u QUINMOX "$NEW" -s office "$ST" 2>&1); status=$?
[[ $status == 0 && "$out" == *"is ready"* ]] && pass "set-up: folder made" || fail "set-up: status $status, '$out'"
[[ "$(readlink "$ST/quinmox")" == "$P/bin/quinmox" ]] || fail "set-up: quinmox link -> $(readlink "$ST/quinmox")"
[[ "$(readlink "$ST/menu.sh")" == "$P/bin/quinmox-station" ]] || fail "set-up: menu.sh link -> $(readlink "$ST/menu.sh")"
cmp -s "$ST/OFFICE.MNU" "$SOURCE_DIR/demo/LOCAL.MNU" && pass "set-up: OFFICE.MNU is the demo menu" || fail "set-up: OFFICE.MNU"

echo changed >"$ST/OFFICE.MNU"
out=$("$NEW" --station=OFFICE "$ST" 2>&1); status=$?
[[ $status == 1 && "$out" == *"exists: not overwritten"* && "$(cat "$ST/OFFICE.MNU")" == changed ]] &&
  pass "set-up: an existing menu file is kept" || fail "set-up again: status $status, '$out'"
mkdir -p "$WORK/lower" && echo mine >"$WORK/lower/local.mnu"
out=$(env -u QUINMOX "$NEW" "$WORK/lower" 2>&1); status=$?
[[ $status == 1 && "$(cat "$WORK/lower/local.mnu")" == mine && ! -e "$WORK/lower/quinmox" ]] &&
  pass "set-up: local.mnu counts as LOCAL.MNU" || fail "set-up on local.mnu: status $status, '$out'"
mkdir -p "$WORK/own" && echo '#!/bin/sh' >"$WORK/own/menu.sh"
out=$(env -u QUINMOX "$NEW" "$WORK/own" 2>&1); status=$?
[[ $status == 1 && ! -e "$WORK/own/LOCAL.MNU" ]] && pass "set-up: an own menu.sh is not replaced" ||
  fail "set-up over menu.sh: status $status, '$out'"
out=$(QUINMOX=desk "$NEW" "$ST" 2>&1); status=$?
[[ $status == 0 && -f "$ST/DESK.MNU" ]] && pass "set-up: a second station in the same folder (from \$QUINMOX)" ||
  fail "set-up second station: status $status, '$out'"
for bad in "a b" "toolongname" "x/y" "" "é" "con" "COM1"; do
  out=$("$NEW" -s "$bad" "$WORK/bad" 2>&1); status=$?
  [[ $status == 2 && ! -e "$WORK/bad" ]] || fail "set-up -s '$bad': status $status, '$out'"
done
"$NEW" --help | grep -q '^Usage: quinmox-new-station' || fail "set-up --help"
"$NEW" >/dev/null 2>&1; [[ $? == 2 ]] || fail "set-up without a folder: not status 2"

# ---- The installed station, end to end --------------------------------------------
command -v tmux >/dev/null || skip "tmux is not installed: the installed station is not started"
use_socket "qmx-install-$$"
SESSION=st
tmux_conf
tm -f "$WORK/tmux.conf" new-session -d -s st -x 80 -y 25 \
  "cd /; env -u QMX_HOME QUINMOX=desk '$ST/menu.sh'; echo \"status=\$?\"; sleep 30"
if wait_for screen_has "QUINMOX DEMO"; then
  pass "installed station shows the demo menu"
  keys l Enter          # the "Leave the menu" item: !exit
  wait_for screen_has "status=0" &&
    [[ "$(screen_text)" == *"You have left the Quinmox demo."* ]] && pass "installed station: !exit item ran and ended it" ||
    fail "installed station after !exit: $(screen_text | grep -v '^$' | tail -3)"
else
  fail "installed station did not start: $(screen_text | grep -v '^$' | head -3)"
fi

finish
