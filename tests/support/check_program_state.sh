#!/usr/bin/env bash
# Holds the test reset against the program: every object of the given
# libraries that a run could change (each global and file static, found in
# the symbol tables) is either put back by ResetProgramState or named in
# not_program_state.txt with why it needs no reset. Prints each one that is
# neither, with what to add, and ends with status 1 when there is one.
# Usage: check_program_state.sh PROGRAM_STATE_CPP NOT_STATE_TXT LIBRARY...
set -u
reset_file=$1 table=$2
shift 2

# The words of ResetProgramState's body, comments left out.
reset_words=" $(sed -n '/^void ResetProgramState()/,/^}/p' "$reset_file" | sed 's|//.*||' |
                tr -c '[:alnum:]_' ' ') "
# "file name" of each line of the table (the rest of the line says why).
table_keys=" $(sed 's/#.*//' "$table" | awk 'NF >= 2 { printf "%s:%s ", $1, $2 }') "

# The writable objects of the libraries, a line each: source file, G (a
# global, which the reset can name) or L (a file or function static), name
# (a function's own static as Function::name). Read-only data the loader
# relocates (.data.rel.ro) is left out.
objects() {
  local line source flags section rest
  for library in "$@"; do objdump -t -C "$library"; done |
    while IFS= read -r line; do
      if [[ $line == *": "*"file format"* ]]; then
        source=${line%%.o:*}
      elif [[ $line =~ ^[0-9a-f]+\ (.......)\ ([^[:space:]]+)$'\t'[0-9a-f]+\ (.*)$ ]]; then
        flags=${BASH_REMATCH[1]} section=${BASH_REMATCH[2]} rest=${BASH_REMATCH[3]}
        [[ ${flags:6:1} == O && $section =~ ^\.t?(bss|data)($|\.) && $section != .data.rel.ro* ]] || continue
        printf '%s\t%s\t%s\n' "$source" "$([[ ${flags:0:1} == g ]] && echo G || echo L)" "$rest"
      fi
    done |
    grep -vE $'\t(guard variable|typeinfo|vtable|_|\\.)' |
    sed -E 's/\(anonymous namespace\):://g; :a; s/\([^()]*\)//g; ta' | sort -u
}

found=$(objects "$@")
[[ -n $found ]] || { echo "check_program_state: no objects found in $*"; exit 2; }
faults=0
while IFS=$'\t' read -r source kind name; do
  if [[ $kind == G && $reset_words == *" ${name##*::} "* ]]; then continue; fi
  [[ $table_keys == *" $source:$name "* ]] && continue
  if [[ $kind == G ]]; then
    echo "$name ($source) is not put back between runs: give it its start value in ResetProgramState ($reset_file), or, when no run leaves it changed for the next, add the line \"$source $name  why\" to $table"
  else
    echo "$name, a file static of $source, keeps what one run left in it and the test reset cannot reach it: keep it in a record with its defaults that ResetProgramState assigns (as NavigatorState), or, when no run leaves it changed for the next (scratch filled before every use, a table never written), add the line \"$source $name  why\" to $table"
  fi
  faults=$((faults + 1))
done <<<"$found"

if ((faults)); then
  echo "check_program_state: $faults object(s) neither reset nor named as needing no reset"
  exit 1
fi
echo "check_program_state: every global and file static is reset or named as needing no reset"
