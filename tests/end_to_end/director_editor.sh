#!/usr/bin/env bash
# vesmarika-director against a scripted sync editor on a loopback socket, on a copy of the
# resources: the greeting, one GET_TRACK per track of the show (by its group name), the
# rows it sends while playing, PAUSE and SET_ROW moving the clock, a SET_KEY, and
# SAVE_TRACKS writing a text that the track compiler turns into the director's keys with
# the text's header and untouched lines kept; then an unknown command drops the link with
# one console line and the director connects again.
set -u
director=$1
compiler=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/resources"
cp -r "$(dirname "$0")/../../resources/tracks" "$(dirname "$0")/../../resources/shaders" "$dir/resources/"

PYTHONPATH="$(dirname "$0")" python3 - "$director" "$dir" <<'PY' || exit 1
import os, socket, struct, sys, time
from scripted_editor import ScriptedEditor

director, dir = sys.argv[1], sys.argv[2]
scripted = ScriptedEditor([director, "--size", "96x54", "--resources", os.path.join(dir, "resources")],
                          open(os.path.join(dir, "director.log"), "w"))
show, editor, read = scripted.show, scripted.socket, scripted.read

def fail(what):
    show.kill()
    print("FAIL:", what)
    print(open(os.path.join(dir, "director.log")).read()[-2000:])
    sys.exit(1)

if read(19) != b"hello, synctracker!": fail("greeting")
editor.sendall(b"hello, demo!")
names = []
for _ in range(47):
    head = read(5)
    if head[0] != 2: fail("not a GET_TRACK: %r" % head)
    names.append(read(struct.unpack(">I", head[1:])[0]).decode())
texts = sorted(f[:-4] for f in os.listdir(os.path.join(dir, "resources", "tracks")))
if sorted(n.replace(":", "_") for n in names) != texts: fail("GET_TRACK names %r" % names)
if names[0] != "bl:cnt": fail("the first bound track is %s" % names[0])

# Playing: the rows come in rising.
rows = []
while len(rows) < 2:
    code = read(1)
    if code != b"\x03": fail("expected SET_ROW, got %r" % code)
    rows.append(struct.unpack(">I", read(4))[0])
if not rows[0] < rows[1]: fail("rows %r" % rows)

bright = names.index("bright")
editor.sendall(b"\x04\x01" + b"\x03" + struct.pack(">I", 464))
editor.sendall(b"\x00" + struct.pack(">IIfB", bright, 0, 0.25, 1) + b"\x00" + struct.pack(">IIfB", bright, 464, 1.5, 0))
before = os.stat(os.path.join(dir, "resources", "tracks", "bright.txt")).st_mtime_ns
editor.sendall(b"\x05")
deadline = time.time() + 120
while os.stat(os.path.join(dir, "resources", "tracks", "bright.txt")).st_mtime_ns == before:
    if time.time() > deadline: fail("SAVE_TRACKS wrote no bright.txt")
    time.sleep(0.2)
# Every command before SAVE_TRACKS has been applied: paused, no rows come; PAUSE 0 plays
# on from row 464, where SET_ROW put the clock (it stood near the start before).
def arriving(seconds):
    editor.settimeout(seconds)
    data = b""
    try:
        while True:
            chunk = editor.recv(4096)
            if not chunk: break
            data += chunk
    except socket.timeout:
        pass
    editor.settimeout(60)
    return data
arriving(0.5)  # rows sent before the PAUSE arrived
if arriving(2.0): fail("rows sent while paused")
editor.sendall(b"\x04\x00")
if read(1) != b"\x03": fail("no SET_ROW after PAUSE 0")
row = struct.unpack(">I", read(4))[0]
if not 464 <= row < 464 + 16: fail("played on from row %d, not from 464 (paused for 2.5 s)" % row)

editor.sendall(b"\x09")  # no such command
deadline = time.time() + 120
while "unknown command 9" not in open(os.path.join(dir, "director.log")).read():
    if time.time() > deadline: fail("no drop after an unknown command")
    time.sleep(0.2)
editor.close()
scripted.accept(60)  # it tries again a second later
editor = scripted.socket
if read(19) != b"hello, synctracker!": fail("no greeting on the new connection")
show.kill()
show.wait()
PY
"$compiler" "$dir/bright.track" "$dir/resources/tracks/bright.txt" || { echo "FAIL: the saved text does not compile"; exit 1; }
expected=$(printf '\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3e\x01\xd0\x01\x00\x00\x00\x00\xc0\x3f\x00' | od -An -tx1)
[[ $(od -An -tx1 "$dir/bright.track") == "$expected" ]] || { echo "FAIL: bright.track is $(od -An -tx1 "$dir/bright.track")"; exit 1; }
head -1 "$dir/resources/tracks/bright.txt" | grep -q '^#' || { echo "FAIL: the header comment was not kept"; exit 1; }
[[ $(grep -c 'dropped' "$dir/director.log") == 1 ]] || { echo "FAIL: $(grep dropped "$dir/director.log")"; exit 1; }
echo "director editor link: 11 checks passed"
