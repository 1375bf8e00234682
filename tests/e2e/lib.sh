# Helpers for end-to-end tests: the real zorbu in a detached tmux session.
#
#   . "$(dirname "$0")/lib.sh"
#   e2e_init "$1" "$2"          # path to zorbu, source directory
#   e2e_start                   # 80 x 25 (or: e2e_start 60 20)
#                               # (E2E_ARGS=(--sci-pty) first to give
#                               # zorbu arguments)
#   e2e_wait_for " CODE "       # waits (with a deadline) until the text shows
#   e2e_keys Space F4           # tmux key names
#   e2e_click 5 0               # SGR mouse press + release at (column, row)
#   e2e_signal TERM; e2e_wait_exit
#   e2e_pass
#
# Also: e2e_start_main (start and close the title box), e2e_start_shell
# (an interactive shell with job control instead, from which e2e_shell_zorbu
# starts zorbu), e2e_tty_modes (the pane's terminal modes), e2e_row N,
# e2e_expect_row N TEXT, e2e_find TEXT (-> "column row"), e2e_type TEXT
# (literal bytes, also raw escape sequences), e2e_mouse_press/_drag/_release,
# e2e_right_click, e2e_resize COLS ROWS, e2e_flag NAME (tmux pane flags),
# e2e_expect_restored, e2e_expect_quiet (nothing on standard error),
# e2e_stop, e2e_fail MESSAGE. Files for zorbu go in $E2E_WORK (its working
# directory) before e2e_start.
#
# Every session runs on a private tmux server (its own socket in a temporary
# working directory), so tests may run in parallel and never touch a user's
# tmux. The working directory is where zorbu reads and writes its files.
# The pane runs a small wrapper: it records the terminal modes (stty -g),
# runs zorbu with standard error to a file, then prints whether the modes
# came back, the exit status, and leaves an interactive shell with the
# prompt "e2e$ ".

E2E_TIMEOUT=${E2E_TIMEOUT:-10}   # seconds a wait may take before failing
export LC_ALL=C.UTF-8             # columns of captured text count characters

