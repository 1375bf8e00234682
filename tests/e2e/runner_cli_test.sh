#!/bin/bash
# zorbu-run as a program: exit statuses, output streams, the example.
# Arguments: the zorbu binary (zorbu-run sits beside it) and the source tree.
set -u
RUN="$(dirname "$1")/zorbu-run"
SRC="$2"
P="$SRC/tests/runner/programs"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect STATUS COMMAND...: runs it with stdout and stderr in $TMP/out, $TMP/err
# (a run that hangs is ended after 60 s and fails with status 124)
expect() {
  local want="$1"; shift
  timeout 60 "$RUN" "$@" >"$TMP/out" 2>"$TMP/err"
  local got=$?
  [ "$got" = "$want" ] || fail "zorbu-run $* exited $got, expected $want; stderr: $(cat "$TMP/err")"
}
has() { grep -qF -- "$2" "$TMP/$1" || fail "$1 lacks '$2': $(cat "$TMP/$1")"; }
empty() { [ ! -s "$TMP/$1" ] || fail "$1 is not empty: $(cat "$TMP/$1")"; }
# is_line FILE TEXT: the file is exactly one line, TEXT (and its newline)
is_line() { [ "$(cat "$TMP/$1"; echo .)" = "$2"$'\n.' ] || fail "$1 is not the line '$2': $(cat "$TMP/$1")"; }
# json_string TEXT: TEXT as zorbu-run writes it in JSON, quoted, \ and " escaped
json_string() { printf '"%s"' "$(printf '%s' "$1" | sed 's/[\\"]/\\&/g')"; }

[ -x "$RUN" ] || { echo "FAIL: no zorbu-run at $RUN"; exit 1; }

# 0: the example, byte for byte
expect 0 --pc 0xE000 --until 0xE017 --dump 0x0000:2 "$SRC/examples/sum.s19"
cmp -s "$TMP/out" "$SRC/examples/sum.expected" || fail "example output differs: $(diff "$TMP/out" "$SRC/examples/sum.expected")"
empty err

# 0: a STOP that nothing can end, and a WAI
expect 0 --until 0xE008 "$P/halt.s19"
has out "stop=stop"
expect 0 --pc 0xE00A "$P/halt.s19"
has out "stop=wait"

# 1: both limits
expect 1 --max-instructions 500 "$P/busy.s19"
has out "instructions=500"
has out "stop=max-instructions"
expect 1 --max-cycles 0x1000 "$P/busy.s19"
has out "stop=max-cycles"

# 2: bad usage, a missing file, a file without S1 records
expect 2 --frobnicate "$P/busy.s19"
has err "unknown option '--frobnicate'"
empty out
expect 2
has err "no program given"
expect 2 "$TMP/missing.s19"
has err "program '$TMP/missing.s19': cannot open: No such file or directory"
expect 2 "$P/nos1.s19"
has err "program '$P/nos1.s19': not an S-record file"
grep -v '^S9' "$P/busy.s19" >"$TMP/busy-nos9.s19"  # the S9 address would be the start
expect 2 --mode bootstrap "$TMP/busy-nos9.s19"
has err "program '$TMP/busy-nos9.s19' does not set the reset vector at \$BFFE-\$BFFF"
expect 2 --trace "$TMP/no/such/dir" "$P/busy.s19"
has err "cannot open trace file"

# 2: what is not a regular file is refused at once, without reading it
expect 2 --pc 0 /dev/zero
has err "program '/dev/zero': not a regular file (it is a device)"
mkfifo "$TMP/prog.fifo"
expect 2 --pc 0 "$TMP/prog.fifo"
has err "not a regular file (it is a FIFO)"

# 2: the trace never replaces the program, and is opened only after the load
cp "$P/busy.s19" "$TMP/prog.s19"
expect 2 --trace "$TMP/prog.s19" "$TMP/prog.s19"
has err "the trace file '$TMP/prog.s19' is the program"
cmp -s "$TMP/prog.s19" "$P/busy.s19" || fail "the program was changed by --trace"
echo "my notes" >"$TMP/notes.txt"
expect 2 --trace "$TMP/notes.txt" "$TMP/missing.s19"
[ "$(cat "$TMP/notes.txt")" = "my notes" ] || fail "the trace file was emptied before the program was read"

