#!/usr/bin/env bash
# A seek in vesmarika-director shows the wires as the show has them: the director plays a
# few seconds live, then a scripted sync editor pauses it and moves it to 130 s (the
# bomber's swinging wires); the window above the status line is then pixel for pixel the
# frame vesmarika-capture renders at 130 s.
set -u
director=$1
capture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; tail -20 "$work/director.log" 2>/dev/null; exit 1; }

mkdir "$work/capture"
"$capture" --size 160x90 --time 130 --out "$work/capture" >/dev/null 2>&1 || fail "capture failed"

PYTHONPATH="$(dirname "$0")" python3 - "$director" "$work" <<'PY' || exit 1
import os, signal, struct, subprocess, sys, time
from scripted_editor import ScriptedEditor
director, work = sys.argv[1], sys.argv[2]
log_path = os.path.join(work, "director.log")
scripted = ScriptedEditor([director, "--size", "160x90"], open(log_path, "w"))
show, editor, read = scripted.show, scripted.socket, scripted.read
assert read(19) == b"hello, synctracker!"
editor.sendall(b"hello, demo!")
time.sleep(3)  # frames played at their own pace step the simulations off the show's history
editor.sendall(b"\x04\x01" + b"\x03" + struct.pack(">I", 130 * 8))
deadline = time.time() + 300
while "seek to row 1040" not in open(log_path).read():  # 130 s of history take seconds
    if time.time() > deadline: sys.exit("FAIL: no seek to row 1040")
    time.sleep(0.2)
window = subprocess.run(["xdotool", "search", "--pid", str(show.pid)], capture_output=True, text=True).stdout.split()[0]
def grab():
    return subprocess.run(["xwd", "-id", window, "-silent"], capture_output=True, check=True).stdout
last = grab()
while True:  # paused: the picture stands once the frame after the seek is shown
    time.sleep(0.5)
    now = grab()
    if now == last: break
    last = now
open(os.path.join(work, "director.xwd"), "wb").write(now)
show.send_signal(signal.SIGTERM)
show.wait()
PY
# The status line lies in the bottom third at this size.
convert "xwd:$work/director.xwd" -crop 160x60+0+0 +repage "$work/director.png" || fail "no window picture"
convert "$work/capture/frame_00000.png" -crop 160x60+0+0 +repage "$work/capture.png"
differing=$(compare -metric AE "$work/director.png" "$work/capture.png" null: 2>&1)
[[ $differing == 0 ]] || fail "$differing pixels of the paused frame at 130 s differ from the capture's"
echo "director seek: the paused frame at 130 s is the capture's"
