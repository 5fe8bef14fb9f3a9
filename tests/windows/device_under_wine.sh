#!/usr/bin/env bash
# The Windows show under Wine without a wave device (winmm's drivers switched off): after
# the song render it asks for each of its formats, then ends through the fatal path: the
# message box ("Error!1") says why, the console line too, and the exit code is 1 once the
# box is closed.
# Usage: device_under_wine.sh vesmarika.exe drivers/gm.dls  (needs DISPLAY and xdotool)
set -u
show=$1
bank=$2
source "$(dirname "$0")/wine_env.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- log:"; cat -A "$work/log" | grep -v "^FBO" | head -30; exit 1; }

mkdir -p "$work/drivers"
cp "$show" "$work/vesmarika.exe"
cp "$bank" "$work/drivers/gm.dls"
(cd "$work" && WINEDLLOVERRIDES="winepulse.drv,winealsa.drv,wineoss.drv=d" "$wine" ./vesmarika.exe 2>"$work/log") &
pid=$!
box=""
for _ in $(seq 600); do
  box=$(xdotool search --name '^Error!1$' 2>/dev/null | head -1)
  [[ -n $box ]] && break
  kill -0 "$pid" 2>/dev/null || fail "the show ended without its message box"
  sleep 0.5
done
[[ -n $box ]] || { kill "$pid"; fail "no message box within 300 s"; }
line=$(grep -a '^The audio device could not be opened' "$work/log" | tr -d '\r')
xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Return
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "the show did not end once its box was closed"; }
wait "$pid"
code=$?
[[ $code -eq 1 ]] || fail "exit code $code without a wave device"
for format in "32-bit float (extensible)" "32-bit float" "16-bit PCM"; do
  [[ $line == *"$format: waveOutOpen: "* ]] || fail "the message does not name the refused $format: '$line'"
done
echo "under Wine: no wave device gives the message box and the line ($line), then exit code 1"
