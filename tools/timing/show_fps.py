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
The HUD writes its value at a frame once a second has passed, so below one frame a second
it writes one value a frame (the frames' own rate) and a second without a frame is not
counted: the "lowest second" is then the slowest frame's rate.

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
    env.update({"GALLIUM_HUD": "fps", "GALLIUM_HUD_PERIOD": "1", "GALLIUM_HUD_DUMP_DIR": dump,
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
    values = []
    for line in open(fps_file):
        fields = line.split()
        if fields:
            values.append(float(fields[-1]))
    while values and values[0] == 0:  # the seconds before the first frame
        values.pop(0)
    if len(values) > 1:
        values = values[:-1]  # the last second is cut short by the end of the show
    load = os.getloadavg()
    print("frames a second over %d s: median %.1f, lowest second %.1f, highest %.1f (load average %.1f %.1f %.1f)"
          % (len(values), statistics.median(values), min(values), max(values), *load))
    sections = scene_sections()
    sizes = [(t, text) for t, text in lines if text.startswith("render size")]
    if sizes:
        first = sizes[0][0]  # the first size is chosen right before the music starts
        print("render sizes (show time, scene, line):")
        for t, text in sizes:
            show_time = t - first
            print("  %6.1f s  %-10s  %s" % (show_time, scene_at(sections, show_time), text))
    if not sizes:
        print("no render size lines: the show printed none")


if __name__ == "__main__":
    main()
