#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs the whole
# test suite, then the unit tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), then cross-builds the Windows releases
# (tools/build-windows.sh) and runs the x64 build's tests under Wine. GL and Wine tests need
# a display: without one, a private Xvfb is started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
cmake --preset ci -S "$root" >/dev/null
cmake --build "$root/build-ci"
cmake --preset asan -S "$root" >/dev/null
cmake --build "$root/build-asan" --target vesmarika_unit_tests
bash "$root/tools/build-windows.sh"

xvfb_pid=""
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" ]]; then
  for n in $(seq 90 120); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
    break
  done
fi
export SDL_AUDIODRIVER=dummy
ctest --test-dir "$root/build-ci" --output-on-failure -j2 "$@"
ctest --test-dir "$root/build-asan" --output-on-failure -j2 -L unit
ctest --test-dir "$root/build-win64" --output-on-failure -j2 -L wine
