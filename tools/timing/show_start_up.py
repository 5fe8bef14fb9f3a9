#!/usr/bin/env python3
"""Where the show's start-up goes, measured from outside: from the process's start to its
first frame on the screen.

Runs the show (SDL_AUDIODRIVER=dummy unless set) RUNS times, timestamps every line it
prints, and sees its first frame through Mesa's Gallium HUD (GALLIUM_HUD=fps written to a
file at every buffer swap, nothing drawn; needs a Gallium driver such as llvmpipe): the
start-up swaps twice as its window opens, the HUD writes its first value at the second of
those and its second at the first frame's swap. The screen cannot tell: the show opens
black and fades in over its first seconds. DISPLAY must be set (use a screen of the size
wanted, e.g. an Xvfb of 1280 x 720). The phases are cut at lines the show prints anyway:
  window      to "Vendor ..." (SDL, the window and the GL context, the entry points)
  report      to "hej mamma!" (the text report)
  song        to the first "FBO Texture" line (the song render and its stretch, the sync device)
  show        to the text overlay's line (initShow: every scene, program and target)
  warm-up     to the "render size" line, when the show prints one (the warm-up, the
              first size's timed frame)
  first frame to the first frame's buffer swap (the rest: the warm-up when no line cuts
              it, playback start, the first frame)
--cold runs with MESA_SHADER_CACHE_DISABLE=true (every shader compiled again). Extra
VAR=VALUE arguments go into the show's environment. The show is ended with SIGTERM (its
quit request) once its first frame is seen.

usage: show_start_up.py SHOW [VAR=VALUE ...] [--runs N] [--cold]
"""
import argparse, os, shutil, statistics, subprocess, tempfile, threading, time

PHASES = [("window", "Vendor"), ("report", "hej mamma!"), ("song", "FBO Texture"), ("show", "Text overlay"),
          ("warm-up", "render size")]


FIRST_FRAME_VALUES = 2  # HUD values written by the first frame's swap: the start-up's one, then its own


def values_written(path):
    try:
        with open(path) as f:
            return sum(1 for line in f if line.strip())
    except OSError:
        return 0


def one_run(show, env):
    lines = []
    dump = tempfile.mkdtemp(prefix="show-start-up-")
    env = dict(env, GALLIUM_HUD="fps", GALLIUM_HUD_PERIOD="0", GALLIUM_HUD_DUMP_DIR=dump,
               GALLIUM_HUD_VISIBLE="false")
    started = time.monotonic()
    process = subprocess.Popen([show], env=env, stderr=subprocess.PIPE, text=True, errors="replace")

    def read():
        for line in process.stderr:
            lines.append((time.monotonic() - started, line.rstrip("\r\n")))

    reader = threading.Thread(target=read)
    reader.start()
    first_frame = None
    while process.poll() is None and time.monotonic() - started < 600:
        if values_written(os.path.join(dump, "fps")) >= FIRST_FRAME_VALUES:
            first_frame = time.monotonic() - started
            break
        time.sleep(0.01)
    process.terminate()
    try:
        process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    reader.join()
    shutil.rmtree(dump, ignore_errors=True)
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
