#!/usr/bin/env bash
# Lints the manual pages in man/ as man-db and groff see them (every warning
# fails) and checks that each names the program's version.
# Usage: manual_pages.sh <source dir>
set -u
src=$1
if ! command -v man >/dev/null || ! command -v groff >/dev/null; then
  echo "SKIP: man (man-db) or groff is not installed"
  exit 77
fi
version=$(sed -n 's/.*QuinmoxVersion\[\] = "\([^"]*\)".*/\1/p' "$src/src/shell/program_info.h")
fails=0
for page in "$src"/man/*.[1-9]; do
  name=${page##*/}
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  warnings+=${warnings:+$'\n'}$(groff -ww -z -man -K utf8 "$page" 2>&1)
  if [[ -n "$warnings" ]]; then
    echo "FAIL: $name: $warnings"
    fails=$((fails + 1))
  fi
  th=$(grep -m1 '^\.TH ' "$page")
  [[ "$th" == *"\"Quinmox $version\""* ]] || { echo "FAIL: $name: .TH does not name Quinmox $version: $th"; fails=$((fails + 1)); }
  [[ $fails -eq 0 ]] && echo "ok: $name"
done
[[ $fails -eq 0 ]]
