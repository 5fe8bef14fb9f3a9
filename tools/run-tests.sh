#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs the whole
# test suite, then the unit tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), then the release: tools/release.sh writes dist/
# (the two Windows zips, the i686 show compiled and linked only; the Debian package; their
# checksums, checked), lintian must find no error and no warning in the package, and the
# package is installed, run and purged (tests/end_to_end/package.sh, as root only); then
# the x64 build's tests under Wine (label wine), which hold it against the Linux programs
# of build-ci/. GL tests
# need a display: without one, a private Xvfb is started, and the run stops with a message
# when none can be had.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh" "$root/tools/debian-packages.txt" "$root/tools/windows-packages.txt"
cmake --preset ci -S "$root" >/dev/null
cmake --build "$root/build-ci"
cmake --preset asan -S "$root" >/dev/null
cmake --build "$root/build-asan" --target vesmarika_unit_tests
bash "$root/tools/release.sh"
cmake --build "$root/build-win64" -j2

xvfb_pid=""
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

# Starts Xvfb on the first free display from :90 to :120 and exports DISPLAY; a server
# that exits before its socket appears (another one took the number, or Xvfb cannot run)
# moves on to the next number. Fails when none comes up.
start_private_display() {
  local n
  for n in $(seq 90 120); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      if [[ -e /tmp/.X11-unix/X$n ]]; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  return 1
}

if [[ -z "${DISPLAY:-}" ]] && ! start_private_display; then
  echo "run-tests.sh: no display for the GL tests: DISPLAY is not set and no Xvfb could be" \
       "started on :90 to :120 (is Xvfb installed, is a display number free?)" >&2
  exit 1
fi
export SDL_AUDIODRIVER=dummy
ctest --test-dir "$root/build-ci" --output-on-failure -j2 "$@"
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp" ctest --test-dir "$root/build-asan" --output-on-failure -j2 -L unit
deb=$(ls "$root"/dist/vesmarika_*.deb)
lintian --fail-on error,warning "$deb"
if [[ $(id -u) == 0 ]]; then
  bash "$root/tests/end_to_end/package.sh" "$deb" "$root/build-ci/vesmarika-capture"
else
  echo "run-tests.sh: the package's install test is left out: apt-get install needs root" >&2
fi
ctest --test-dir "$root/build-win64" --output-on-failure -L wine
