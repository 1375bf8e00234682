#!/bin/bash
# Whole processes, as a user runs them: zorbu-run on the benchmark programs
# of bench/programs, each run timed from start to exit, medians of ROUNDS
# runs. With a second binary (e.g. the build of an older checkout) the two are
# run alternately, one run of each per round, so that both see the same
# machine, and the ratio of the medians is printed.
#
#   bench/processes.sh [ZORBU_RUN [OTHER_ZORBU_RUN]]
#   ROUNDS=21 bench/processes.sh build/release/zorbu-run /work/wt-baseline/build/release/zorbu-run
#   ONLY="busy trace" bench/processes.sh ...      (a subset, by case name)
set -u
here=$(cd "$(dirname "$0")" && pwd)
new=$(realpath "${1:-$here/../build/release/zorbu-run}")
old=${2:+$(realpath "$2")}
rounds=${ROUNDS:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here"/programs/*.s19 "$here"/programs/portb.ports "$work"/
cd "$work" || exit 2

# name, then the arguments (the program stops at its `done` label).
cases=(
  "busy      --until 0xE00B busy.s19"
  "alu       --until 0xE026 alu.s19"
  "memory    --until 0xE024 memory.s19"
  "interrupt --until 0xE034 interrupt.s19"
  "port      --until 0xE017 --ports portb.ports port.s19"
  "trace     --until 0xE00B --trace /dev/null short.s19"
  "profile   --until 0xE00B --profile /dev/null busy.s19"
  "ram       --until 0x010B ram.s19"
  "calls     --until 0xE011 calls.s19"
)

# Seconds of one run, or "fail".
one_run() {
  local start=$EPOCHREALTIME
  "$@" > run.out 2> run.err || { echo fail; return; }
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The spread of the runs: "min-max".
spread() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s\n", lo, hi }'; }
# Nanoseconds per simulated instruction of a time in seconds.
per_instruction() { awk -v s="$1" -v n="$2" 'BEGIN { printf "%.2f\n", (n > 0 ? s * 1e9 / n : 0) }'; }

instructions() { sed -n 's/^instructions=//p' run.out; }

printf '%-10s %14s %10s %15s %7s' case instructions "median s" "spread s" "ns/ins"
[ -n "$old" ] && printf ' %10s %15s %7s %8s' "other s" "spread s" "ns/ins" ratio
printf '  (%d runs each)\n' "$rounds"
for c in "${cases[@]}"; do
  read -r name args <<< "$c"
  [ -n "${ONLY:-}" ] && [[ " $ONLY " != *" $name "* ]] && continue
  # The other binary may not know every option (an older zorbu-run has no
  # --ports): then that case is timed for this binary alone.
  use_old=$old
  if [ -n "$old" ]; then
    "$old" $args > /dev/null 2>&1
    [ $? -eq 2 ] && use_old=""  # 2: bad usage
  fi
  "$new" $args > run.out 2>&1
  count=$(instructions)
  : > new.times; : > old.times
  for ((i = 0; i < rounds; i++)); do
    one_run "$new" $args >> new.times
    [ -n "$use_old" ] && one_run "$use_old" $args >> old.times
  done
  if grep -q fail new.times; then echo "$name: the run failed: $(cat run.err)"; continue; fi
  m_new=$(median < new.times)
  printf '%-10s %14s %10s %15s %7s' "$name" "$count" "$m_new" "$(spread < new.times)" "$(per_instruction "$m_new" "$count")"
  if [ -n "$use_old" ]; then
    m_old=$(median < old.times)
    printf ' %10s %15s %7s' "$m_old" "$(spread < old.times)" "$(per_instruction "$m_old" "$count")"
    awk -v a="$m_old" -v b="$m_new" 'BEGIN { printf " %7.2fx", a / b }'
  elif [ -n "$old" ]; then
    printf ' %10s %15s %7s %8s' "-" "-" "-" "-"
  fi
  echo
done
