#!/usr/bin/env bash
# quinmox-menu as an administrator uses it: bad documents (numbers beyond
# what the editor sets among them) are refused with their place, in one
# line, and leave the folder exactly as it was; check names the line of a
# damaged file, every number run mode reads leniently and every value the
# editor cannot set; a menu file with any host name exports (as git's
# textconv gives it) and a textconv driver makes git diffs readable; a
# document edited by a script is imported and runs in run mode in tmux.
# Usage: menu_command.sh <quinmox> <qmx_chart> <source dir>
# (quinmox-menu is built beside quinmox)
set -uo pipefail
quinmox=$(realpath "$1")
menu=$(dirname "$quinmox")/quinmox-menu
SOURCE_DIR=$(realpath "$3")

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
make_work /tmp/qmxmenucmd.XXXXXX
cd "$WORK" || exit 1

# Names, inodes, sizes, times and contents of every file of a folder.
snapshot() {
  (cd "$1" && for f in $(ls -A | sort); do
    printf '%s %s ' "$(stat -c '%n %i %s %Y' "$f")" "$(sha256sum <"$f")"
  done)
}

# ---- Refused documents ------------------------------------------------------------
mkdir folder
cp "$SOURCE_DIR/demo/LOCAL.MNU" folder/LOCAL.MNU
"$menu" import <("$menu" export folder/LOCAL.MNU) folder/LOCAL.MNU || fail "first import"
[ -f folder/LOCAL.BAK ] || fail "the first import made no .BAK"
before=$(snapshot folder)

# bad <expected stderr line> <<document: import must refuse it with that line.
bad() {
  cat >bad.yaml
  local err status
  err=$("$menu" import bad.yaml folder/LOCAL.MNU 2>&1 >/dev/null)
  status=$?
  [ "$status" = 1 ] || fail "status $status for: $1"
  [ "$err" = "$1" ] && pass "refused: $1" || fail "expected: $1; got: $err"
  [ "$(snapshot folder)" = "$before" ] || fail "the folder changed after: $1"
}

