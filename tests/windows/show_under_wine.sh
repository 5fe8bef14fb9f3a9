#!/usr/bin/env bash
# The Windows show under Wine, end to end: the banner, the driver report and the text
# report byte for byte as the Linux show prints them, every line ending in CR LF; its
# window answering messages from its creation to the first frame (a helper sends it
# WM_NULL with SendMessageTimeout every 0.5 s, as Windows' hung-window check does); a lit
# picture in its window once the frames run (the screenshot is kept as wine_show.png in
# the working folder); Escape ends it with "system_cleanup" last and exit code 0. Then a
# second start, ended by Escape during its start-up: at once, with exit code 0.
# Usage: show_under_wine.sh vesmarika.exe LINUX/vesmarika vesmarika_start_up_answers.exe
#        (needs DISPLAY, xdotool and ImageMagick)
set -u
show=$1
linux_show=$2
answers=$3
[[ -x $linux_show ]] || { echo "FAIL: no Linux show at $linux_show: build it first (cmake --build build-ci)"; exit 1; }
source "$(dirname "$0")/wine_env.sh"
start_null_sink
log=$(mktemp)
stop=$(mktemp -u)
fail() { echo "FAIL: $*"; echo "--- log:"; cat -A "$log" | grep -v "^FBO" | head -40; exit 1; }

"$wine" "$show" 2>"$log" &
pid=$!
"$wine" "$answers" "Z:${stop//\//\\}" 120 >"$log.answers" 2>&1 &
answers_pid=$!
wait_for_show_window "$pid" "$log"

# Start-up (song render, stretch, every program build) takes a minute or more under Wine
# on software GL; the picture stays black until the frames run.
lit=0
for _ in $(seq 200); do
  lit=$(brightness)
  (( lit > 20 )) && break
  kill -0 "$pid" 2>/dev/null || fail "the show ended before its first lit frame"
  sleep 2
done
(( lit > 20 )) || { kill "$pid"; fail "the window stayed dark (brightness $lit / 1000)"; }
import -silent -window root wine_show.png
touch "$stop"
wait "$answers_pid"
answered=$?
summary=$(tail -1 "$log.answers")
rm -f "$stop"
[[ $answered -eq 0 ]] || { kill "$pid"; fail "the window did not answer during start-up: $(tail -5 "$log.answers")"; }

xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key Escape
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "the show did not quit on Escape"; }
wait "$pid"
code=$?
[[ $code -eq 0 ]] || fail "exit code $code after Escape"

expected_head=$'m i r v o.1\r\ndemo: VESMARIKA\r\n\r\n'
cmp -s -n ${#expected_head} <(printf %s "$expected_head") "$log" || fail "banner"
# The Linux show on the same display prints its report before its song render: from the
# banner to the greetings, both say the same bytes. It is not needed past its report (SDL
# would take a TERM as a quit message, read only after the whole start-up).
linux_log=$(mktemp)
SDL_AUDIODRIVER=dummy "$linux_show" 2>"$linux_log" &
linux_pid=$!
for _ in $(seq 300); do grep -q "hej mamma!" "$linux_log" && break; sleep 0.2; done
kill -KILL "$linux_pid" 2>/dev/null
wait "$linux_pid" 2>/dev/null
report() { sed '/^hej mamma!/q' "$1"; }
grep -q "hej mamma!" "$linux_log" || fail "the Linux show printed no report: $(head -5 "$linux_log")"
cmp -s <(report "$linux_log") <(report "$log") ||
  fail "the report differs from the Linux one: $(diff <(report "$linux_log") <(report "$log") | cat -A | head -10)"
rm -f "$linux_log"
[[ $(grep -c $'\r$' "$log") -eq $(wc -l <"$log") ]] || fail "a line ends without CR LF"
tail -n 1 "$log" | cmp -s - <(printf "system_cleanup\r\n") || fail "system_cleanup is not last"

# Escape during start-up: once the report is out the song render runs; the show ends at
# once, with 0 and its one line.
"$wine" "$show" 2>"$log" &
pid=$!
wait_for_show_window "$pid" "$log"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "Escape during start-up did not end the show within 10 s"; }
wait "$pid"
code=$?
[[ $code -eq 0 ]] || fail "exit code $code after Escape during start-up"
tail -n 1 "$log" | cmp -s - <(printf "Start-up ended by the user.\r\n") || fail "no line for the end during start-up"
rm -f "$log" "$log.answers"
echo "the show runs under Wine: report with CR LF, its window answering through start-up ($summary)," \
  "a lit picture (brightness $lit / 1000), Escape ends it with 0, during start-up too"
