#!/usr/bin/env bash
# The bash completion of both programs, called as bash calls it: options
# from --help, the words of an option's list, file names for a FILE, S19
# files for a program.
# Usage: completion_test.sh ZORBU ZORBU_RUN SOURCE_DIR
set -uo pipefail
zorbu=$1 runner=$2 src=$3
source "$src/completion/zorbu.bash" || exit 1
failures=0

# complete WORDS...: COMPREPLY for the last word, sorted, on one line.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _zorbu_complete
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {
  local want=$1
  shift
  local got
  got=$(complete_words "$@")
  if [[ $got != "$want" ]]; then
    echo "FAIL: completing '$*': got '$got', want '$want'"
    failures=$((failures + 1))
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir labs
touch prog.s19 other.S19 notes.txt labs/inner.s19

# Every option --help prints completes, and nothing else.
for program in "$zorbu" "$runner"; do
  want=$("$program" --help | sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p' | sort | tr '\n' ' ' | sed 's/ $//')
  [[ -n $want ]] || { echo "FAIL: $program --help lists no option"; failures=$((failures + 1)); }
  expect "$want" "$program" --
done
expect "--max-cycles --max-instructions" "$runner" --max
expect "--sci-in --sci-out --sci-pty" "$zorbu" --sci
# Values: a list, the modes, the chips; nothing for a number.
expect "4 8" "$runner" --crystal ""
expect "bootstrap" "$zorbu" --mode b
expect "MC68HC711E20 MC68HC711E9" "$runner" --chip MC68HC7
expect "" "$runner" --max-cycles ""
# A FILE takes any file, also after "=".
expect "notes.txt" "$runner" --trace no
expect "notes.txt" "$runner" --trace = no
expect "labs notes.txt other.S19 prog.s19" "$runner" --ports ""
# A program: S19 files and directories; a flag goes on to the program.
expect "labs other.S19 prog.s19" "$runner" ""
expect "labs other.S19 prog.s19" "$zorbu" --pru ""
expect "labs/inner.s19" "$runner" --json labs/

((failures == 0)) && echo "completion: all cases pass"
exit $((failures > 0))
