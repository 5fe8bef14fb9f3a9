#!/usr/bin/env bash
# The director's free camera writes a camera key that a capture shows. On a copy of the
# resources and an X server of its own: a scripted editor pauses the director at 145 s
# (the mothership, which simulates nothing; a whole number of samples, so the music clock
# the director reads back stands exactly there) and leaves it; the camera is freed (C), turned
# with the mouse, flown forward (W), rolled (Q), narrowed ([), and written (K). The window
# above the status line must then be pixel for pixel the frame vesmarika-capture renders
# at that time from the copy (--resources), and differ from the frame of the unchanged
# resources. The texts written keep their comments and change only where the key went.
# Usage: director_free_camera.sh DIRECTOR CAPTURE SOURCE_RESOURCES
set -u
director=$1
capture=$2
resources=$3
work=$(mktemp -d)
xvfb=
cleanup() { [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; tail -20 "$work/director.log" 2>/dev/null; exit 1; }

mkdir "$work/resources"
cp -r "$resources/tracks" "$resources/camera" "$resources/shaders" "$work/resources/"
# A display of its own: the test's key presses and pointer moves reach no other program.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "no X server"
export DISPLAY=:$(cat "$work/display")
# The frame of the shipped resources, made while the director starts.
"$capture" --headless --size 320x180 --time 145 --out "$work/shipped.png" >/dev/null 2>&1 &
shipped=$!

PYTHONPATH="$(dirname "$0")" python3 - "$director" "$work" <<'PY' || exit 1
import os, signal, struct, subprocess, sys, time
from scripted_editor import ScriptedEditor
director, work = sys.argv[1], sys.argv[2]
log_path = os.path.join(work, "director.log")
scripted = ScriptedEditor([director, "--resources", os.path.join(work, "resources"), "--size", "320x180",
                           "--render", "320x180"], open(log_path, "w"))
show, editor, read = scripted.show, scripted.socket, scripted.read
assert read(19) == b"hello, synctracker!"
editor.sendall(b"hello, demo!")
editor.sendall(b"\x04\x01" + b"\x03" + struct.pack(">I", 1160))  # PAUSE 1, SET_ROW 1160

def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True, check=True).stdout

window = xdotool("search", "--sync", "--pid", str(show.pid)).split()[0]
def grab():
    return subprocess.run(["xwd", "-id", window, "-silent"], capture_output=True, check=True).stdout
def standing():  # the picture once the same frame has shown twice in a row
    last = grab()
    while True:
        time.sleep(0.5)
        now = grab()
        if now == last: return now
        last = now
def wait_for(text, seconds):
    deadline = time.time() + seconds
    while text not in open(log_path).read():
        if time.time() > deadline: sys.exit("FAIL: no line '%s'" % text)
        time.sleep(0.2)

wait_for("seek to row 1160", 300)  # the history's first steps to 145 s take seconds, in one frame
standing()
xdotool("mousemove", "--window", window, "160", "90")
xdotool("key", "c")
time.sleep(1)
for _ in range(3):  # one move a frame or more: each is a turn
    xdotool("mousemove_relative", "--", "30", "-8")
    time.sleep(0.4)
for key, seconds in (("w", 1.0), ("q", 0.3)):
    xdotool("keydown", key)
    time.sleep(seconds)
    xdotool("keyup", key)
xdotool("key", "bracketleft")
time.sleep(0.5)
xdotool("key", "k")
wait_for("camera key 0 written at row 1160", 20)
wait_for("re-export its document", 5)  # an editor that takes no keys from the show
open(os.path.join(work, "director.xwd"), "wb").write(standing())
show.send_signal(signal.SIGTERM)
show.wait()
PY

for t in tracks/cam_idx tracks/cam_xoff tracks/cam_yoff tracks/cam_zoff tracks/cam_fov camera/keys; do
  [[ $(diff "$resources/$t.txt" "$work/resources/$t.txt" | grep -c '^<') -le $([[ $t == camera/keys ]] && echo 1 || echo 0) ]] ||
    fail "$t.txt lost lines: $(diff "$resources/$t.txt" "$work/resources/$t.txt")"
done
grep -q '^1160 0 step$' "$work/resources/tracks/cam_idx.txt" || fail "no cam_idx key 0 at row 1160"
grep -q '^0  .*' "$work/resources/camera/keys.txt" && ! grep -q '^0  100 100 100' "$work/resources/camera/keys.txt" ||
  fail "camera key 0 was not rewritten"

"$capture" --headless --size 320x180 --time 145 --resources "$work/resources" --out "$work/written.png" >/dev/null 2>&1 ||
  fail "capture of the written key failed"
wait "$shipped" || fail "capture of the shipped resources failed"
# The status line lies in the letterbox bar under the picture, below row 150 at this size.
convert "xwd:$work/director.xwd" -crop 320x150+0+0 +repage "$work/director.png" || fail "no window picture"
for f in written shipped; do convert "$work/$f.png" -crop 320x150+0+0 +repage "$work/$f-top.png"; done
differing=$(compare -metric AE "$work/director.png" "$work/written-top.png" null: 2>&1)
[[ $differing == 0 ]] || fail "$differing pixels of the director's free view differ from the capture of the key written"
differing=$(compare -metric AE "$work/director.png" "$work/shipped-top.png" null: 2>&1)
[[ $differing -gt 1000 ]] || fail "the free view is (nearly) the shipped one: only $differing pixels differ"
echo "director free camera: the key written is the view the director showed"
