#!/usr/bin/env bash
# A manual page against its program: every option --help prints has an
# entry under OPTIONS (".TP" or ".TQ", then the option in bold) and the page
# has no entry --help does not print; the page's version is the program's;
# groff (and man, where installed) render it without a single warning.
# Usage: man_page_test.sh PROGRAM PAGE.1
set -uo pipefail
program=$1 page=$2
failures=0
fail() {
  echo "FAIL: $page: $*"
  failures=$((failures + 1))
}

# The options of --help: its lines "  --name ...".
help_options=$("$program" --help | sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p' | sort -u)
[[ -n $help_options ]] || fail "$program --help lists no option"
# The page's entries: the bold line after each .TP or .TQ of OPTIONS.
page_options=$(awk '
  /^\.SH / { in_options = ($2 == "OPTIONS") ; next }
  in_options && /^\.T[PQ]$/ { tag = 1; next }
  in_options && tag { tag = 0; if ($1 ~ /^\.B[IR]?$/) print $2 }
' "$page" | sed 's/\\-/-/g; s/"//g' | sort -u)
missing=$(comm -23 <(echo "$help_options") <(echo "$page_options"))
extra=$(comm -13 <(echo "$help_options") <(echo "$page_options"))
[[ -z $missing ]] || fail "options of --help without an entry: $(echo $missing)"
[[ -z $extra ]] || fail "entries that --help does not list: $(echo $extra)"

# .TH NAME 1 DATE "zorbu VERSION": the version the program prints.
page_version=$(sed -n 's/^\.TH .* "zorbu \([^"]*\)".*/\1/p' "$page")
program_version=$("$program" --version | awk '{ print $2 }')
[[ -n $page_version && $page_version == "$program_version" ]] ||
  fail "the page says version '$page_version', $program --version '$program_version'"

# Rendering with every warning on: nothing on standard error.
if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
  [[ -z $warnings ]] || fail "groff -ww: $warnings"
else
  echo "groff is not installed: the page is not rendered"
fi
if command -v man >/dev/null 2>&1; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man --warnings: $warnings"
fi

((failures == 0)) && echo "$page: $(echo "$help_options" | wc -l) options, version $page_version, no warning"
exit $((failures > 0))
