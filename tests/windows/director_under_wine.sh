#!/usr/bin/env bash
# The Windows director under Wine, on a copy of the resources, against an editor that
# behaves as the Qt editor does, on the loopback: the exported document holds every track
# in its groups with the cuts as bookmarks; the director connects, takes the editor's keys,
# and Remote Export writes exactly the changed key into its text (the text replaced whole
# through the Win32 rename, nothing left beside); a text changed on disk for a track the
# editor holds no keys for is seen by the folder watch and reloaded; the free camera (C,
# the mouse, W) writes its view as a camera key (K) into camera/keys.txt.
# Usage: director_under_wine.sh vesmarika-director.exe   (needs DISPLAY)
set -u
director=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine_env.sh"
start_null_sink
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/resources"
cp -r "$here/../../resources/tracks" "$here/../../resources/shaders" "$here/../../resources/camera" "$dir/resources/"
cp -r "$(dirname "$director")/drivers" "$dir/"  # the sound bank beside the program, as in the zip
cp "$director" "$dir/"

(cd "$dir" && "$wine" vesmarika-director.exe --export-editor show.xml) || { echo "FAIL: the export exited $?"; exit 1; }

PYTHONPATH="$here/../end_to_end" python3 - "$wine" "$dir" "$here" <<'PY' || exit 1
import difflib, os, subprocess, sys, time
from scripted_editor import Document, LikeEditor, ScriptedEditor

wine, dir, here = sys.argv[1], sys.argv[2], sys.argv[3]
tracks = os.path.join(dir, "resources", "tracks")
log_path = os.path.join(dir, "director.log")

def fail(what):
    print("FAIL:", what)
    print(open(log_path, errors="replace").read()[-3000:] if os.path.exists(log_path) else "")
    sys.exit(1)

def wait_for(line, seconds=300):
    deadline = time.time() + seconds
    while line not in open(log_path, errors="replace").read():
        if time.time() > deadline: fail("no line %r" % line)
        editor.pump(0.2)

document = Document.load(os.path.join(dir, "show.xml"))
if len(document.tracks) != 47 or "cam:fov" not in document.tracks: fail("tracks %r" % list(document.tracks))
if document.bookmarks != sorted(document.tracks["scene_idx"]): fail("bookmarks %r" % document.bookmarks)

os.chdir(dir)
before = open(os.path.join(tracks, "cam_fov.txt")).read()
scripted = ScriptedEditor([wine, "vesmarika-director.exe", "--size", "96x54"], open(log_path, "w"))
editor = LikeEditor(scripted, document, "qt")
editor.connect(47)
editor.set_key("cam:fov", 464, 20.0, 1)
editor.remote_export()
wait_for("save: 1 track texts written")
after = open(os.path.join(tracks, "cam_fov.txt")).read()
changed = [l for l in difflib.unified_diff(before.splitlines(), after.splitlines(), lineterm="", n=0)
           if l[:1] in "+-" and l[:3] not in ("+++", "---")]
if changed != ["-464  60 linear   # ship: slow zoom in", "+464 20 linear   # ship: slow zoom in"]:
    fail("cam_fov.txt changed by %r" % changed)
if [f for f in os.listdir(tracks) if f.endswith(".partial")]: fail("a .partial file was left")
editor.pump(1.0)
if editor.stray: fail("bytes the Qt editor reads as commands: %r" % editor.stray)

with open(os.path.join(tracks, "fog_exp.txt"), "a") as text:  # the editor holds no keys there
    text.write("0 0.25 step\n")
wait_for("reload: resources/tracks/fog_exp.txt")

def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True, check=True).stdout
window = xdotool("search", "--sync", "--name", "VESMARIKA").split()[0]
xdotool("mousemove", "--window", window, "48", "27")
xdotool("key", "c")
editor.pump(1.0)
for _ in range(3):
    xdotool("mousemove_relative", "--", "30", "-8")
    editor.pump(0.4)
xdotool("keydown", "w")
editor.pump(0.5)
xdotool("keyup", "w")
xdotool("key", "k")
# Paused on row 0, whose cam_idx key alone selects key 7: that key is updated.
wait_for("camera key 7 written at row 0", 30)
wait_for("re-export its document", 5)
shipped = open(os.path.join(here, "..", "..", "resources", "camera", "keys.txt")).read().splitlines()
written = open(os.path.join(dir, "resources", "camera", "keys.txt")).read().splitlines()
changed = [(a, b) for a, b in zip(shipped, written) if a != b]
if len(shipped) != len(written) or len(changed) != 1 or not changed[0][1].startswith("7  "):
    fail("camera/keys.txt changed by %r" % changed)
scripted.show.kill()
scripted.show.wait()
PY
echo "director under wine: export, editor link, save, reload and a camera key written checked"
