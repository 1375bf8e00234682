#!/bin/bash
# No file box waits on a file that never ends or never opens: a FIFO, an
# endless device and a directory, named in every box that reads a file (and
# a FIFO in the one that writes the listing), are refused at once (within
# two seconds here) with the box's error, and the program goes on.
set -u

. "$(dirname "$0")/lib.sh"

e2e_init "$1" "$2"
cp "$E2E_SRC/tests/e2e/programs/inx_loop.s19" "$E2E_WORK/inx.s19" || e2e_fail "no test program"
mkfifo "$E2E_WORK/pipe" || e2e_fail "cannot make a FIFO"
mkdir "$E2E_WORK/folder"

e2e_start_main
e2e_load inx.s19 '$E000'

# Opens the box by its keys (or by a click on an Options item), types the
# name and expects the error box within the deadline.
refused() {
  local box=$1 name=$2
  case "$box" in
    f2) e2e_keys F2 ;;
    memory) e2e_keys M-s; e2e_wait_for "Load memory"; e2e_type l ;;
    print) e2e_keys M-f; e2e_wait_for "Print code buffer"; e2e_type p ;;
    *)
      e2e_keys M-o
      e2e_wait_for "$box"
      set -- $(e2e_find "$box")
      e2e_click "$1" "$2"
      ;;
  esac
  e2e_wait_for "Enter filename:"
  e2e_type "$name"
  e2e_keys Enter
  # (Whole seconds: a deadline of 2 waits between one and two.)
  e2e_wait_for "ERROR: Unable to" 2 || e2e_fail "$box: no error for $name within two seconds"
  e2e_keys Enter
  e2e_wait_gone "ERROR: Unable to"
}

for box in f2 memory "load ports" "load watches" "load breakpoints"; do
  for name in pipe /dev/zero folder; do
    refused "$box" "$name"
  done
done
refused print pipe

# Still the same session: a step moves the PC on.
e2e_keys Space
e2e_wait_field 16 5 5 '$E001'
e2e_exit_by_menu
e2e_pass
