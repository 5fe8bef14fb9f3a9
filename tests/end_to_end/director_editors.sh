#!/usr/bin/env bash
# vesmarika-director with editors that behave as the two public ones do, on a copy of the
# resources:
#   - the round trip with a Qt-like editor: the exported document shows the tracks in
#     groups (tabs) and the scene cuts as bookmarks; the editor opens it, answers every
#     GET_TRACK with PAUSE 1, SET_ROW and the track's keys in one segment, changes keys of
#     two tracks and sends Remote Export: the two texts hold exactly the change, in plain
#     decimals with their comments, every other text is untouched, the director's own
#     writes are not read back as reloads, and nothing but SET_ROW reaches the editor;
#   - a text changed on disk while the editor holds its track is not applied, with a line;
#   - a C-like editor started without the document: one line says it holds no keys, the
#     show keeps playing its own, the first key typed into an empty column says it
#     replaces the show's keys there, and its remote export writes that one text alone.
set -u
director=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/resources"
cp -r "$(dirname "$0")/../../resources/tracks" "$(dirname "$0")/../../resources/shaders" "$dir/resources/"

"$director" --resources "$dir/resources" --export-editor "$dir/show.xml" || { echo "FAIL: the export exited $?"; exit 1; }

PYTHONPATH="$(dirname "$0")" python3 - "$director" "$dir" <<'PY' || exit 1
import difflib, os, sys, time
from scripted_editor import Document, LikeEditor, ScriptedEditor, plain_number

director, dir = sys.argv[1], sys.argv[2]
tracks = os.path.join(dir, "resources", "tracks")
log_path = os.path.join(dir, "director.log")

def fail(what):
    print("FAIL:", what)
    print(open(log_path).read()[-3000:] if os.path.exists(log_path) else "")
    sys.exit(1)

def texts():
    return {f: open(os.path.join(tracks, f)).read() for f in os.listdir(tracks)}

def wait_for(line, seconds=120):
    deadline = time.time() + seconds
    while line not in open(log_path).read():
        if time.time() > deadline: fail("no line %r" % line)
        editor.pump(0.2)

def changed_lines(before, after):
    return [l for l in difflib.unified_diff(before.splitlines(), after.splitlines(), lineterm="", n=0)
            if l[:1] in "+-" and l[:3] not in ("+++", "---")]

document = Document.load(os.path.join(dir, "show.xml"))
for name in ("cam:fov", "cam:idx", "lens:ghN", "ship:off_y", "scene_idx", "time"):
    if name not in document.tracks: fail("no track %s in the document: %r" % (name, list(document.tracks)))
if document.bookmarks != sorted(document.tracks["scene_idx"]):
    fail("bookmarks %r are not the scene cuts" % document.bookmarks)
if len(document.tracks) != 47: fail("%d tracks in the document" % len(document.tracks))
with_document = Document.load(os.path.join(dir, "show.xml"), plain_number)  # as the C editor reads it
if with_document.tracks != document.tracks: fail("a value the C editor's number reader reads otherwise")

before = texts()
scripted = ScriptedEditor([director, "--size", "96x54", "--resources", os.path.join(dir, "resources")],
                          open(log_path, "w"))
editor = LikeEditor(scripted, document, "qt")
editor.connect(47)
editor.set_key("cam:fov", 464, 20.0, 1)   # a round value on a commented row
editor.set_key("cam:fov", 500, 100.0, 0)  # a new key
editor.set_key("bright", 480, 250.0, 0)
editor.delete_key("bright", 672)
editor.remote_export()
wait_for("save: 2 track texts written")
after = texts()
expected = {
    "cam_fov.txt": ["-464  60 linear   # ship: slow zoom in", "+464 20 linear   # ship: slow zoom in", "+500 100 step"],
    "bright.txt": ["-480  0    step", "+480 250 step", "-672  0    step"],
}
for name in before:
    got = changed_lines(before[name], after[name])
    if got != expected.get(name, []): fail("%s changed by %r" % (name, got))
editor.pump(1.0)
if editor.stray: fail("bytes the Qt editor reads as commands: %r" % editor.stray)
if "holds no keys" in open(log_path).read(): fail("tracks named empty though the document was open")
if "reload: " in open(log_path).read(): fail("the director's own save read back as a reload")

# Another program writes a text the editor holds: not applied, said once.
with open(os.path.join(tracks, "bright.txt"), "a") as text:
    text.write("2590 1 step\n")
wait_for("bright.txt changed on disk; not applied: the editor holds bright")

# A C-like editor without the document.
scripted.socket.close()
scripted.accept(60)
editor = LikeEditor(scripted, Document(2688, {}, []), "c")
editor.connect(47)
wait_for("the editor holds no keys for any track: open the document `--export-editor` wrote")
editor.set_key("cam:idx", 16, 9.0, 0)
wait_for("cam_idx: the editor held no keys here; its first key replaces the show's")
before = texts()
editor.remote_export()
wait_for("save: 1 track texts written")
after = texts()
for name in before:
    if name != "cam_idx.txt" and after[name] != before[name]: fail("%s written, the editor never held it" % name)
if [l for l in after["cam_idx.txt"].splitlines() if l and l[0].isdigit()] != ["16 9 step"]:
    fail("cam_idx.txt is %r" % after["cam_idx.txt"])
scripted.show.kill()
scripted.show.wait()
PY
echo "director editors: round trip, held tracks and empty columns checked"
