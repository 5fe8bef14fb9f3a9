#!/usr/bin/env bash
# vesmarika-director --export-editor: the document parses as XML, holds every track of the
# show once, and every key of every track with the same row, type and float bits as the
# compiled track file the show embeds, every value in plain decimals; the cuts are its
# bookmarks. An existing document is not overwritten without --force, and --force keeps
# its bookmarks.
set -u
director=$1
tracks=$2   # the folder of the compiled sync_NAME.track files
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$director" --export-editor "$dir/show.xml" || { echo "FAIL: the export exited $?"; exit 1; }
sed -i 's|<bookmarks>|<bookmarks>\n<bookmark row="777"/>|' "$dir/show.xml"
cp "$dir/show.xml" "$dir/saved.xml"
"$director" --export-editor "$dir/show.xml" 2>"$dir/refused.log" && { echo "FAIL: an existing document was overwritten"; exit 1; }
cmp -s "$dir/show.xml" "$dir/saved.xml" || { echo "FAIL: the refused export changed the document"; exit 1; }
grep -q "not overwritten; --force" "$dir/refused.log" || { echo "FAIL: $(cat "$dir/refused.log")"; exit 1; }
"$director" --export-editor "$dir/show.xml" --force || { echo "FAIL: the export with --force exited $?"; exit 1; }
python3 - "$dir/show.xml" "$tracks" <<'PY'
import os, re, struct, sys
import xml.etree.ElementTree as ET

document, tracks = sys.argv[1], sys.argv[2]
root = ET.parse(document).getroot()
assert root.tag == "sync" and int(root.get("rows")) == 2688, (root.tag, root.attrib)
exported = {}
for track in root.find("tracks").findall("track"):
    name = track.get("name").replace(":", "_")  # the editors' groups are the names' prefixes
    assert name not in exported, "track %s twice" % name
    for k in track.findall("key"):
        assert re.fullmatch(r"-?[0-9]+(\.[0-9]+)?", k.get("value")), "%s: value %s" % (name, k.get("value"))
    exported[name] = [(int(k.get("row")), struct.pack("<f", float(k.get("value"))), int(k.get("interpolation")))
                      for k in track.findall("key")]
files = sorted(f for f in os.listdir(tracks) if f.startswith("sync_") and f.endswith(".track"))
assert len(files) == len(exported) == 47, (len(files), len(exported))
keys = 0
for f in files:
    data = open(os.path.join(tracks, f), "rb").read()
    count = struct.unpack_from("<i", data)[0]
    compiled = [(struct.unpack_from("<i", data, 4 + 9 * k)[0], data[8 + 9 * k:12 + 9 * k], data[12 + 9 * k])
                for k in range(count)]
    name = f[len("sync_"):-len(".track")]
    assert exported[name] == compiled, "%s: %r != %r" % (name, exported[name][:3], compiled[:3])
    keys += count
bookmarks = [int(b.get("row")) for b in root.find("bookmarks").findall("bookmark")]
cuts = [row for row, _, _ in exported["scene_idx"]]
assert bookmarks == sorted(set(cuts + [777])), bookmarks
print("director export: %d tracks, %d keys round-trip" % (len(files), keys))
PY
