#!/usr/bin/env bash
# The show in a window that is resized while it plays (a private Xvfb of 1280 x 720, no
# window manager): it opens at 640 x 360 in the middle of the screen, is moved to the
# corner and made 1280 x 720, and its picture follows: the letterbox band spans the whole
# new width, black above and below it, and the render size, a quarter of the picture's, is
# made again at once for the new picture. Escape then ends it with code 0.
set -u
show=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/show_on_screen.sh"
start_screen_test

cat >"$work/run.sh" <<'INNER'
set -u
show=$1 work=$2
source "$3"
VESMARIKA_WINDOW=windowed VESMARIKA_SIZE=640x360 VESMARIKA_RENDER=0.25 "$show" 2>"$work/log" &
pid=$!
wait_for_show_window "$pid" "$work/log"
xdotool windowmove "$window" 0 0 windowsize "$window" 1280 720
for _ in $(seq 300); do
  grep -q "^render size 320 x 180 (window resized)" "$work/log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
screenshot_then_escape "$pid"
INNER
xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" bash "$work/run.sh" "$show" "$work" "$here/show_on_screen.sh" ||
  fail "$(cat "$work/why" 2>/dev/null)"
[[ $(cat "$work/code") == 0 ]] || fail "exit code $(cat "$work/code") after Escape"
grep -q $'^render size 160 x 90 (fixed)\r$' "$work/log" || fail "no first render size line"
grep -q $'^render size 320 x 180 (window resized)\r$' "$work/log" || fail "the render size did not follow the window"
# The band is 0.74 of the window's 720 rows: rows 95 to 626 from the top.
check_band 1280 720 95 626 || fail "the picture does not fill the resized window"
echo "the show follows its window: resized to 1280 x 720, its picture fills the new width, Escape ends it with 0"