# 2: a trace write that fails stops the run at once (not after 10^8 instructions)
expect 2 --trace /dev/full "$P/busy.s19"
has err "cannot write trace file '/dev/full': No space left on device"
empty out

# 3: a warning with --stop-on-warning; without it the run goes on
expect 3 --stop-on-warning --until 0xE00F "$P/warn.s19"
has out "stop=warning"
has err "zorbu-run: cycles=5 PC=\$E005 WARNING: Unable to write to memory location. (warning 2)"
expect 0 --until 0xE00F "$P/warn.s19"
has out "warnings=2"

# the trace, to a file and to standard output
expect 0 --until 0xE01C --trace "$TMP/trace.txt" "$P/trace.s19"
cmp -s "$TMP/trace.txt" "$P/trace.expected" || fail "trace differs: $(diff "$TMP/trace.txt" "$P/trace.expected")"
expect 0 --until 0xE01C --trace - "$P/trace.s19"
head -n "$(wc -l <"$P/trace.expected")" "$TMP/out" | cmp -s - "$P/trace.expected" || fail "trace on stdout differs"

# --json is one line of JSON: the figures of sum.expected, field for field
expect 0 --json --until 0xE017 --dump 0:2 "$SRC/examples/sum.s19"
is_line out '{"stop":"until","status":0,"PC":57367,"A":2,"B":18,"D":530,"X":57377,"Y":0,"SP":511,"CCR":80,'\
'"cycles":146,"us":73,"instructions":46,"warnings":0,"program":'"$(json_string "$SRC/examples/sum.s19")"\
',"dumps":[{"address":0,"length":2,"bytes":[2,18]}]}'

# --help, --version
expect 0 --help
has out "Usage: zorbu-run"
expect 0 --version
[ "$(cat "$TMP/out")" = "zorbu-run 3.1" ] || fail "--version printed $(cat "$TMP/out")"

# a lab exercise: the monitor's stack, the inputs poked, the stop before SWI
LAB="$SRC/examples/lab"
expect 0 --mode expanded --set SP='$1FFF' --poke '$2019=03' --poke '$201A=050706' --stop-on-swi \
  --stop-on-warning --max-instructions 100000 --dump '$2022:1' "$LAB/maxof.s19"
cmp -s "$TMP/out" "$LAB/maxof.expected" || fail "lab example output differs: $(diff "$TMP/out" "$LAB/maxof.expected")"
empty err
# the monitor first: its reset code sets the stack
expect 0 --mode expanded --poke '$2019=03' --poke '$201A=050706' --stop-on-swi --dump '$2022:1' \
  "$LAB/monitor.s19" "$LAB/maxof.s19"
has out "stop=swi"
has out 'mem[$2022]=07'
has out 'SP=$1FFF'

# The README's one-command grading example, as printed there, passes; with
# another expected byte it fails.
grade=$(awk '/^Grade a lab exercise in one command/{f=1} f&&/^```$/{n++; next} f&&n==1{print} n==2{exit}' "$SRC/README.md")
[ -n "$grade" ] || fail "no grading example in the README"
zorbu-run() { "$RUN" "$@"; }
verdict=$(cd "$SRC" && eval "$grade")
[ "$verdict" = PASS ] || fail "the README's grading example says '$verdict'"
verdict=$(cd "$SRC" && eval "${grade//=07/=08}")
[ "$verdict" = FAIL ] || fail "the README's grading example with a wrong byte says '$verdict'"

# with --json a failure is one JSON object too
expect 2 --json "$TMP/missing.s19"
has err "program '$TMP/missing.s19': cannot open: No such file or directory"
is_line out '{"stop":"error","status":2,"message":'\
"$(json_string "program '$TMP/missing.s19': cannot open: No such file or directory")}"
expect 2 --json --set 'SP=$10000' "$LAB/maxof.s19"
has out '"message":"--set SP: '"'"'$10000'"'"' is not a number from 0 to 65535'

[ "$failures" = 0 ] && echo "runner CLI: all checks passed"
exit $((failures > 0))
