#!/usr/bin/env bash
# The show under a display: banner, text report and driver report as printed, and a clean
# exit (code 0, "system_cleanup" last) on Escape and on window close.
set -u
show=$1
log=$(mktemp)
fail() { echo "FAIL: $*"; echo "--- log:"; cat -A "$log" | head -60; exit 1; }

run_and() {  # $1: what to do once the window is up: escape | close
  "$show" 2>"$log" &
  local pid=$!
  local window=""  # this process's own window: GL tests may have windows of the same title open
  # Start-up (song render, stretch, every program build) can take minutes on a loaded
  # machine with software GL; the window and the text report come before it.
  for _ in $(seq 300); do
    window=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
    [[ -n "$window" ]] && grep -q "hej mamma!" "$log" && break
    sleep 0.4  # gently: every query is another connection to the X server the tests share
  done
  [[ -n "$window" ]] || { kill "$pid"; fail "no window appeared"; }
  sleep 1
  if [[ $1 == escape ]]; then
    xdotool key --window "$window" Escape
  else
    xdotool key --window "$window" alt+F4
  fi
  # The key waits in the queue until the first frame pumps it, after the whole start-up.
  for _ in $(seq 6000); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "show did not quit on $1"; }
  wait "$pid"
  local code=$?
  [[ $code -eq 0 ]] || fail "exit code $code after $1"
}

run_and escape
expected_head=$'m i r v o.1\r\ndemo: VESMARIKA\r\n\r\n'
cmp -s -n ${#expected_head} <(printf %s "$expected_head") "$log" || fail "banner"
grep -q $'^content size: 487\r$' "$log" || fail "content size line"
grep -q $'^488 bytes = The hacker ethic' "$log" || fail "byte count line"
grep -q $'^Vendor         : ' "$log" || fail "vendor line"
grep -q $'^GLSL version   : 4.50' "$log" || fail "GLSL version line"
grep -q $'^Failed to load [0-9]* GL functions.\r$' "$log" || fail "entry-point count line"
tail -n 1 "$log" | cmp -s - <(printf "system_cleanup\r\n") || fail "system_cleanup is not last"

run_and close
tail -n 1 "$log" | cmp -s - <(printf "system_cleanup\r\n") || fail "system_cleanup after close"
# Without a display there is no window and no context: the fatal path, exit code 1.
env -u DISPLAY -u WAYLAND_DISPLAY "$show" 2>"$log" </dev/null
code=$?
[[ $code -eq 1 ]] || fail "exit code $code without a display"
grep -q $'^Couldn\'t create context: no display\\.\r$' "$log" || fail "no-display message"
tail -n 1 "$log" | grep -q $'^Install .*\r$' || fail "no advice after the no-display message"
rm -f "$log"
echo "show quits cleanly on Escape and on window close, and stops with a message without a display"
