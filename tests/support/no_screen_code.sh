#!/bin/bash
# zorbu-run links no screen code: none of the screen's functions is among
# the binary's symbols. Meaningful in a build without link-time
# optimisation (the Debug build of `make test`), where every function that
# is linked in keeps its symbol.
#   no_screen_code.sh NM ZORBU_RUN
set -u
nm_tool=$1 binary=$2
symbols=$("$nm_tool" -C "$binary") || { echo "no_screen_code: $nm_tool cannot read $binary"; exit 1; }
[ -n "$symbols" ] || { echo "no_screen_code: $binary has no symbols to check"; exit 1; }
grep -q 'headless_main' <<<"$symbols" || { echo "no_screen_code: $binary lacks its own entry; wrong binary?"; exit 1; }
found=$(grep -E ' (display_screen|refresh_display|display_menu|mainmenu|console_attach)\(' <<<"$symbols")
if [ -n "$found" ]; then
  echo "zorbu-run links screen code:"
  echo "$found"
  exit 1
fi
echo "zorbu-run links no screen code"
