#!/usr/bin/env bash
# vesmarika-director --export-editor: the document parses as XML, holds every track of the
# show once, and every key of every track with the same row, type and float bits as the
# compiled track file the show embeds.
set -u
director=$1
tracks=$2   # the folder of the compiled sync_NAME.track files
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$director" --export-editor "$dir/show.xml" || { echo "FAIL: the export exited $?"; exit 1; }
python3 - "$dir/show.xml" "$tracks" <<'PY'
import os, struct, sys
import xml.etree.ElementTree as ET

document, tracks = sys.argv[1], sys.argv[2]
root = ET.parse(document).getroot()
assert root.tag == "sync" and int(root.get("rows")) == 2688, (root.tag, root.attrib)
exported = {}
for track in root.find("tracks").findall("track"):
    name = track.get("name")
    assert name not in exported, "track %s twice" % name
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
print("director export: %d tracks, %d keys round-trip" % (len(files), keys))
PY
