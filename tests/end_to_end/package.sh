#!/usr/bin/env bash
# The Debian package on this machine (root, a display, SDL_AUDIODRIVER=dummy): installed
# with apt-get, the show run from /usr/games in a folder without the bank (the banner, the
# bank found in /usr/share/vesmarika, Escape ending it with code 0 after system_cleanup),
# the capture from PATH giving the build tree's capture's frame, a manual page for each
# program, the desktop entry and the AppStream metadata valid, and, after the purge,
# nothing of it left on disk. The package is removed at the end even when a check fails.
#   tests/end_to_end/package.sh dist/vesmarika_VERSION_ARCH.deb build-ci/vesmarika-capture
set -u
deb=$(realpath "$1")
build_capture=$(realpath "$2")
work=$(mktemp -d)
installed=""
cleanup() {
  [[ -n "$installed" ]] && DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq vesmarika >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
[[ $(id -u) == 0 ]] || fail "installing the package needs root"
[[ -n "${DISPLAY:-}" ]] || fail "the show needs a display"
dpkg-query -W vesmarika >/dev/null 2>&1 && fail "vesmarika is installed already: this test installs and removes it"

installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; fail "apt-get install $deb"; }
dpkg-query -L vesmarika | sort >"$work/files"

# The show from a folder without the bank: it finds the installed one.
mkdir "$work/elsewhere" && cd "$work/elsewhere"
log="$work/show.log"
SDL_AUDIODRIVER=dummy /usr/games/vesmarika 2>"$log" &
pid=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
  [[ -n "$window" ]] && grep -q "hej mamma!" "$log" && break
  sleep 0.4
done
[[ -n "$window" ]] || { kill "$pid"; cat "$log"; fail "the installed show opened no window"; }
sleep 1
xdotool key --window "$window" Escape
for _ in $(seq 6000); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill -9 "$pid"; fail "the installed show did not quit on Escape"; }
wait "$pid"
code=$?
[[ $code -eq 0 ]] || { cat "$log"; fail "the installed show ended with code $code"; }
expected_head=$'m i r v o.1\r\ndemo: VESMARIKA\r\n\r\n'
cmp -s -n ${#expected_head} <(printf %s "$expected_head") "$log" || fail "the installed show's banner"
grep -q 'Sound bank' "$log" && { grep 'Sound bank' "$log"; fail "the installed show did not find its bank"; }
tail -n 1 "$log" | cmp -s - <(printf "system_cleanup\r\n") || fail "system_cleanup is not the installed show's last line"

# The installed capture draws the build tree's frame.
[[ $(command -v vesmarika-capture) == /usr/bin/vesmarika-capture ]] || fail "vesmarika-capture is not on PATH"
vesmarika-capture --size 160x90 --time 30 --out "$work/installed.png" >/dev/null 2>"$work/capture.log" \
  || { cat "$work/capture.log"; fail "the installed capture"; }
grep -q 'Sound bank' "$work/capture.log" && fail "the installed capture did not find the bank"
(cd "$(dirname "$build_capture")" && "$build_capture" --size 160x90 --time 30 --out "$work/built.png" >/dev/null 2>&1) \
  || fail "the build tree's capture"
cmp -s "$work/installed.png" "$work/built.png" || fail "the installed capture's frame at 30 s differs from the build tree's"

for page in vesmarika vesmarika-capture vesmarika-director vesmarika-soundtrack; do
  man -w "$page" >/dev/null 2>&1 || fail "no manual page for $page"
done
desktop-file-validate /usr/share/applications/vesmarika.desktop || fail "the desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/*.metainfo.xml >"$work/appstream.log" 2>&1 \
  || { cat "$work/appstream.log"; fail "the AppStream metadata"; }

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq vesmarika >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; fail "apt-get purge vesmarika"; }
installed=""
left=()
while read -r path; do
  [[ -f "$path" || -L "$path" ]] && left+=("$path")
  [[ -d "$path" && $path == */vesmarika* ]] && left+=("$path")
done <"$work/files"
(( ${#left[@]} == 0 )) || fail "left on disk after the purge: ${left[*]}"
echo "package: installed, the show and the capture run from it, its pages and metadata valid, purged without a trace"
