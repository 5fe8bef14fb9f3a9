#!/usr/bin/env python3
"""How fast the director answers, measured from outside as an author sees it.

Runs vesmarika-director on a copy of the resources against a scripted sync editor on a
loopback socket, paused, and reads its window back with xwd (DISPLAY must be set):
  - seeks: SET_ROW to a list of times; the time until the picture shows the new time, and
    the director's own line for a seek whose simulations took longer than 0.1 s;
  - keys: SET_KEY on `bright` (row 0, alternately two values); the time until the picture
    changes, and how many frames were shown first (the frame in flight when the key came
    is one), against the frame period;
  - shader saves: the --save shader written with an edit that changes the picture and
    back (pp_fxaa.glsl: the picture dimmed, one program; common_functions.glsl: the
    full-screen passes' UV halved, every program that includes it); the time until the
    director's "reload:" line and until the picture changes; then the shaders of --touch
    saved with a comment added (the picture stays): the time until their "reload:" line.

usage: director_timing.py DIRECTOR [--size WxH] [--keys N] [--saves N] [--seeks T,T,...]
                          [--save NAME] [--touch NAME,NAME,...]
"""
import argparse, os, shutil, signal, socket, statistics, struct, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(HERE, "..", "..", "resources")

# The shaders --save can take: a text in the file and the text put in its place, which
# changes the picture.
PICTURE_EDITS = {
    "pp_fxaa.glsl": ("out_Color = vec4(result, 1.0);", "out_Color = vec4(result * 0.25, 1.0);"),
    "common_functions.glsl": ("UV = 0.5 * in_QuadCoord.xy + 0.5;", "UV = 0.25 * in_QuadCoord.xy + 0.5;"),
}


def grab_parts(window):
    """The window's picture (top 70 %, above the status line) and its status band (bottom
    tenth), as bytes."""
    data = subprocess.run(["xwd", "-id", window, "-silent"], capture_output=True, check=True).stdout
    header = struct.unpack(">25I", data[:100])
    header_size, height, bytes_per_line, ncolors = header[0], header[5], header[12], header[19]
    pixels = data[header_size + 12 * ncolors:]
    return pixels[: bytes_per_line * int(height * 0.7)], pixels[bytes_per_line * int(height * 0.9):]


def grab(window):
    """The window's picture, and the grab's cost."""
    start = time.monotonic()
    picture, _ = grab_parts(window)
    return picture, time.monotonic() - start


def status_band(window):
    return grab_parts(window)[1]


def wait_for_change(window, before, timeout):
    """Seconds until the picture differs from `before` (None on timeout), the picture, and
    how many frames were shown before it: the status line (the frame time, new with
    nearly every frame) changed while the picture stood."""
    start = time.monotonic()
    band, frames = None, 0
    while time.monotonic() - start < timeout:
        now, now_band = grab_parts(window)
        if now != before:
            return time.monotonic() - start, now, frames
        frames += band is not None and now_band != band
        band = now_band
    return None, before, frames


