#!/usr/bin/env bash
# Lints the manual pages in man/ as man-db and groff see them (every warning
# fails) and checks that each names the program's version.
# Usage: manual_pages.sh <source dir>
set -u
SOURCE_DIR=$(realpath "$1")
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib/common.sh"
command -v man >/dev/null && command -v groff >/dev/null || skip "man (man-db) or groff is not installed"

version=$(quinmox_version)
for page in "$SOURCE_DIR"/man/*.[1-9]; do
  name=${page##*/}
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  warnings+=${warnings:+$'\n'}$(groff -ww -z -man -K utf8 "$page" 2>&1)
  [[ -z "$warnings" ]] && pass "$name: no warnings" || fail "$name: $warnings"
  th=$(grep -m1 '^\.TH ' "$page")
  [[ "$th" == *"\"Quinmox $version\""* ]] && pass "$name: names Quinmox $version" ||
    fail "$name: .TH does not name Quinmox $version: $th"
done
finish
