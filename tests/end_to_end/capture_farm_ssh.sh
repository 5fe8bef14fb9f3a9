#!/usr/bin/env bash
# tools/capture-farm.sh over real ssh: two ssh servers on the loopback stand for two hosts,
# each an sshd of its own (a private port, a host key and a client key made here, its own
# PATH and environment), with no display. The farm renders a range in two segments, one a
# host, brings the frames back with rsync and joins them: the frames of one run, byte for
# byte, although the second host's llvmpipe runs at 128-bit vectors. A host whose report
# differs (another capture version, another processor as Mesa sees it) is refused with a
# line naming the difference, before anything is rendered; --allow-mixed-hosts renders on
# it all the same.
set -u
capture=$1
farm=$(cd "$(dirname "$0")/../../tools" && pwd)/capture-farm.sh
work=$(mktemp -d)
servers=()
cleanup() {
  local pid
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
for tool in /usr/sbin/sshd ssh ssh-keygen rsync parallel; do
  command -v "$tool" >/dev/null || fail "no $tool (tools/debian-packages.txt: openssh-server openssh-client rsync parallel)"
done
unset DISPLAY WAYLAND_DISPLAY
export HOME=$work/home SDL_AUDIODRIVER=dummy  # GNU parallel keeps its state under HOME
mkdir -p "$HOME" "$work/bin"
ln -s "$capture" "$work/bin/vesmarika-capture"
user=$(id -un)
ssh-keygen -q -t ed25519 -N '' -f "$work/host_key" || fail "no host key"
ssh-keygen -q -t ed25519 -N '' -f "$work/client_key" || fail "no client key"
cp "$work/client_key.pub" "$work/authorized_keys"
# sshd run as root keeps its privilege separation in /run/sshd, which only the package's
# service would otherwise make.
[[ $(id -u) != 0 ]] || mkdir -p /run/sshd

# host NAME SETENV...: an sshd on the first free port from 23500 whose sessions get the
# environment SETENV (NAME=VALUE words) and a PATH that finds $work/NAME/vesmarika-capture
# first; prints the host's line for the login file.
host() {
  local name=$1 port pid
  shift
  for port in $(seq 23500 23599); do
    sed -e "s|@PORT@|$port|" -e "s|@WORK@|$work|g" -e "s|@NAME@|$name|" -e "s|@ENV@|$*|" >"$work/$name.conf" <<'CONF'
ListenAddress 127.0.0.1
Port @PORT@
HostKey @WORK@/host_key
AuthorizedKeysFile @WORK@/authorized_keys
PidFile @WORK@/@NAME@.pid
StrictModes no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
SetEnv PATH=@WORK@/@NAME@:/usr/local/bin:/usr/bin:/bin SDL_AUDIODRIVER=dummy @ENV@
CONF
    /usr/sbin/sshd -D -e -f "$work/$name.conf" 2>"$work/$name.log" &
    pid=$!
    for _ in $(seq 50); do
      grep -q "listening on 127.0.0.1 port $port" "$work/$name.log" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null && grep -q "listening on" "$work/$name.log"; then
      servers+=("$pid")
      echo "1/ssh -p $port -i $work/client_key -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null" \
           "-o BatchMode=yes -o LogLevel=ERROR $user@127.0.0.1"
      return 0
    fi
    kill "$pid" 2>/dev/null
  done
  return 1
}
# A host's capture: the real one, or one that reports another version.
real_capture() { mkdir -p "$work/$1" && ln -sf "$capture" "$work/$1/vesmarika-capture"; }
other_version() {
  mkdir -p "$work/$1"
  cat >"$work/$1/vesmarika-capture" <<WRAP
#!/bin/sh
if [ "\$1" = --host-report ]; then "$capture" --host-report | sed 's/^version: .*/version: 0.0.0-other/'
else exec "$capture" "\$@"; fi
WRAP
  chmod +x "$work/$1/vesmarika-capture"
}
run_farm() {  # login file, out folder, then the farm's other arguments
  local logins=$1 out=$2
  shift 2
  # From the login file's folder, named as a relative path: the farm runs parallel elsewhere.
  (cd "${logins%/*}" && PATH="$work/bin:$PATH" bash "$farm" --sshloginfile "${logins##*/}" --segments 2 --size 96x54 \
    --fps 30 --out "$out" "$@" >"$out.log" 2>&1)
}
same_frames() {  # folder, folder
  [[ $(ls "$1") == $(ls "$2") ]] || fail "$1 holds $(ls "$1" | wc -l) frames, $2 $(ls "$2" | wc -l)"
  local frame
  for frame in "$2"/frame_*.png; do
    cmp -s "$frame" "$1/${frame##*/}" || fail "${frame##*/} of $1 differs from the single run"
  done
}

real_capture alpha
real_capture beta
real_capture gamma
other_version delta
{ host alpha && host beta LP_NATIVE_VECTOR_WIDTH=128; } >"$work/logins" || fail "no sshd could be started: $(cat "$work"/*.log)"
host gamma GALLIUM_OVERRIDE_CPU_CAPS=sse4.1 >"$work/gamma.login" || fail "no third sshd"
host delta >"$work/delta.login" || fail "no fourth sshd"

# Two hosts alike: 30 frames at 96x54, one segment each, joined equal to one run.
run_farm "$work/logins" "$work/farm" --from 30 --to 31 || { cat "$work/farm.log"; fail "the farm over ssh failed"; }
grep -q '2 hosts alike: llvmpipe' "$work/farm.log" || { cat "$work/farm.log"; fail "no line for the hosts found alike"; }
"$capture" --size 96x54 --fps 30 --from 30 --to 31 --out "$work/single" >/dev/null 2>&1 || fail "the single run failed"
[[ $(ls "$work/single" | wc -l) == 30 ]] || fail "the single run made $(ls "$work/single" | wc -l) frames, not 30"
same_frames "$work/farm" "$work/single"

# Hosts that differ from the first: refused before anything is rendered, the difference named.
while IFS='|' read -r name field; do
  head -n 1 "$work/logins" >"$work/mixed-$name"
  cat "$work/$name.login" >>"$work/mixed-$name"
  run_farm "$work/mixed-$name" "$work/refused-$name" --from 30 --to 30.2
  [[ $? == 1 ]] || { cat "$work/refused-$name.log"; fail "a host with another $field was not refused"; }
  grep -q "differs from the first host .* in its $field: " "$work/refused-$name.log" \
    || { cat "$work/refused-$name.log"; fail "the refusal does not name the $field"; }
  compgen -G "$work/refused-$name/frame_*" >/dev/null && fail "frames were rendered on refused hosts"
done <<'CASES'
delta|version
gamma|processor
CASES

# --allow-mixed-hosts renders on them all the same: the other version is the same capture.
run_farm "$work/mixed-delta" "$work/allowed" --from 30 --to 30.2 --allow-mixed-hosts \
  || { cat "$work/allowed.log"; fail "--allow-mixed-hosts did not render"; }
grep -q 'in its version: 0.0.0-other against ' "$work/allowed.log" || fail "the allowed difference was not named"
mkdir "$work/single-part" && cp "$work"/single/frame_0000[0-5].png "$work/single-part/"
same_frames "$work/allowed" "$work/single-part"
echo "capture farm over ssh: two hosts joined are the single run; differing hosts refused unless allowed"
