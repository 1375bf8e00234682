#!/bin/bash
# End to end: the terminal at its worst.
#  1. Resized below 80 x 25 and back while a program runs: the message shows,
#     the run goes on unseen, and the screen comes back whole with the run.
#  2. 10,000 keys pasted at once: every one is taken (each Space one step),
#     none lost to the key queue, and the program ends where the count says.
#  3. A plain C (not UTF-8) locale, with bytes of UTF-8 and Latin-1 text
#     typed at it: ASCII on the screen, the bytes dropped, the program usable.
#  4. SIGHUP during a fast run with port B's output linked: every line
#     written before the signal is in the file, whole, and the terminal is
#     restored; then the terminal really closing (the tmux server killed)
#     under a run: the same for the file.
#
#   bash hostile_terminal_test.sh <path-to-zorbu> <source-dir>
set -u

. "$(dirname "$0")/lib.sh"

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/e2e/programs/inx_loop.s19" "$E2E_WORK/inx.s19" || e2e_fail "no test program"
cp "$E2E_SRC/tests/e2e/programs/portb_loop.s19" "$E2E_WORK/portb.s19" || e2e_fail "no test program"

# The Run menu's Run; waits for the spinner on the status line.
start_run() {
  e2e_keys M-r
  e2e_wait_for "Animated run"
  e2e_type r
  e2e_wait_for "Running..."
}

# Fields of the registers window.
pc() { e2e_field 16 5 5; }
cycles() { e2e_field 16 35 14 | tr -d ' '; }
inx() { e2e_field 21 30 5; }

