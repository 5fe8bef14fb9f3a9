#!/usr/bin/env bash
# The keys the director reads, sent to a window of the platform layer through the X server
# (xdotool) and read back as plat_pump reports them: each transport key alone and with
# Shift, the letters, the free camera's keys (C grabs the mouse), a flying key held down
# and let go, then the mouse moved and its wheel turned, Escape last. The same lines on Linux
# (SDL) and under Wine (Win32).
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
xdotool mousemove --window "$window" 160 90  # inside, where the grab (the key C) holds it
sleep 0.5
# key sent: the line expected
sent=(space Left shift+Left Right shift+Right Home Prior Next l c k bracketleft bracketright minus equal)
expected=("key 32" "key 37" "key 37 shift" "key 39" "key 39 shift" "key 36" "key 33" "key 34" "key 76" "key 67"
          "key 75" "key 219" "key 221" "key 189" "key 187" "key 87" "held 87" "released 87" "key 27"
          "mouse 30 -8 wheel 1")
for key in "${sent[@]}"; do
  xdotool key "$key"
  sleep 0.3
done
xdotool keydown w
sleep 0.5
xdotool keyup w
sleep 0.3
xdotool mousemove_relative -- 30 -8
sleep 0.3
for button in 4 4 5; do  # the wheel: away from the user twice, back once
  xdotool click "$button"
  sleep 0.3
done
xdotool key Escape
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then kill "$pid"; fail "Escape did not end the program"; fi
got=$(tr -d '\r' <"$out" | grep -E '^(key|held|released|mouse) ')  # Wine's console writes CR LF
want=$(printf '%s\n' "${expected[@]}")
[[ $got == "$want" ]] || fail "the keys read were"$'\n'"$got"$'\n'"not"$'\n'"$want"
echo "keys: ${#sent[@]} keys read as the director reads them"
