#!/usr/bin/env python3
"""Where the show's start-up goes, measured from outside: from the process's start to its
first frame on the screen.

Runs the show (SDL_AUDIODRIVER=dummy unless set) RUNS times, timestamps every line it
prints, and reads the screen back with xwd every 50 ms until the picture is lit (DISPLAY
must be set; use a screen of the size wanted, e.g. an Xvfb of 1280 x 720). The phases are
cut at lines the show prints anyway:
  window      to "Vendor ..." (SDL, the window and the GL context, the entry points)
  report      to "hej mamma!" (the text report)
  song        to the first "FBO Texture" line (the song render and its stretch, the sync device)
  show        to the text overlay's line (initShow: every scene, program and target)
  warm-up     to the "render size" line, when the show prints one (the warm-up, the
              first size's timed frame)
  first frame to the first lit screenshot (the rest: the warm-up when no line cuts it,
              playback start, the first frame)
--cold runs with MESA_SHADER_CACHE_DISABLE=true (every shader compiled again). Extra
VAR=VALUE arguments go into the show's environment. The show is ended with Escape.

usage: show_start_up.py SHOW [VAR=VALUE ...] [--runs N] [--cold]
"""
import argparse, os, statistics, struct, subprocess, threading, time

PHASES = [("window", "Vendor"), ("report", "hej mamma!"), ("song", "FBO Texture"), ("show", "Text overlay"),
          ("warm-up", "render size")]


def screen_lit():
    data = subprocess.run(["xwd", "-root", "-silent"], capture_output=True).stdout
    if len(data) < 100:
        return False
    header = struct.unpack(">25I", data[:100])
    header_size, ncolors = header[0], header[19]
    pixels = data[header_size + 12 * ncolors:]
    step = max(1, len(pixels) // 20000)
    return sum(1 for b in pixels[::step] if b > 40) > 20


def one_run(show, env):
    lines = []
    started = time.monotonic()
    process = subprocess.Popen([show], env=env, stderr=subprocess.PIPE, text=True, errors="replace")

    def read():
        for line in process.stderr:
            lines.append((time.monotonic() - started, line.rstrip("\r\n")))

    reader = threading.Thread(target=read)
    reader.start()
    first_frame = None
    while process.poll() is None and time.monotonic() - started < 600:
        if any(text.startswith("hej mamma!") for _, text in lines) and screen_lit():
            first_frame = time.monotonic() - started
            break
        time.sleep(0.05)
    subprocess.run(["xdotool", "search", "--pid", str(process.pid), "key", "Escape"], capture_output=True)
    try:
        process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    reader.join()
    marks, at = {}, 0.0
    for name, prefix in PHASES:
        hit = next((t for t, text in lines if text.startswith(prefix) and t >= at), None)
        if hit is not None:
            marks[name] = hit - at
            at = hit
    if first_frame is not None:
        marks["first frame"] = first_frame - at
        marks["total"] = first_frame
    return marks


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("show")
    parser.add_argument("env", nargs="*")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cold", action="store_true")
    args = parser.parse_args()
    env = dict(os.environ)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    if args.cold:
        env["MESA_SHADER_CACHE_DISABLE"] = "true"
    env.update(dict(e.split("=", 1) for e in args.env))
    runs = [one_run(args.show, env) for _ in range(args.runs)]
    names = [name for name, _ in PHASES] + ["first frame", "total"]
    print("%-12s %s   median" % ("phase", "  ".join("run %d" % (i + 1) for i in range(len(runs)))))
    for name in names:
        values = [r.get(name) for r in runs]
        if all(v is None for v in values):
            continue
        got = [v for v in values if v is not None]
        print("%-12s %s   %6.2f s" % (name, "  ".join("%5.2f" % v if v is not None else "   - " for v in values),
                                    statistics.median(got)))
    print("load average %.1f %.1f %.1f, %s" % (*os.getloadavg(), "cold (no shader cache)" if args.cold else "warm"))


if __name__ == "__main__":
    main()