e2e_init() {
  E2E_ZORBU=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
  E2E_SRC=$2
  if [ ! -x "$E2E_ZORBU" ]; then
    echo "e2e: no executable zorbu at $1" >&2
    exit 1
  fi
  if ! command -v tmux >/dev/null 2>&1; then
    echo "e2e: tmux is not installed" >&2
    exit 1
  fi
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zorbu-e2e.XXXXXX")
  E2E_WORK=$E2E_DIR/work
  mkdir -p "$E2E_WORK"
  E2E_SESSIONS=0
  E2E_SOCK=$E2E_DIR/tmux0.sock
  E2E_SESSION=zorbu
  E2E_STARTED=0
  trap e2e_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

e2e_cleanup() {
  if [ "$E2E_STARTED" = 1 ]; then
    _e2e_tmux kill-server >/dev/null 2>&1
  fi
  [ -n "$E2E_DIR" ] && rm -rf "$E2E_DIR"
}

# The tmux client and server run in a UTF-8 locale (CI may have none) so that
# the glyphs come back from capture-pane as they were drawn.
_e2e_tmux() { LC_ALL=C.UTF-8 TERM=xterm-256color tmux -S "$E2E_SOCK" "$@"; }

# One word for sh, in single quotes.
_e2e_quote() { printf "'%s' " "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }

# e2e_start [cols] [rows]: starts zorbu in a fresh session of that size.
# E2E_TERM chooses the terminal type (default tmux-256color), E2E_LANG the
# locale zorbu runs in (default C.UTF-8), the array E2E_ARGS zorbu's
# arguments (default none).
e2e_start() {
  local cols=${1:-80} rows=${2:-25} args="" word
  for word in ${E2E_ARGS[@]+"${E2E_ARGS[@]}"}; do args+=$(_e2e_quote "$word"); done
  # A fresh server (socket) per session: a server still going down after
  # e2e_stop must not meet the next one.
  E2E_SESSIONS=$((E2E_SESSIONS + 1))
  E2E_SOCK=$E2E_DIR/tmux$E2E_SESSIONS.sock
  cat >"$E2E_DIR/pane.sh" <<EOF
#!/bin/sh
cd "$E2E_WORK" || exit 1
export LANG=${E2E_LANG:-C.UTF-8} LC_ALL=${E2E_LANG:-C.UTF-8} TERM=${E2E_TERM:-tmux-256color}
# A handler (not an ignore, which zorbu would inherit) keeps this wrapper
# alive when Ctrl+C reaches the whole process group, as a shell with job
# control would.
trap : INT QUIT
before=\$(stty -g)
# zorbu's own standard error to a file; the shell's notice of a signal stays here
sh -c 'f=\$1; shift; exec "\$0" "\$@" 2>"\$f"' "$E2E_ZORBU" "$E2E_DIR/stderr" $args
status=\$?
after=\$(stty -g)
if [ "\$before" = "\$after" ]; then echo "E2E: terminal modes restored"; else echo "E2E: terminal modes changed"; fi
echo "E2E: zorbu exited with status \$status"
PS1='e2e\$ ' exec sh -i
EOF
  : >"$E2E_DIR/stderr"
  # Our own configuration only: no status line, so the pane is the window.
  printf 'set -g status off\nset -g remain-on-exit off\n' >"$E2E_DIR/tmux.conf"
  _e2e_tmux -f "$E2E_DIR/tmux.conf" new-session -d \
    -s "$E2E_SESSION" -x "$cols" -y "$rows" "sh $E2E_DIR/pane.sh" ||
    e2e_fail "tmux could not start a session"
  E2E_STARTED=1
  local size
  size=$(_e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_width}x#{pane_height}')
  [ "$size" = "${cols}x${rows}" ] || e2e_fail "the pane is $size, not ${cols}x${rows}"
}

# e2e_start_shell [cols] [rows]: an interactive shell with job control (the
# prompt "e2e$ ") in a fresh session, in $E2E_WORK and zorbu's locale and
# terminal type; e2e_shell_zorbu then starts zorbu from it, as a user would,
# so that Ctrl+Z, fg and the shell's own handling of the terminal are real.
e2e_start_shell() {
  local cols=${1:-80} rows=${2:-25}
  E2E_SESSIONS=$((E2E_SESSIONS + 1))
  E2E_SOCK=$E2E_DIR/tmux$E2E_SESSIONS.sock
  cat >"$E2E_DIR/shell.sh" <<EOF
#!/bin/sh
cd "$E2E_WORK" || exit 1
export LANG=${E2E_LANG:-C.UTF-8} LC_ALL=${E2E_LANG:-C.UTF-8} TERM=${E2E_TERM:-tmux-256color}
export ZORBU="$E2E_ZORBU" ZORBU_STDERR="$E2E_DIR/stderr" PS1='e2e\$ ' ENV=
exec sh -i
EOF
  : >"$E2E_DIR/stderr"
  printf 'set -g status off\nset -g remain-on-exit off\n' >"$E2E_DIR/tmux.conf"
  _e2e_tmux -f "$E2E_DIR/tmux.conf" new-session -d \
    -s "$E2E_SESSION" -x "$cols" -y "$rows" "sh $E2E_DIR/shell.sh" ||
    e2e_fail "tmux could not start a session"
  E2E_STARTED=1
  e2e_wait_for 'e2e$'
}

# Starts zorbu from the shell of e2e_start_shell and waits for its screen.
e2e_shell_zorbu() {
  e2e_type '"$ZORBU" 2>"$ZORBU_STDERR"'
  e2e_keys Enter
  e2e_wait_for " CODE "
}

# Once zorbu has ended (in the foreground of that shell): waits for the
# prompt and sets E2E_STATUS to its exit status.
e2e_shell_wait_exit() {
  e2e_wait_flag alternate_on 0
  e2e_wait_for 'e2e$'
  # (The command's own text must not hold what its output is waited for by.)
  e2e_type 'echo "E2E: the status" "was $?"'
  e2e_keys Enter
  e2e_wait_for "E2E: the status was"
  # (Typed ahead of the shell's prompt, the output may follow the prompt on
  # its line.)
  E2E_STATUS=$(e2e_capture | sed -n 's/.*E2E: the status was \([0-9]*\).*/\1/p' | tail -n 1)
}

# The terminal modes of the pane (stty -g), read from outside.
e2e_tty_modes() { stty -g -F "$(_e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_tty}')"; }

# e2e_start_main [cols] [rows]: starts zorbu and waits for the main screen,
# closing the start-up title box (Enter on its OK) when there is one.
e2e_start_main() {
  e2e_start "$@"
  e2e_wait_for " CODE "
  if e2e_capture | grep -qF "[OK]"; then
    e2e_keys Enter
    e2e_wait_gone "[OK]"
  fi
}

# Ends the session (and whatever still runs in it).
e2e_stop() {
  if [ "$E2E_STARTED" = 1 ]; then
    _e2e_tmux kill-server >/dev/null 2>&1
    E2E_STARTED=0
  fi
}

# The screen as text, one line per row.
e2e_capture() { _e2e_tmux capture-pane -p -t "$E2E_SESSION" 2>/dev/null; }

# Fails at once when the session has gone (nothing more can show up).
_e2e_alive() {
  _e2e_tmux has-session -t "$E2E_SESSION" 2>/dev/null || e2e_fail "the tmux session has ended"
}

# One row (0-based) of the screen.
e2e_row() { e2e_capture | sed -n "$(($1 + 1))p"; }

# A pane format variable (alternate_on, mouse_any_flag, cursor_flag ...).
e2e_flag() { _e2e_tmux display-message -p -t "$E2E_SESSION" "#{$1}" 2>/dev/null; }

# Fails the test with a message, the screen and zorbu's standard error.
e2e_fail() {
  echo "FAIL: $*" >&2
  if [ "$E2E_STARTED" = 1 ]; then
    echo "---- screen ----" >&2
    e2e_capture >&2 2>/dev/null
    echo "----------------" >&2
  fi
  if [ -s "$E2E_DIR/stderr" ]; then
    echo "---- zorbu stderr ----" >&2
    cat "$E2E_DIR/stderr" >&2
  fi
  exit 1
}

e2e_pass() { echo "PASS: $(basename "$0")"; exit 0; }

# e2e_wait_for TEXT [seconds]: waits until TEXT (a fixed string) is on screen.
e2e_wait_for() {
  local text=$1 limit=${2:-$E2E_TIMEOUT}
  local deadline=$(($(date +%s) + limit))
  while :; do
    if e2e_capture | grep -qF -- "$text"; then return 0; fi
    _e2e_alive
    [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "timed out waiting for \"$text\""
    sleep 0.05
  done
}

# e2e_wait_gone TEXT [seconds]: waits until TEXT is no longer on screen.
e2e_wait_gone() {
  local text=$1 limit=${2:-$E2E_TIMEOUT}
  local deadline=$(($(date +%s) + limit))
  while :; do
    _e2e_alive
    if ! e2e_capture | grep -qF -- "$text"; then return 0; fi
    [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "timed out waiting for \"$text\" to go"
    sleep 0.05
  done
}

# e2e_wait_flag NAME VALUE [seconds]: waits until a pane flag has a value.
e2e_wait_flag() {
  local name=$1 want=$2 limit=${3:-$E2E_TIMEOUT}
  local deadline=$(($(date +%s) + limit))
  while :; do
    [ "$(e2e_flag "$name")" = "$want" ] && return 0
    _e2e_alive
    [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "pane flag $name is $(e2e_flag "$name"), expected $want"
    sleep 0.05
  done
}

# e2e_expect_row ROW TEXT: row ROW contains TEXT now.
e2e_expect_row() {
  e2e_row "$1" | grep -qF -- "$2" || e2e_fail "row $1 does not contain \"$2\": \"$(e2e_row "$1")\""
}

# e2e_find TEXT: prints "column row" (0-based cells) of the first place TEXT
# is on screen; fails the test when it is not there.
e2e_find() {
  local row=0 line prefix
  while IFS= read -r line; do
    if [[ "$line" == *"$1"* ]]; then
      prefix=${line%%"$1"*}
      echo "${#prefix} $row"
      return 0
    fi
    row=$((row + 1))
  done < <(e2e_capture)
  e2e_fail "\"$1\" is not on screen"
}

# tmux key names: e2e_keys F2 Escape Up Space "BTab" "M-f" ...
e2e_keys() { _e2e_tmux send-keys -t "$E2E_SESSION" "$@"; }

# Literal text, sent as typed (also raw escape sequences).
e2e_type() { _e2e_tmux send-keys -t "$E2E_SESSION" -l -- "$1"; }

# Raw SGR mouse reports at a 0-based cell. Button 0 left, 2 right.
e2e_mouse_press() { e2e_type "$(printf '\033[<%d;%d;%dM' "${3:-0}" $(($1 + 1)) $(($2 + 1)))"; }
e2e_mouse_drag() { e2e_type "$(printf '\033[<%d;%d;%dM' $((${3:-0} + 32)) $(($1 + 1)) $(($2 + 1)))"; }
e2e_mouse_release() { e2e_type "$(printf '\033[<%d;%d;%dm' "${3:-0}" $(($1 + 1)) $(($2 + 1)))"; }
# A click: press and release in one write, as a quick real click may arrive.
_e2e_click() {
  e2e_type "$(printf '\033[<%d;%d;%dM\033[<%d;%d;%dm' "$3" $(($1 + 1)) $(($2 + 1)) "$3" $(($1 + 1)) $(($2 + 1)))"
}
e2e_click() { _e2e_click "$1" "$2" 0; }
e2e_right_click() { _e2e_click "$1" "$2" 2; }

e2e_resize() { _e2e_tmux resize-window -t "$E2E_SESSION" -x "$1" -y "$2" >/dev/null; }

# The process id of zorbu (the child of the pane's wrapper), empty once gone.
e2e_pid() {
  local pane
  pane=$(_e2e_tmux display-message -p -t "$E2E_SESSION" '#{pane_pid}')
  ps -o pid= --ppid "$pane" 2>/dev/null | head -n 1 | tr -d ' '
}

# e2e_signal NAME: sends a signal (TERM, INT, HUP ...) to zorbu.
e2e_signal() {
  local pid
  pid=$(e2e_pid)
  [ -n "$pid" ] || e2e_fail "zorbu is not running"
  kill -s "$1" "$pid"
}

# Waits until zorbu has ended and sets E2E_STATUS to its exit status.
e2e_wait_exit() {
  e2e_wait_for "E2E: zorbu exited with status" "${1:-$E2E_TIMEOUT}"
  E2E_STATUS=$(e2e_capture | sed -n 's/.*E2E: zorbu exited with status \([0-9]*\).*/\1/p' | tail -n 1)
}

# zorbu wrote nothing to standard error (no sanitizer report, no message).
e2e_expect_quiet() {
  [ -s "$E2E_DIR/stderr" ] && e2e_fail "zorbu wrote to standard error: $(head -c 2000 "$E2E_DIR/stderr")"
  return 0
}

# After e2e_wait_exit: the terminal is back as it was (modes, screen, mouse,
# cursor, prompt).
e2e_expect_restored() {
  e2e_capture | grep -qF "E2E: terminal modes restored" || e2e_fail "terminal modes not restored"
  [ "$(e2e_flag alternate_on)" = 0 ] || e2e_fail "still on the alternate screen"
  [ "$(e2e_flag mouse_any_flag)" = 0 ] || e2e_fail "mouse motion reporting still on"
  [ "$(e2e_flag mouse_button_flag)" = 0 ] || e2e_fail "mouse button reporting still on"
  [ "$(e2e_flag mouse_standard_flag)" = 0 ] || e2e_fail "mouse reporting still on"
  [ "$(e2e_flag mouse_sgr_flag)" = 0 ] || e2e_fail "SGR mouse reporting still on"
  [ "$(e2e_flag cursor_flag)" = 1 ] || e2e_fail "text cursor still hidden"
  e2e_wait_for 'e2e$'
  e2e_type 'echo "back $((20 + 22))"'
  e2e_keys Enter
  e2e_wait_for "back 42"
}

# e2e_field ROW COL LEN: the text of LEN cells from column COL (0-based) of ROW
# (the frame is drawn with multi-byte characters: count characters).
e2e_field() {
  local row
  row=$(e2e_row "$1")
  printf '%s' "${row:$2:$3}"
}

# e2e_wait_field ROW COL LEN TEXT: waits until that field reads TEXT.
e2e_wait_field() {
  local deadline=$(($(date +%s) + E2E_TIMEOUT))
  until [ "$(e2e_field "$1" "$2" "$3")" = "$4" ]; do
    [ "$(date +%s)" -ge "$deadline" ] &&
      e2e_fail "row $1 column $2 reads \"$(e2e_field "$1" "$2" "$3")\", expected \"$4\""
    sleep 0.05
  done
}

# e2e_link_port_output NAME: in the open port dialog, the OUTPUT FILE button
# (five Tabs from VALUE), NAME in its field, then OK (four Tabs on); waits
# until the dialog is gone.
e2e_link_port_output() {
  e2e_wait_for "[VALUE]"
  e2e_keys Tab Tab Tab Tab Tab
  e2e_wait_for "[OUTPUT FILE]"
  e2e_keys Enter
  e2e_wait_field 15 19 12 '            '
  e2e_type "$1"
  e2e_keys Enter
  e2e_wait_field 15 19 12 "$(printf '%-12s' "$1")"
  e2e_keys Tab Tab Tab Tab
  e2e_wait_for "[OK]"
  e2e_keys Enter
  e2e_wait_gone "OUTPUT FILE"
}

# e2e_exit_by_menu: File, eXit; fails unless zorbu ends with status 0 and
# gives the terminal back as it found it.
e2e_exit_by_menu() {
  e2e_keys M-f
  e2e_wait_for "eXit"
  e2e_type x
  e2e_wait_exit
  [ "$E2E_STATUS" = 0 ] || e2e_fail "zorbu exited with status $E2E_STATUS"
  e2e_expect_restored
}

# e2e_load NAME PC: F2, the file name, Enter, the start PC, Enter; waits
# until the registers window shows the PC.
e2e_load() {
  e2e_keys F2
  e2e_wait_for "Enter filename:"
  e2e_type "$1"
  e2e_keys Enter
  e2e_wait_for "Enter new PC value:"
  e2e_type "$2"
  e2e_keys Enter
  e2e_wait_gone "Enter new PC value:"
  e2e_wait_field 16 5 5 "$2"
}
