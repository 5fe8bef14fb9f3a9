#!/usr/bin/env bash
# The show full screen on a 1920 x 1080 screen whose mode it cannot change (a private Xvfb):
# the window takes the screen at its own size and the 16:9 picture fills its width, the
# letterbox band lit from the first column to the last, black above and below it; Escape
# then ends it with code 0. The render size is fixed small (VESMARIKA_RENDER) so the
# software rasteriser keeps up.
set -u
show=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/show_on_screen.sh"
start_screen_test

cat >"$work/run.sh" <<'INNER'
set -u
show=$1 work=$2
source "$3"
VESMARIKA_RENDER=320x180 "$show" 2>"$work/log" &
pid=$!
wait_for_show_window "$pid" "$work/log"
screenshot_then_escape "$pid"
INNER
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$work/run.sh" "$show" "$work" "$here/show_on_screen.sh" ||
  fail "$(cat "$work/why" 2>/dev/null)"
[[ $(cat "$work/code") == 0 ]] || fail "exit code $(cat "$work/code") after Escape"
grep -q $'^render size 320 x 180 (fixed)\r$' "$work/log" || fail "no render size line"
# The band is 0.74 of the picture's 1080 rows: rows 140 to 939 from the top.
check_band 1920 1080 140 939 || fail "the picture does not fill the screen's width"
echo "the show takes the 1920 x 1080 screen: its picture spans the full width, Escape ends it with 0"