bad 'bad.yaml:3:1: not valid YAML: end of sequence flow not found' <<'EOF'
menu: {title: MAIN,
  entries: [
EOF
bad "bad.yaml:3:11: 'column' must be a number" <<'EOF'
menu:
  title: MAIN
  column: left
EOF
bad "bad.yaml:4:7: unknown field 'comand' in a command item" <<'EOF'
menu:
  entries:
    - name: Editor
      comand: WP
EOF
bad "bad.yaml:3:13: 'name' is 32 characters long; at most 31 fit" <<'EOF'
menu:
  entries:
    - name: A name of thirty-two characters.
EOF
bad "bad.yaml:2:16: 'description' is 82 characters long; at most 81 fit" <<EOF
menu:
  description: $(printf 'd%.0s' $(seq 82))
EOF
bad "bad.yaml:19:7: more than 16 entries in a menu" <<EOF
menu:
  entries:
$(for i in $(seq 17); do echo "    - divider"; done)
EOF
bad "bad.yaml:105:11: more than 100 command lines" <<EOF
menu:
  entries:
    - name: Long
      lines:
$(for i in $(seq 101); do echo "        - echo $i"; done)
EOF
bad "bad.yaml:3:13: 'name' holds U+20AC, which code page 437 does not have" <<'EOF'
menu:
  entries:
    - name: Price in €
EOF
bad "bad.yaml:2:10: 'title' holds bytes that are not UTF-8" < <(printf 'menu:\n  title: "caf\xe9"\n')   # Latin-1
bad "bad.yaml:3:13: 'name' holds a line break, which its line in the menu file cannot" <<'EOF'
menu:
  entries:
    - name: "two\nlines"
EOF
bad "bad.yaml:2:19: 'password' and 'coded-password' are both given" <<'EOF'
menu:
  coded-password: 03,40,B6,9A
  password: abc
EOF
bad "bad.yaml:2:19: 'coded-password' is not a coded password of at most 31 characters" <<'EOF'
menu:
  coded-password: 03,40,B6
EOF
bad "bad.yaml:4:14: 'title' is a field of submenus: an entry with 'entries' is one" <<'EOF'
menu:
  entries:
    - name: Sub
      title: T
EOF
bad "bad.yaml:5:7: unknown field 'lines' in a menu" <<'EOF'
menu:
  entries:
    - name: Sub
      entries: []
      lines: [a]
EOF
bad "bad.yaml: the document is empty" </dev/null
keep='to keep a value the editor cannot set)'
bad "bad.yaml:3:18: 'bar' must be between 0 and 255 (write !as-is 300 $keep" <<'EOF'
menu:
  title: MAIN
  colours: {bar: 300}
EOF
bad "bad.yaml:3:11: 'column' must be between 1 and 71 for the menu's window and its shadow to fit in columns 1-80 (write !as-is 95 $keep" <<'EOF'
menu:
  title: MAIN
  column: 95
EOF
bad "bad.yaml:2:19: 'fill-character' must be between 0 and 255 (write !as-is 999 $keep" <<'EOF'
settings:
  fill-character: 999
menu: {}
EOF
bad "bad.yaml:2:3: unknown field 'ti\\x1Btle' in a menu" < <(printf 'menu:\n  ti\033tle: x\n')

# ---- Names, standard input, usage --------------------------------------------------
cp "$SOURCE_DIR/demo/LOCAL.MNU" "$WORK/Xy12Ab_LOCAL.MNU"   # a name as git gives a textconv
"$menu" export "$WORK/Xy12Ab_LOCAL.MNU" >long.yaml && grep -q "title: QUINMOX DEMO" long.yaml &&
  pass "export of a file whose name is no DOS name" || fail "export of a long name"
"$menu" import - folder/NEW.MNU <long.yaml && cmp -s folder/NEW.MNU "$SOURCE_DIR/demo/LOCAL.MNU" &&
  pass "import from standard input" || fail "import from standard input"
err=$("$menu" import long.yaml folder/long-name.mnu 2>&1)
[ $? = 1 ] && [ ! -e folder/long-name.mnu ] && [[ $err == *"not a DOS file name"* ]] &&
  pass "a target that is no DOS name is refused" || fail "long target: $err"
"$menu" export 2>/dev/null
[ $? = 2 ] && pass "usage fault: status 2" || fail "usage fault status"

# ---- check ------------------------------------------------------------------------
"$menu" check folder/LOCAL.MNU >out.txt 2>&1 && [ ! -s out.txt ] && pass "check of a sound file: status 0, silent" ||
  fail "check of a sound file: $(cat out.txt)"
head -c 700 folder/LOCAL.MNU >cut.mnu
err=$("$menu" check cut.mnu 2>&1)
[ $? = 1 ] && [[ $err =~ ^cut\.mnu:[0-9]+:\ the\ last\ line\ has\ no\ line\ end ]] &&
  pass "check of a cut file: $err" || fail "check of a cut file: $err"
[ "$(echo "$err" | wc -l)" = 1 ] || fail "check printed more than one line"
# Blanks, a CR, more than 16 bits, more than 32: each number line is named
# with what run mode reads (and 4464, no colour, as well); the file still
# exports (run mode reads it whole).
sed -e '3s/^/ /' -e '4s/\r$/\r\r/' -e '5s/^[0-9]*/70000/' -e '13s/^[0-9]*/99999999999999999999/' \
  folder/LOCAL.MNU >lenient.mnu
cp lenient.mnu lenient.before
err=$("$menu" check lenient.mnu 2>&1)
status=$?
says='is not as the program writes it (run mode reads it as'
expected="lenient.mnu:3: the number line \" 63\" $says 63)
lenient.mnu:4: the number line \"63\\x0D\" $says 63)
lenient.mnu:5: the number line \"70000\" $says 4464)
lenient.mnu:5: a colour 4464 is beyond what the editor sets (0 to 255)
lenient.mnu:13: the number line \"99999999999999999999\" $says 1661992959)"
[ "$status" = 1 ] && [ "$err" = "$expected" ] && cmp -s lenient.mnu lenient.before &&
  pass "check names every number read leniently" || fail "check of lenient numbers ($status): $err"
"$menu" export lenient.mnu >/dev/null && pass "a file of lenient numbers still exports" || fail "export of lenient numbers"
# Values the editor cannot set, imported !as-is: check names each by its line.
printf 'settings: {fill-character: !as-is 999}\nmenu:\n  title: MAIN\n  column: !as-is 95\n  colours: {bar: !as-is 300}\n' >asis.yaml
"$menu" import asis.yaml folder/ASIS.MNU || fail "import of values written !as-is"
err=$("$menu" check folder/ASIS.MNU 2>&1)
status=$?
beyond='is beyond what the editor sets'
expected="folder/ASIS.MNU:12: the fill character 999 $beyond (0 to 255)
folder/ASIS.MNU:18: the menu's column 95 $beyond (1 to 71)
folder/ASIS.MNU:23: a colour 300 $beyond (0 to 255)"
[ "$status" = 1 ] && [ "$err" = "$expected" ] && pass "check names every value the editor cannot set" ||
  fail "check of values beyond the editor's ($status): $err"

# ---- git diff through the textconv driver (the README's recipe) -------------------
if command -v git >/dev/null; then
  mkdir repo && cp "$SOURCE_DIR/demo/LOCAL.MNU" repo/
  (
    cd repo && git init -q && git config user.email t@t && git config user.name t &&
      echo '*.MNU diff=quinmox-menu' >.gitattributes &&
      git config diff.quinmox-menu.textconv "'$menu' export" &&
      git add -A && git commit -qm one &&
      "$menu" export LOCAL.MNU | sed 's/name: Round trip/name: Round the world/' >edit.yaml &&
      "$menu" import edit.yaml LOCAL.MNU && rm -f edit.yaml LOCAL.BAK && git diff
  ) >diff.txt 2>&1
  grep -q '^-    - name: Round trip$' diff.txt && grep -q '^+    - name: Round the world$' diff.txt &&
    pass "git diff shows the YAML lines" || fail "git diff: $(cat diff.txt)"
fi

# ---- A document edited by a script, imported and run in run mode ------------------
need_tools tmux
make_station "$quinmox" "$SOURCE_DIR/station/menu.sh"
cp "$SOURCE_DIR/demo/LOCAL.MNU" "$STATION/LOCAL.MNU"
"$menu" export "$STATION/LOCAL.MNU" >demo.yaml
# The script renames an item and puts a new one first in the root menu.
sed -e 's/name: Round trip/name: Trip round/' -e '0,/^  entries:$/s//  entries:\
    - name: Made by a script\
      description: Added to the exported menu\
      lines:\
        - echo made >SCRIPTED.TXT/' demo.yaml >edited.yaml
"$menu" import edited.yaml "$STATION/LOCAL.MNU" || fail "import of the edited document"
[ -f "$STATION/LOCAL.BAK" ] && cmp -s "$STATION/LOCAL.BAK" "$SOURCE_DIR/demo/LOCAL.MNU" ||
  fail "the .BAK does not hold the menu before the import"
use_socket qmxmenucmd$$-0
SESSION=menucmd
FAIL_SHOWS_SCREEN=1
tmux_conf screen-256color
fresh_session qmxmenucmd$$ "cd /; env -u QUINMOX sh '$STATION/menu.sh'; sleep 600"
if wait_text "Made by a script" && wait_text "Trip round"; then
  pass "run mode shows the imported menu"
  wait_text "Added to the exported menu"
  keys Enter
  wait_file "$STATION/SCRIPTED.TXT" && pass "the new item launched"
  wait_text "Made by a script" && pass "the menu came back"
fi
finish