def settle(window):
    """Waits until two grabs half a second apart agree; returns the picture."""
    last, _ = grab(window)
    while True:
        time.sleep(0.5)
        now, _ = grab(window)
        if now == last:
            return now
        last = now


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("director")
    parser.add_argument("--size", default="320x180")
    parser.add_argument("--keys", type=int, default=6)
    parser.add_argument("--saves", type=int, default=4)
    parser.add_argument("--save", default="pp_fxaa.glsl", choices=sorted(PICTURE_EDITS),
                        help="the shader the saves write")
    parser.add_argument("--seeks", default="30,300,210,209.9,130,134.9,134.8,30")
    parser.add_argument("--touch", default="terrain_coast.glsl,common_functions.glsl",
                        help="shaders saved with a comment added: the time to their reload line")
    args = parser.parse_args()

    work = tempfile.mkdtemp()
    resources = os.path.join(work, "resources")
    for folder in ("tracks", "shaders"):
        shutil.copytree(os.path.join(RESOURCES, folder), os.path.join(resources, folder))
    log_path = os.path.join(work, "director.log")
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    log = open(log_path, "w")

    def log_lines():
        return open(log_path).read().splitlines()

    show = subprocess.Popen([args.director, "--size", args.size, "--editor", "127.0.0.1:%d" % port,
                             "--resources", resources], stdout=log, stderr=log)
    try:
        listener.settimeout(600)
        editor, _ = listener.accept()
        editor.settimeout(60)

        def read(n):
            data = b""
            while len(data) < n:
                data += editor.recv(n - len(data))
            return data

        assert read(19) == b"hello, synctracker!"
        editor.sendall(b"hello, demo!")
        names = []
        for _ in os.listdir(os.path.join(resources, "tracks")):
            head = read(5)
            names.append(read(struct.unpack(">I", head[1:])[0]).decode())
        editor.sendall(b"\x04\x01")
        window = subprocess.run(["xdotool", "search", "--pid", str(show.pid)], capture_output=True,
                                text=True, check=True).stdout.split()[0]

        print("seeks (SET_ROW while paused; seconds until the picture changed; the director's line):")
        picture = settle(window)
        for seconds in [float(t) for t in args.seeks.split(",")]:
            lines_before = len(log_lines())
            editor.sendall(b"\x03" + struct.pack(">I", int(round(seconds * 8))))
            shown, picture, _ = wait_for_change(window, picture, 120)
            picture = settle(window)
            said = [l for l in log_lines()[lines_before:] if l.startswith("seek to")]
            print("  %7.2f s: %s  %s" % (seconds, "%.2f s" % shown if shown is not None else "no change",
                                         said[0] if said else "(under 0.1 s)"))

        # The frame period now: the status line's frame time changes with (nearly) every frame.
        start, changes, band = time.monotonic(), 0, None
        while time.monotonic() - start < 3.0:
            now = status_band(window)
            changes += band is not None and now != band
            band = now
        print("status line changed %d times in 3 s: a frame every %.0f ms or less" % (changes, 3000.0 / max(changes, 1)))

        bright = names.index("bright")
        latencies, frames_before, grabs = [], [], []
        picture = settle(window)
        for i in range(args.keys):
            value = 1.5 if i % 2 == 0 else 0.0
            editor.sendall(b"\x00" + struct.pack(">IIfB", bright, 0, value, 0))
            shown, picture, frames = wait_for_change(window, picture, 30)
            latencies.append(shown)
            frames_before.append(frames)
            grabs.append(grab(window)[1])
            picture = settle(window)
        if grabs:
            print("keys: SET_KEY bright to the picture changing: %s s (grab %.3f s); status line changes "
                  "while the picture stood: %s" % (", ".join("%.3f" % l if l is not None else "none" for l in latencies),
                                     statistics.median(grabs), ", ".join(str(f) for f in frames_before)))

        saved = os.path.join(resources, "shaders", args.save)
        original = open(saved).read()
        edited = original.replace(*PICTURE_EDITS[args.save])
        assert edited != original
        reload_line = "reload: " + args.save
        for i in range(args.saves):
            picture = settle(window)
            lines_before = len(log_lines())
            start = time.monotonic()
            with open(saved, "w") as out:
                out.write(edited if i % 2 == 0 else original)
            line_at = None
            shown = None
            while time.monotonic() - start < 60 and shown is None:
                if line_at is None and any(l.startswith(reload_line) for l in log_lines()[lines_before:]):
                    line_at = time.monotonic() - start
                now, _ = grab(window)
                if now != picture:
                    shown = time.monotonic() - start
            while line_at is None and time.monotonic() - start < 60:
                if any(l.startswith(reload_line) for l in log_lines()[lines_before:]):
                    line_at = time.monotonic() - start
            print("save %d of %s: reload line at %s s, picture changed at %s s" %
                  (i + 1, args.save, "%.2f" % line_at if line_at is not None else "never",
                   "%.2f" % shown if shown is not None else "never"))
        for name in args.touch.split(",") if args.touch else []:
            path = os.path.join(resources, "shaders", name)
            lines_before = len(log_lines())
            start = time.monotonic()
            with open(path, "a") as out:
                out.write("\n// saved again\n")
            said = []
            while not said and time.monotonic() - start < 120:
                said = [l for l in log_lines()[lines_before:] if l.startswith("reload: " + name)]
            print("save of %s: %.2f s to \"%s\"" % (name, time.monotonic() - start, said[0] if said else "no line"))
    finally:
        show.send_signal(signal.SIGTERM)
        try:
            show.wait(60)
        except subprocess.TimeoutExpired:
            show.kill()
        for line in log_lines():
            if line.startswith("director:"):
                print(line)
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
