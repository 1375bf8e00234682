# bash completion for zorbu and zorbu-run.
#
# The options come from the program's own --help (its lines "  --name ARG"),
# so a new option completes without a change here: an ARG named FILE (or
# containing FILE) completes file names, a list such as 4|8 its words, and a
# program operand S19 files (and directories on the way to them).

# The --help option lines of the program typed, read once per program.
_zorbu_help_lines() {
  local program=$1 key
  key=$(printf '%s' "$program" | tr -c 'A-Za-z0-9' '_')
  local -n cached="_zorbu_help_cache_$key"
  if [[ -z ${cached-} ]]; then
    cached=$("$program" --help 2>/dev/null | sed -n 's/^  \(--[a-z0-9-]*\)\( \([^ a-z][^ ]*\)\)\{0,1\}.*/\1 \3/p')
  fi
  printf '%s\n' "$cached"
}

_zorbu_complete() {
  local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # "=" splits a word in COMP_WORDS: --trace=FI is --trace, =, FI.
  if [[ $cur == "=" ]]; then
    cur=""
  elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  local lines name arg
  lines=$(_zorbu_help_lines "$program")

  # The value of the option before: what its ARG says.
  if [[ $prev == --* && ( $cur != -* || -z $cur ) ]]; then
    while read -r name arg; do
      [[ $name == "$prev" ]] || continue
      case $arg in
        "") break ;;  # a flag: go on below
        *FILE*)
          compopt -o filenames 2>/dev/null
          mapfile -t COMPREPLY < <(compgen -f -- "$cur")
          return 0 ;;
        MODE) mapfile -t COMPREPLY < <(compgen -W "single bootstrap expanded" -- "$cur"); return 0 ;;
        N\|NAME)
          mapfile -t COMPREPLY < <(compgen -W "1 2 3 4 5 6 7 8 MC68HC11E0 MC68HC11E1 MC68HC11E8 MC68HC11E9
            MC68HC711E9 MC68HC11E20 MC68HC711E20 MC68HC811E2" -- "$cur")
          return 0 ;;
        *\|*) mapfile -t COMPREPLY < <(compgen -W "${arg//|/ }" -- "$cur"); return 0 ;;
        *) return 0 ;;  # a number or an address: nothing to offer
      esac
    done <<<"$lines"
  fi

  if [[ $cur == -* ]]; then
    local names
    names=$(cut -d' ' -f1 <<<"$lines")
    mapfile -t COMPREPLY < <(compgen -W "$names" -- "$cur")
    return 0
  fi
  # A program: S19 files, and directories to look into.
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.[sS]19' -- "$cur")
  return 0
}

complete -F _zorbu_complete zorbu zorbu-run
