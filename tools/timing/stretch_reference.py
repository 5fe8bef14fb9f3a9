#!/usr/bin/env python3
"""The soundtrack stretch written plainly in numpy, as a yardstick for the C++ one.

Same method, window and output length as music/stretch.cpp: windows of 6000 frames read
375 interleaved values apart in batches of 16 while the read position is below the read
limit, a real transform per channel, the random phase of every bin (6.3 fract(2234
sin(bin + reverse + 101 channel + 999 row)) in float32, looked up in a table of every
argument the run needs, as the C++ stretch does), the Hermitian part, the inverse
transform times the tent and 1.6, the overlap-add 3000 frames apart, the crossfade
correction and the gain envelope. The three-band equaliser is left out: it is a
recursive filter run frame by frame, which numpy cannot do without a Python loop, so
the yardstick does a little less work than the C++ stretch.

Run alone it times the stretch of the shipped song's length of noise; given the C++
timing program (built with -DVESMARIKA_BENCH=ON) it times both, interleaved, and prints the
medians and their ratio:

    python3 tools/timing/stretch_reference.py --runs 5 \
        --benchmark build/tools/timing/vesmarika-stretch-timing
"""
import argparse
import json
import os
import statistics
import subprocess
import time

import numpy as np

SONG_FRAMES = 1580592
WINDOW = 6000
HALF = WINDOW // 2
BATCH = 16
PADDING = 300000
READ_MARGIN = 24000
STRETCH = 8.0

ENVELOPE = [(0, 3.0), (2646000, 1.0), (6482700, 1.0), (7938000, 2.0), (9922500, 1.0), (10363500, 1.0),
            (11245500, 2.0), (11818800, 1.0), (12568500, 1.0), (14376600, 1.0), (14905800, 0.0)]


def random_phasors(arguments):
    """e^(i phi) for float32 arguments, phi = 6.3 fract(2234 sin(argument)) in float32."""
    t = np.float32(2234.0) * np.sin(arguments)
    phi = np.float32(6.3) * (t - np.floor(t))
    return np.exp(1j * phi.astype(np.float64))


def stretch(song):
    frames = len(song) // 2
    padded_frames = frames + PADDING
    values = np.zeros(2 * padded_frames, dtype=np.float32)
    values[:len(song)] = song
    hop = int(WINDOW / (2.0 * STRETCH))
    windows_out = (np.float32(WINDOW) / np.float32(2 * hop) * np.float32(padded_frames) *
                   (np.float32(1.0) / np.float32(WINDOW)))
    out_frames = int(np.ceil(windows_out)) * WINDOW
    read_limit = padded_frames - READ_MARGIN
    out = np.zeros((out_frames + WINDOW, 2))

    m = np.arange(WINDOW, dtype=np.float32)
    tent = np.float32(1.0) - np.float32(2.0) * np.abs(np.float32(0.5) - m / np.float32(WINDOW - 1))
    shaping = (tent * np.float32(1.6)).astype(np.float64)
    bins = np.arange(WINDOW, dtype=np.float32)
    batches = -(-read_limit // (BATCH * hop))
    first_argument = BATCH * hop + 1
    last_argument = batches * BATCH * hop + 1 + 101 + 999 * (BATCH - 1) + WINDOW - 1
    table = random_phasors(np.arange(first_argument, last_argument + 1, dtype=np.float32))
    mirror = (WINDOW - np.arange(HALF + 1)) % WINDOW
    rows = np.arange(BATCH)
    starts_in_batch = rows * hop

    position, window = 0, 0
    while position < read_limit:
        starts = position + starts_in_batch
        filled = starts < read_limit
        position += BATCH * hop
        reverse = position + 1
        index = starts[:, None] + np.arange(2 * WINDOW)[None, :]
        block = np.where(filled[:, None], values[np.minimum(index, len(values) - 1)], 0.0)
        for channel in range(2):
            spectrum = np.fft.rfft(block[:, channel::2], axis=1)
            offsets = np.float32(reverse + 101 * channel) + np.float32(999.0) * rows.astype(np.float32)
            arguments = bins[None, :] + offsets[:, None]
            phasors = table[arguments.astype(np.int64) - first_argument]
            turn = 0.5 * (phasors[:, :HALF + 1] + np.conj(phasors[:, mirror]))
            samples = np.fft.irfft(spectrum * turn, n=WINDOW, axis=1) * shaping
            for row in range(BATCH):
                at = (window + row) * HALF
                out[at:at + WINDOW, channel] += samples[row]
        window += BATCH

    finished = window * HALF
    compensation_d = 2.0 * np.arange(HALF) * 0.00033344448149383126 - 1.0
    compensation = 0.79 + 0.21 * (3.0302 - 0.0158359 * compensation_d - 2.22611 * compensation_d ** 2)
    points = ENVELOPE + [(out_frames, 0.0)]
    gain = np.interp(np.arange(finished), [p[0] for p in points], [p[1] for p in points])
    out[:finished] *= (np.tile(compensation, window) * gain)[:, None]
    return out[:out_frames].astype(np.float32).reshape(-1), out_frames


def time_reference(song):
    start = time.perf_counter()
    stretch(song)
    return time.perf_counter() - start


def time_benchmark(program):
    threads = os.cpu_count() or 1
    result = subprocess.run([program, f"--benchmark_filter=stretchWholeSong/{threads}/", "--benchmark_min_time=0.01",
                             "--benchmark_format=json"], check=True, capture_output=True, text=True)
    run = json.loads(result.stdout)["benchmarks"][0]
    assert run["time_unit"] == "ms"
    return run["real_time"] / 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--benchmark", help="path of vesmarika-stretch-timing")
    args = parser.parse_args()
    rng = np.random.default_rng(1)
    song = (rng.random(2 * SONG_FRAMES, dtype=np.float32) - np.float32(0.5))
    frames = stretch(np.zeros(0, dtype=np.float32))[1]
    print(f"numpy {np.__version__}; output of silence: {frames} frames")
    reference, ours = [], []
    for run in range(args.runs):
        reference.append(time_reference(song))
        if args.benchmark:
            ours.append(time_benchmark(args.benchmark))
        print(f"run {run + 1}: numpy {reference[-1]:.3f} s" + (f", C++ {ours[-1]:.3f} s" if ours else ""))
    print(f"median: numpy {statistics.median(reference):.3f} s")
    if ours:
        print(f"median: C++ {statistics.median(ours):.3f} s; numpy / C++ = {statistics.median(reference) / statistics.median(ours):.1f}")


if __name__ == "__main__":
    main()
