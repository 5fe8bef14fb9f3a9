# Sourced by the tests that run the Windows build under Wine: a private Wine prefix, made
# once (under a lock: ctest runs tests side by side), and a PulseAudio null sink for the
# winmm wave output. Defines $wine.
wine=/usr/lib/wine/wine64
export WINEPREFIX=${VESMARIKA_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/vesmarika-wine}
export WINEDEBUG=-all
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  [[ -f $WINEPREFIX/system.reg ]] || "$wine" wineboot -i >/dev/null 2>&1
) 9>"$WINEPREFIX.lock"

# A sound server with a sink that plays into nothing; it leaves by itself once idle.
start_null_sink() {
  (
    flock 9
    pactl info >/dev/null 2>&1 || pulseaudio --start --exit-idle-time=60 >/dev/null 2>&1
    pactl list short sinks 2>/dev/null | grep -q vesmarika_null ||
      pactl load-module module-null-sink sink_name=vesmarika_null >/dev/null
  ) 9>"$WINEPREFIX.pulse.lock"
}

# Sets `window` to the show's window once it is up and its report is out ("hej mamma!" in
# LOG), for at most 150 s; fails when the show (PID) ends first or no window comes.
wait_for_show_window() {
  local pid=$1 log=$2
  window=""
  for _ in $(seq 750); do
    window=$(xdotool search --name '^VESMARIKA$' 2>/dev/null | head -1)
    [[ -n $window ]] && grep -q "hej mamma!" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the show ended during start-up"
    sleep 0.2
  done
  kill "$pid"
  fail "no window appeared"
}

# The screen's mean brightness in thousandths.
brightness() { import -silent -window root -colorspace gray -format '%[fx:int(1000*mean)]' info: 2>/dev/null || echo 0; }
