#!/bin/bash
# The interactive program as a user runs it, in a real terminal (a private
# tmux server at 80x25), timed from outside:
#   - start-up: from the start of the process to the title box on the screen,
#   - for each program of bench/programs named in PROGRAMS (default: long,
#     131,077,002 instructions, and busy, alu, memory, interrupt, ram,
#     calls; for interrupt, whose point are its interrupts, "stop on
#     Interrupt" is switched off first, as a user runs it), a fast run from
#     the Run menu (Alt+R, r) to a breakpoint at its `done` (the listing
#     decoded after every step), from the key to the run's report of the
#     breakpoint in the pane's output (the key goes in and the output comes
#     out through one tmux control client, attached before the key: see
#     timed_key; the report is then checked on the screen),
#   - zorbu-run on the same program to the same address, for the ratio,
#   - the resident memory of the interactive program after the run of long.
# Medians of ROUNDS rounds (default 5); the two runs alternate in each round.
#
#   bench/interactive.sh [ZORBU [ZORBU_RUN]]
#   PROGRAMS="busy ram" ROUNDS=3 bench/interactive.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/.." && pwd)
zorbu=$(realpath "${1:-$src/build/release/zorbu}")
runner=$(realpath "${2:-$(dirname "$zorbu")/zorbu-run}")
rounds=${ROUNDS:-5}

. "$src/tests/e2e/lib.sh"
E2E_TIMEOUT=60
e2e_init "$zorbu" "$src"
programs=${PROGRAMS:-long busy alu memory interrupt ram calls}
for p in $programs; do cp "$here/programs/$p.s19" "$E2E_WORK/$p.s19"; done

# The address of a symbol of a program, as the screen shows it ("$E014").
symbol() { awk -v s="$2" '$3 == s { printf "$%s\n", toupper(substr($1, 5)) }' "$here/programs/$1.sym"; }

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f\n", b - a }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Sends KEY and prints the seconds until the pane's output holds TEXT, then
# waits for TEXT on the screen. Both ends go through one tmux control client
# attached before the timing starts: the key is a command written to its
# standard input, and it passes on the pane's output as the tmux server
# reads it. Timed with send-keys and capture-pane instead, each a tmux
# client process of its own, the figure also held their start-up, 5 to 7 ms
# in all (a third of which lay before the key reached zorbu), which a run
# of zorbu-run, timed from its own start, does not pay.
timed_key() {
  local key=$1 text=$2 in=$E2E_DIR/control.in seen=$E2E_DIR/seen t0 t1
  rm -f "$in" "$seen"
  mkfifo "$in" "$seen"
  exec 7<>"$in" 8<>"$seen"
  # (Without 7 and 8 of its own, so that the client sees the end of its
  # input once this shell closes 7.)
  (_e2e_tmux -C attach -t "$E2E_SESSION" < "$in" | grep -m 1 -F -- "$text" > "$seen") 7>&- 8>&- &
  local deadline=$(($(date +%s) + E2E_TIMEOUT))
  until _e2e_tmux list-clients -F '#{client_control_mode}' 2>/dev/null | grep -q 1; do
    [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "no tmux control client"
  done
  t0=$EPOCHREALTIME
  printf 'send-keys -t %s %s\n' "$E2E_SESSION" "$key" >&7
  read -r -t "$E2E_TIMEOUT" _ <&8 || e2e_fail "timed out waiting for \"$text\" in the output"
  t1=$EPOCHREALTIME
  exec 7>&- 8>&-  # (the control client detaches)
  wait
  e2e_wait_for "$text"
  elapsed "$t0" "$t1"
}

# Start-up: a session of its own whose pane notes the time and then becomes
# zorbu (exec), so that only zorbu's own start-up lies between the note and
# the title box on the screen.
startup() {
  local sock=$E2E_DIR/startup.sock
  LC_ALL=C.UTF-8 TERM=xterm-256color tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$E2E_WORK' && date +%s.%N > '$E2E_DIR/t0' && TERM=tmux-256color exec '$zorbu'"
  local deadline=$(($(date +%s) + E2E_TIMEOUT))
  until LC_ALL=C.UTF-8 tmux -S "$sock" capture-pane -p 2>/dev/null | grep -qF "[OK]"; do
    [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "no title box"
  done
  local t1
  t1=$(now)
  elapsed "$(cat "$E2E_DIR/t0")" "$t1"
  tmux -S "$sock" kill-server > /dev/null 2>&1
}

t=$E2E_DIR
: > "$t/startup.times"; : > "$t/rss.kb"
for p in $programs; do : > "$t/$p.run"; : > "$t/$p.runner"; done
for ((i = 0; i < rounds; i++)); do
  startup >> "$t/startup.times"
  for p in $programs; do
    start_at=$(symbol "$p" start)
    done_at=$(symbol "$p" done)
    e2e_start_main
    e2e_load "$p.s19" "$start_at"
    # Run, edit Breakpoints: ADD, the address, OK.
    e2e_keys M-r
    e2e_wait_for "edit Breakpoints"
    e2e_keys b
    e2e_wait_for "REMOVE"
    e2e_keys Tab Enter
    e2e_wait_for "Location:"
    e2e_type "$done_at"
    e2e_keys Enter
    e2e_wait_gone "Location:"
    e2e_keys Tab Tab Enter
    e2e_wait_gone "REMOVE"
    if [ "$p" = interrupt ]; then
      # Run, stop on Interrupt: off.
      e2e_keys M-r
      e2e_wait_for "* stop on Interrupt"
      e2e_keys i
      e2e_wait_gone "Animated run"
    fi
    e2e_keys M-r
    e2e_wait_for "Animated run"
    timed_key r "Breakpoint at $done_at" >> "$t/$p.run"
    if [ "$p" = long ]; then
      pid=$(e2e_pid)
      awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" >> "$t/rss.kb"
    fi
    e2e_stop
    # zorbu-run on the same program, to the same address.
    t0=$EPOCHREALTIME
    (cd "$E2E_WORK" && "$runner" --max-instructions 1000000000 --until "0x${done_at#\$}" "$p.s19" > /dev/null) || e2e_fail "zorbu-run failed"
    t1=$EPOCHREALTIME
    elapsed "$t0" "$t1" >> "$t/$p.runner"
  done
done

printf 'start-up to the title box: median %s s\n' "$(median < "$t/startup.times")"
printf '%-10s %12s %12s %8s\n' program "fast run s" "zorbu-run s" speed
for p in $programs; do
  run=$(median < "$t/$p.run")
  runner_time=$(median < "$t/$p.runner")
  awk -v p="$p" -v a="$run" -v b="$runner_time" 'BEGIN { printf "%-10s %12s %12s %7.0f%%\n", p, a, b, 100 * b / a }'
done
echo "(speed: the fast run's, in % of zorbu-run's on the same program)"
[ -s "$t/rss.kb" ] && printf 'resident memory after the run of long: median %s KiB\n' "$(median < "$t/rss.kb")"
