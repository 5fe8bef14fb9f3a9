#!/usr/bin/env bash
# The Windows show on a screen that cannot switch to 1280 x 720 (Wine on a 1920 x 1080
# Xvfb screen, which has no other mode): the console says so, the window covers the whole
# screen, and the picture fills its height with its aspect kept (the letterbox band of
# 0.74 of the height, centred, the full width). The screenshot is kept as
# wine_refused_mode.png in the working folder. Escape then ends the show with 0.
# Usage: refused_mode_under_wine.sh vesmarika.exe  (needs Xvfb, xdotool and ImageMagick;
#        starts its own 1920 x 1080 Xvfb on the first free display from :160, or from
#        :$VESMARIKA_XVFB_FIRST)
set -u
show=$1
source "$(dirname "$0")/wine_env.sh"
start_null_sink
log=$(mktemp)
xvfb_pid=""
cleanup() { [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null; rm -f "$log"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- log:"; cat -A "$log" | grep -v "^FBO" | head -40; exit 1; }

first=${VESMARIKA_XVFB_FIRST:-160}
for n in $(seq "$first" $((first + 30))); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
  [[ -e /tmp/.X11-unix/X$n ]] && { export DISPLAY=":$n"; break; }
  kill "$xvfb_pid" 2>/dev/null; xvfb_pid=""
done
[[ -n $xvfb_pid ]] || fail "no Xvfb could be started on :$first to :$((first + 30))"

# Wine takes the display's modes from the first display its session met: wait until the
# prefix's Wine session (of another test, on another display) is gone.
"${wine%/*}/wineserver" -w
"$wine" "$show" 2>"$log" &
pid=$!
wait_for_show_window "$pid" "$log"
grep -q $'^The display cannot switch to 1280 x 720: the show covers the 1920 x 1080 screen\r$' "$log" ||
  { kill "$pid"; fail "no line for the refused mode"; }
geometry=$(xdotool getwindowgeometry "$window" | tr -d '\n')
[[ $geometry == *"Position: 0,0"*"Geometry: 1920x1080"* ]] || { kill "$pid"; fail "the window is $geometry"; }

lit=0
for _ in $(seq 300); do
  lit=$(brightness)
  (( lit > 20 )) && break
  kill -0 "$pid" 2>/dev/null || fail "the show ended before its first lit frame"
  sleep 2
done
(( lit > 20 )) || { kill "$pid"; fail "the screen stayed dark"; }
sleep 2
import -silent -window root wine_refused_mode.png
# The lit part of the screen: the show's band, 0.74 of the height (799 rows), centred.
read -r width height left top < <(convert wine_refused_mode.png -fuzz 3% -trim -format '%w %h %X %Y' info:)
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key Escape
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "the show did not quit on Escape"; }
wait "$pid" || fail "exit code $? after Escape"
(( width >= 1900 && left <= 10 )) || fail "the picture is $width pixels wide from x = $left, not the screen's 1920"
(( height >= 780 && height <= 810 && top >= 130 && top <= 150 )) ||
  fail "the picture's band is $height rows from y = $top, not 799 rows from y = 140"
echo "refused mode under Wine: the window covers 1920 x 1080, the band is ${width} x ${height} at ($left, $top)"
