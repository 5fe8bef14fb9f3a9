#!/usr/bin/env bash
# The keys the director reads, sent to a window of the platform layer through the X server
# (xdotool) and read back as plat_pump reports them: each transport key alone and with
# Shift, the letters, Escape last. The same lines on Linux (SDL) and under Wine (Win32).
# Usage: keys.sh vesmarika_key_echo [wine]   (needs DISPLAY and xdotool)
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; exit 1; }
run=("$program")
if [[ ${2:-} == wine ]]; then
  source "$here/wine_env.sh"
  run=("$wine" "$program")
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"${run[@]}" >"$out" 2>&1 &
pid=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^VESMARIKA keys$' 2>/dev/null | head -1)
  [[ -n $window ]] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its window came: $(cat "$out")"
  sleep 0.2
done
[[ -n $window ]] || { kill "$pid"; fail "no window appeared"; }
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.5
# key sent: the line expected
sent=(space Left shift+Left Right shift+Right Home Prior Next l Escape)
expected=("key 32" "key 37" "key 37 shift" "key 39" "key 39 shift" "key 36" "key 33" "key 34" "key 76" "key 27")
for key in "${sent[@]}"; do
  xdotool key "$key"
  sleep 0.3
done
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "Escape did not end the program"; fi
got=$(tr -d '\r' <"$out" | grep '^key ')  # Wine's console writes CR LF
want=$(printf '%s\n' "${expected[@]}")
[[ $got == "$want" ]] || fail "the keys read were"$'\n'"$got"$'\n'"not"$'\n'"$want"
echo "keys: ${#sent[@]} keys read as the director reads them"
