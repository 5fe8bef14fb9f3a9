#!/usr/bin/env python3
"""Frames the show draws a second, over the whole show, counted from outside.

Runs the show (SDL_AUDIODRIVER=dummy unless set) and counts its frames with Mesa's
Gallium HUD (GALLIUM_HUD=fps, one value a second written to a file, nothing drawn), so
the show itself is not changed; needs a Gallium driver such as llvmpipe. Prints the
median of the frames a second over the show and the lowest second, and the render sizes
the show chose (its "render size" lines) with the show time each was chosen at and the
scene section it fell in. Extra VAR=VALUE arguments go into the show's environment (for
example VESMARIKA_WINDOW=windowed VESMARIKA_SIZE=1280x720, or VESMARIKA_RENDER=1280x720
for the fixed size). DISPLAY must be set. The whole show takes 336 s plus its start-up.
The HUD writes one value a frame (GALLIUM_HUD_PERIOD=0: each frame's own rate, the inverse
of its time, from one buffer swap to the next). The start-up swaps twice as its window
opens, so the first value is the time between those two and the second the start-up itself
up to the first frame; both are left out. The frames are put on the show's clock from the
first frame's (drawn right after the first "render size" line, as the music starts), and
counted per whole second of
show time: the median and the lowest of those counts. The slowest seconds and the longest
frames are listed with their show time, the scene shown and the render size then.

usage: show_fps.py SHOW [VAR=VALUE ...] [--seconds S]
"""
import argparse, os, re, statistics, subprocess, sys, tempfile, threading, time

HERE = os.path.dirname(os.path.abspath(__file__))
SCENE_TRACK = os.path.join(HERE, "..", "..", "resources", "tracks", "scene_idx.txt")
SCENES = {0: "ship", 1: "reminder", 2: "mothership", 3: "volcanic", 4: "bomber", 5: "leviathan", 6: "coast", 7: "monument"}


def scene_sections():
    """(start second, scene name) from the scene_idx track text, 8 rows a second."""
    sections = []
    for line in open(SCENE_TRACK):
        fields = line.split("#")[0].split()
        if len(fields) >= 2:
            sections.append((int(fields[0]) / 8.0, SCENES.get(int(float(fields[1])), fields[1])))
    return sections


def scene_at(sections, t):
    name = sections[0][1]
    for start, scene in sections:
        if start <= t:
            name = scene
    return name


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("show")
    parser.add_argument("env", nargs="*", help="VAR=VALUE for the show's environment")
    parser.add_argument("--seconds", type=float, default=400, help="stop the show after this long")
    args = parser.parse_args()
    dump = tempfile.mkdtemp(prefix="show-fps-")
    env = dict(os.environ)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.update({"GALLIUM_HUD": "fps", "GALLIUM_HUD_PERIOD": "0", "GALLIUM_HUD_DUMP_DIR": dump,
                "GALLIUM_HUD_VISIBLE": "false"})
    env.update(dict(e.split("=", 1) for e in args.env))
    lines = []  # (seconds since the start, text)
    started = time.monotonic()
    show = subprocess.Popen([args.show], env=env, stderr=subprocess.PIPE, text=True, errors="replace")

    def read():
        for line in show.stderr:
            lines.append((time.monotonic() - started, line.rstrip("\r\n")))

    reader = threading.Thread(target=read)
    reader.start()
    try:
        show.wait(timeout=args.seconds)
    except subprocess.TimeoutExpired:
        show.terminate()
        show.wait()
    reader.join()

    fps_file = os.path.join(dump, "fps")
    if not os.path.exists(fps_file):
        sys.exit("no frame counts in %s: is the driver a Gallium one (llvmpipe)?" % dump)
    START_UP_VALUES = 2  # the window's two start-up swaps: the time between them, then the start-up
    frame_times = []  # each frame's time after the first frame: the inverse of its rate
    for line in list(open(fps_file))[START_UP_VALUES:]:
        fields = line.split()
        if fields and float(fields[-1]) > 0:
            frame_times.append(1.0 / float(fields[-1]))
    if not frame_times:
        sys.exit("no frames counted")
    # The frames on the show's clock: the end of each frame, counted from the first frame.
    ends, at = [], 0.0
    for seconds in frame_times:
        at += seconds
        ends.append(at)
    whole = int(ends[-1])  # the last second is cut short by the end of the show
    per_second = [0] * max(whole, 1)
    for end in ends:
        if int(end) < whole:
            per_second[int(end)] += 1
    load = os.getloadavg()
    print("frames a second over %d s: median %.1f, lowest second %d, highest %d (load average %.1f %.1f %.1f)"
          % (len(per_second), statistics.median(per_second), min(per_second), max(per_second), *load))
    sections = scene_sections()
    sizes = [(t, text) for t, text in lines if text.startswith("render size")]
    first = sizes[0][0] if sizes else 0.0  # the first size is chosen right before the music starts
    size_changes = [(t - first, text[len("render size "):]) for t, text in sizes]

    def size_at(show_time):
        size = "-"
        for t, text in size_changes:
            if t <= show_time:
                size = text.split(" (")[0]
        return size

    print("slowest seconds (show time, frames, scene, render size):")
    for second in sorted(range(len(per_second)), key=lambda k: per_second[k])[:10]:
        print("  %4d s  %3d  %-10s  %s" % (second, per_second[second], scene_at(sections, second), size_at(second)))
    print("longest frames (show time at its start, milliseconds, scene, render size):")
    longest = sorted(range(len(frame_times)), key=lambda i: -frame_times[i])[:10]
    for i in sorted(longest):
        start = ends[i] - frame_times[i]
        print("  %6.2f s  %5.0f ms  %-10s  %s" % (start, frame_times[i] * 1000, scene_at(sections, start), size_at(start)))
    if size_changes:
        print("render sizes (show time, scene, line):")
        for t, text in size_changes:
            print("  %6.1f s  %-10s  %s" % (t, scene_at(sections, t), text))
    else:
        print("no render size lines: the show printed none")

if __name__ == "__main__":
    main()
