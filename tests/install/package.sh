#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` builds it, its file list and control
# fields are the expected ones, the program takes the system's shared C
# library, lintian finds no error and no warning in it, and dpkg installs it
# into a private root and removes it again without a trace.
# Usage: package.sh <build dir> <source dir>
set -u
BUILD_DIR=$(realpath "$1") SOURCE_DIR=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/common.sh"
need_tools cpack dpkg-deb dpkg dpkg-shlibdeps lintian
make_work
keep_manifest "$BUILD_DIR"

cpack --config "$BUILD_DIR/CPackConfig.cmake" -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; stop "cpack"; }
version=$(quinmox_version)
arch=$(dpkg --print-architecture)
deb=$WORK/out/quinmox_${version}-1_${arch}.deb
[[ -f "$deb" ]] || stop "no $deb: $(ls "$WORK/out")"
pass "built $(basename "$deb")"

EXPECTED="./usr/bin/quinmox
./usr/bin/quinmox-menu
./usr/bin/quinmox-new-station
./usr/bin/quinmox-station
./usr/share/doc/quinmox/README.md
./usr/share/doc/quinmox/changelog.Debian.gz
./usr/share/doc/quinmox/copyright
./usr/share/doc/quinmox/screenshots/demo-menu.svg
./usr/share/lintian/overrides/quinmox
./usr/share/man/man1/quinmox-menu.1.gz
./usr/share/man/man1/quinmox-new-station.1.gz
./usr/share/man/man1/quinmox-station.1.gz
./usr/share/man/man1/quinmox.1.gz
./usr/share/man/man5/quinmox-bat.5.gz
./usr/share/man/man5/quinmox-mnu.5.gz
./usr/share/quinmox/demo/LOCAL.MNU"
LIST=$(dpkg-deb -c "$deb")
echo "$LIST"
GOT=$(echo "$LIST" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)
[[ "$GOT" == "$EXPECTED" ]] && pass "package file list" || fail "package files:$(diff <(echo "$EXPECTED") <(echo "$GOT"))"
if echo "$LIST" | awk '$1 !~ /^d/ && $2 != "root/root" {bad = 1} END {exit !bad}'; then fail "files not owned by root"; fi
echo "$LIST" | grep -q ' ./usr/bin/quinmox$' && echo "$LIST" | grep ' ./usr/bin/quinmox$' | grep -q '^-rwxr-xr-x' ||
  fail "usr/bin/quinmox is not -rwxr-xr-x"

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == quinmox ]] || fail "Package: $(field Package)"
[[ "$(field Version)" == "$version-1" ]] || fail "Version: $(field Version), want $version-1"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ -n "$(field Maintainer)" && -n "$(field Description)" && "$(field Section)" == utils ]] || fail "Maintainer, Description or Section missing"
deps=$(field Depends)
[[ "$deps" == *libc6* ]] || fail "Depends has no libc6 for the program: '$deps'"
[[ "$deps" == *libyaml-cpp* && "$deps" == *libyaml-0-2* ]] || fail "Depends lacks yaml-cpp or libyaml for quinmox-menu: '$deps'"
pass "control fields (Depends: ${deps:-none})"

# The system's C library, for its security updates; the C++ run-time is the
# program's own.
libs=$(ldd "$BUILD_DIR/quinmox" 2>&1)
[[ "$libs" == *libc.so.6* && "$libs" != *libstdc++* ]] && pass "quinmox takes the shared C library alone" ||
  fail "ldd quinmox: $libs"

# Debian's checks: no error and no warning (the overrides say why in the package).
lintian "$deb" >"$WORK/lintian.log" 2>&1
found=$(grep -E '^[EW]: ' "$WORK/lintian.log")
[[ -z "$found" ]] && pass "lintian: no error, no warning" || fail "lintian:
$found"

# Install and remove with dpkg in a root of our own (no maintainer scripts
# run; dependencies are not in this private database, so they are forced).
R=$WORK/root
mkdir -p "$R/var/lib/dpkg/info" "$R/var/lib/dpkg/updates"
: >"$R/var/lib/dpkg/status"
dpkgr() { dpkg --root="$R" --admindir="$R/var/lib/dpkg" --force-not-root --force-depends --force-script-chrootless "$@"; }
if dpkgr -i "$deb" >"$WORK/dpkg.log" 2>&1; then
  [[ -x "$R/usr/bin/quinmox" ]] && [[ "$("$R/usr/bin/quinmox" --version </dev/null)" == "quinmox $version" ]] &&
    pass "dpkg -i: the installed program answers --version" || fail "dpkg -i: no working usr/bin/quinmox"
  [[ "$("$R/usr/bin/quinmox-menu" --version </dev/null)" == "quinmox-menu $version" ]] ||
    fail "dpkg -i: no working usr/bin/quinmox-menu"
  dpkgr --purge quinmox >>"$WORK/dpkg.log" 2>&1 || fail "dpkg --purge: $(tail -5 "$WORK/dpkg.log")"
  left=$(cd "$R" && find . -path ./var -prune -o -print | grep -v '^\.$')
  [[ -z "$left" ]] && pass "dpkg --purge leaves nothing behind" || fail "left after purge: $left"
else
  fail "dpkg -i: $(tail -5 "$WORK/dpkg.log")"
fi

finish
