#!/usr/bin/env bash
# The Windows show under Wine, end to end: the banner, the driver report and the text
# report as on Linux, every line ending in CR LF; a lit picture in its window once the
# frames run (the screenshot is kept as wine_show.png in the working folder); Escape ends
# it with "system_cleanup" last and exit code 0.
# Usage: show_under_wine.sh vesmarika.exe   (needs DISPLAY, xdotool and ImageMagick)
set -u
show=$1
source "$(dirname "$0")/wine_env.sh"
start_null_sink
log=$(mktemp)
fail() { echo "FAIL: $*"; echo "--- log:"; cat -A "$log" | grep -v "^FBO" | head -40; exit 1; }

"$wine" "$show" 2>"$log" &
pid=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^VESMARIKA$' 2>/dev/null | head -1)
  [[ -n $window ]] && grep -q "hej mamma!" "$log" && break
  kill -0 "$pid" 2>/dev/null || fail "the show ended during start-up"
  sleep 0.5
done
[[ -n $window ]] || { kill "$pid"; fail "no window appeared"; }

# Start-up (song render, stretch, every program build) takes a minute or more under Wine
# on software GL; the picture stays black until the frames run.
brightness() { import -silent -window root -colorspace gray -format '%[fx:int(1000*mean)]' info: 2>/dev/null || echo 0; }
lit=0
for _ in $(seq 200); do
  lit=$(brightness)
  (( lit > 20 )) && break
  kill -0 "$pid" 2>/dev/null || fail "the show ended before its first lit frame"
  sleep 2
done
(( lit > 20 )) || { kill "$pid"; fail "the window stayed dark (brightness $lit / 1000)"; }
import -silent -window root wine_show.png

xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key Escape
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "the show did not quit on Escape"; }
wait "$pid"
code=$?
[[ $code -eq 0 ]] || fail "exit code $code after Escape"

expected_head=$'m i r v o.1\r\ndemo: VESMARIKA\r\n\r\n'
cmp -s -n ${#expected_head} <(printf %s "$expected_head") "$log" || fail "banner"
grep -q $'^content size: 487\r$' "$log" || fail "content size line"
grep -q $'^text: The hacker ethic' "$log" || fail "text line"
grep -q $'^488 bytes = The hacker ethic' "$log" || fail "byte count line"
grep -q $'^hej mamma!\r$' "$log" || fail "greetings line"
grep -q $'^Vendor         : ' "$log" || fail "vendor line"
grep -q $'^GLSL version   : 4.50\r$' "$log" || fail "GLSL version line"
grep -q $'^Failed to load [0-9]* GL functions.\r$' "$log" || fail "entry-point count line"
[[ $(grep -c $'\r$' "$log") -eq $(wc -l <"$log") ]] || fail "a line ends without CR LF"
tail -n 1 "$log" | cmp -s - <(printf "system_cleanup\r\n") || fail "system_cleanup is not last"
rm -f "$log"
echo "the show runs under Wine: report with CR LF, a lit picture (brightness $lit / 1000), Escape ends it with 0"
