#!/usr/bin/env bash
# Runs every fuzz target of a ZORBU_FUZZ build for a bounded time each, over
# its checked-in corpus (fuzz/corpus/NAME, only read; what the run finds
# goes to a scratch directory), several at once. Fails when any target
# finds a crash, a leak, a hang or a broken invariant, and shows the input.
#
#   fuzz/run.sh BUILD_DIR [SECONDS]     (default 20 seconds a target)
#
# A crash found here is fixed, then its input is added to the corpus:
#   cp CRASH_FILE fuzz/corpus/NAME/crash-SHORT-DESCRIPTION
set -u
build=$(cd "${1:?usage: fuzz/run.sh BUILD_DIR [SECONDS]}" && pwd)
seconds=${2:-20}
src=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zorbu-fuzz.XXXXXX")
jobs=$(nproc 2>/dev/null || echo 2)

run_one() {
  local target=$1 name=${1##*/fuzz_}
  mkdir -p "$work/$name/found" "$work/$name/crashes"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$name/crashes/" "$work/$name/found" "$src/corpus/$name" >"$work/$name/log" 2>&1
  echo $? >"$work/$name/status"
}

targets=("$build"/fuzz_*)
[ -x "${targets[0]}" ] || { echo "fuzz: no fuzz targets in $build (configure with -DZORBU_FUZZ=ON)" >&2; exit 1; }
running=0
for target in "${targets[@]}"; do
  [ -d "$src/corpus/${target##*/fuzz_}" ] || { echo "fuzz: no corpus for ${target##*/}" >&2; exit 1; }
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n; running=$((running - 1)); fi
done
wait

failed=0
for target in "${targets[@]}"; do
  name=${target##*/fuzz_}
  status=$(cat "$work/$name/status" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name/log")
  if [ "$status" = 0 ]; then
    echo "fuzz $name: ${runs:-?} inputs in ${seconds} s, nothing found"
  else
    failed=1
    echo "fuzz $name: FAILED (status $status)"
    grep -E "invariant broken|^  |ERROR:|SUMMARY:" "$work/$name/log" | head -n 20
    for crash in "$work/$name"/crashes/*; do
      [ -f "$crash" ] || continue
      echo "  input $crash ($(wc -c <"$crash") bytes):"
      od -A x -t x1z "$crash" | head -n 16
    done
  fi
done
if [ "$failed" = 0 ]; then rm -rf "$work"; else echo "fuzz: logs and inputs kept in $work"; fi
exit "$failed"
