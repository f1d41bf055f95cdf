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

faults=0
while IFS=$'\t' read -r source kind name; do
  if [[ $kind == [BD] && $reset_words == *" ${name##*::} "* ]]; then continue; fi
  [[ $table_keys == *" $source:$name "* ]] && continue
  if [[ $kind == [BD] ]]; then
    echo "$name ($source) is not put back between runs: give it its start value in ResetProgramState ($reset_file), or, when no run leaves it changed for the next, add the line \"$source $name  why\" to $table"
  else
    echo "$name, a file static of $source, keeps what one run left in it and the test reset cannot reach it: keep it in a record with its defaults that ResetProgramState assigns (as NavigatorState), or, when no run leaves it changed for the next (scratch filled before every use, a table never written), add the line \"$source $name  why\" to $table"
  fi
  faults=$((faults + 1))
done < <(for library in "$@"; do nm -A -C --defined-only "$library"; done |
         sed -nE 's/^[^:]+:([^:]+)\.o:[0-9a-f]+ ([bBdD]) (.*)$/\1\t\2\t\3/p' |
         grep -vE $'\t(guard variable|typeinfo|vtable|_|\\.)' |
         sed -E 's/\(anonymous namespace\):://g; :a; s/\([^()]*\)//g; ta' | sort -u)

if ((faults)); then
  echo "check_program_state: $faults object(s) neither reset nor named as needing no reset"
  exit 1
fi
echo "check_program_state: every global and file static is reset or named as needing no reset"