# ---- 1. resized during a run ----
e2e_start_main
e2e_load inx.s19 '$E000'
start_run
e2e_resize 60 20
e2e_wait_for "This one is 60 x 20."
e2e_type 'x'      # typed at the message: dropped, the run goes on
sleep 0.3
e2e_resize 61 20
e2e_wait_for "This one is 61 x 20."
e2e_resize 80 25
e2e_wait_gone "at least 80 x 25"
e2e_wait_for " REGISTERS "
e2e_wait_for "Running..."
# The registers window goes on showing the run's progress, a few times a
# second, through the resizes.
c1=$(cycles)
deadline=$(($(date +%s) + E2E_TIMEOUT))
until c2=$(cycles) && [ -n "$c2" ] && [ "$c2" -gt "${c1:-0}" ] 2>/dev/null; do
  [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "the registers window stands still during the run: $c1, $c2"
  sleep 0.05
done
e2e_keys Escape   # any key ends the run
e2e_wait_gone "Running..."
# The status text goes first; the registers window follows at the next
# redraw (until then it may show a count of the run's own redraws): wait for
# it to show the run's count. INX and BRA, 3 cycles each, from $E000: a run
# ends after a whole step, so after 6k cycles (k INX) or 6k + 3 (one INX
# more).
deadline=$(($(date +%s) + E2E_TIMEOUT))
until n=$(cycles) && x=$((16#$(inx | tr -d '$'))) && [ -n "$n" ] && [ "$n" -gt 100000 ] 2>/dev/null &&
  [ $((n % 3)) = 0 ] && [ $(((n + 3) / 6 % 65536)) = "$x" ]; do
  [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "X is $x after $n cycles"
  sleep 0.05
done
e2e_expect_quiet

# ---- 2. 10,000 keys pasted ----
# A fresh load: the registers and the count start at 0.
e2e_load inx.s19 '$E000'
e2e_wait_field 16 35 14 "$(printf '%-14s' 0)"
_e2e_tmux set-buffer -b paste "$(printf '%10000s' '')"
_e2e_tmux paste-buffer -b paste -t "$E2E_SESSION"
# 10,000 steps: 5,000 INX (X = $1388) and 5,000 BRA, 6 cycles a pair.
E2E_TIMEOUT=120 e2e_wait_field 16 35 14 "$(printf '%-14s' 30000)"
[ "$(inx)" = '$1388' ] || e2e_fail "X is \"$(inx)\" after 10,000 steps"
[ "$(pc)" = '$E000' ] || e2e_fail "PC is \"$(pc)\" after 10,000 steps"
sleep 0.5
[ "$(cycles)" = 30000 ] || e2e_fail "more steps than keys: $(cycles) cycles"
e2e_expect_quiet
e2e_stop

# ---- 3. a C locale, with bytes beyond ASCII typed at it ----
E2E_LANG=C
e2e_start_main
# UTF-8 e-acute, a Latin-1 byte and the euro sign in the file name box:
# dropped, the plain name works.
e2e_keys F2
e2e_wait_for "Enter filename:"
e2e_type "$(printf '\303\251\351\342\202\254')inx.s19"
e2e_keys Enter
e2e_wait_for "Enter new PC value:"
e2e_type '$E000'
e2e_keys Enter
e2e_wait_gone "Enter new PC value:"
e2e_wait_field 16 5 5 '$E000'
e2e_type "$(printf '\303\251 \351 ')"  # two Spaces among them: two steps
e2e_wait_field 16 35 14 "$(printf '%-14s' 6)"
[ "$(inx)" = '$0001' ] || e2e_fail "X is \"$(inx)\" after two steps"
if e2e_capture | LC_ALL=C grep -q '[^ -~]'; then
  e2e_fail "the screen in a C locale holds bytes beyond ASCII"
fi
e2e_expect_quiet
e2e_exit_by_menu
e2e_stop
E2E_LANG=C.UTF-8

# ---- 4. SIGHUP, then the terminal closing, during a run with a port file ----

# Port B's output linked to $1 in the port dialog (Verbose: a line a store).
link_portb() {
  e2e_right_click 55 17
  e2e_link_port_output "$1"
}

# Waits until the file has grown past $2 bytes (several buffers written out).
wait_size() {
  local deadline=$(($(date +%s) + 30))
  until [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -gt "$2" ]; do
    [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "$1 did not grow past $2 bytes"
    sleep 0.05
  done
}

# The file holds the run's first lines, each whole, none missing: store k
# (from 0) of CLRB, then STAB/INCB/BRA (9 cycles), comes 2 + 9k cycles in,
# at half that many us (8 MHz), with the count k mod 256 in binary.
expect_lines() {
  [ -s "$1" ] || e2e_fail "$1 is empty"
  [ "$(tail -c 1 "$1" | od -An -c | tr -d ' ')" = '\n' ] || e2e_fail "$1 ends in the middle of a line"
  local bad
  bad=$(awk '{
      k = NR - 1; us = int((2 + 9 * k) / 2); v = k % 256; bits = ""
      for (i = 7; i >= 0; i--) { bits = bits (int(v / 2 ^ i) % 2) }
      if ($0 != us " us " bits) { print NR ": " $0 " (expected " us " us " bits ")"; exit }
    }' "$1")
  [ -z "$bad" ] || e2e_fail "$1 line $bad"
  [ "$(wc -l <"$1")" -gt 2000 ] || e2e_fail "$1 holds only $(wc -l <"$1") lines"
}

e2e_start_main
link_portb hup.txt
e2e_load portb.s19 '$E000'
start_run
wait_size "$E2E_WORK/hup.txt" 200000
e2e_signal HUP
e2e_wait_exit
[ "$E2E_STATUS" = 129 ] || e2e_fail "after SIGHUP the exit status is $E2E_STATUS, not 129"
e2e_expect_restored
expect_lines "$E2E_WORK/hup.txt"
e2e_stop

e2e_start_main
link_portb closed.txt
e2e_load portb.s19 '$E000'
start_run
wait_size "$E2E_WORK/closed.txt" 200000
pid=$(e2e_pid)
[ -n "$pid" ] || e2e_fail "no zorbu process"
e2e_stop   # the tmux server and its terminals go
deadline=$(($(date +%s) + E2E_TIMEOUT))
while kill -0 "$pid" 2>/dev/null; do
  [ "$(date +%s)" -ge "$deadline" ] && { kill -KILL "$pid"; e2e_fail "zorbu did not end when its terminal closed"; }
  sleep 0.05
done
expect_lines "$E2E_WORK/closed.txt"
e2e_pass
