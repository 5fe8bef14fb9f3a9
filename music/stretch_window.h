// stretch_window.h: the windows of the spectral stretch, on the CPU.
//
// A window is 6000 frames of two channels: channel 0 takes the values start, start + 2,
// ... of the interleaved song and channel 1 the values start + 1, start + 3, ... (with an
// odd start the two channels come out exchanged). Per channel the forward transform is
// X[k] = (1/sqrt 6000) sum x[n] e^(+2 pi i k n / 6000); the inverse pass gives
// y[m] = (1.6 tent(m) / sqrt 6000) Re sum conj(X[n]) e^(i (2 pi m n / 6000 + phi(n))),
// the tent running from 0 at both ends to 1 in the middle. phi(n) is the random phase
// of the bin: 6.3 fract(2234 sin(n + offset)), offset = reverse + 101 channel + 999 row,
// evaluated in single precision the way a GPU does. Without the phase term the window
// comes back as its input times 1.6 times the tent.
//
// Windows are transformed eight at a time, one per SIMD lane (stretch_fft.h), and both
// channels of a window share one complex transform each way: the forward transform of
// (channel 0 + i channel 1) holds both spectra, split by its even and odd symmetry; the
// inverse pass keeps only the real part of each channel, which is the transform of the
// Hermitian part of that channel's phase-turned spectrum, so the two Hermitian parts go
// back through one transform as (channel 0 + i channel 1) again. Every lane runs the same
// arithmetic on its own data: a window comes out the same whatever its neighbours are. On
// processors with AVX2 and FMA the transforms use them (a few last bits differ from the
// plain build, never between runs on one machine).
//
//   StretchSource               the interleaved song; values from `valueCount` on read as 0.
//   phaseArgument(n, reverse, channel, row)  the float argument of the sine, n + offset.
//   randomPhase(argument)       6.3 * fract(2234 * sin(argument)), all in float.
//   PhaseTable                  e^(i phi) for every integer argument in [first, first + count).
//   buildPhaseTable(first, last, threads)  the table for arguments first..last (inclusive),
//                               filled by `threads` threads; count 0 when out of memory.
//   freePhaseTable(table)
//   phaseArgumentRange(reverseFirst, reverseLast, &first, &last)  arguments a run of batches
//                               uses, from the first batch's `reverse` to the last one's.
//   kWindowLanes                windows per group (8).
//   newWindowTransform() / freeWindowTransform(t)  per-thread transform plan and buffers
//                               (null when out of memory).
//   windowSpectrum(t, source, first, bins)  the forward pass alone for the channel whose
//                               first value is `first`: X[0..3000] as (re, im) pairs into
//                               bins[6002]; the other bins are conj(X[6000 - k]).
//   transformWindows(t, source, starts, rows, count, reverse, phases, out)  the 6000 output
//                               frames of each of `count` (1..8) windows of one batch, window
//                               i starting at value starts[i] in texture row rows[i],
//                               interleaved (channel 0, channel 1) into out[12000 i ..];
//                               phases null leaves the phase term out.
#pragma once
#include "music/stretch_fft.h"

#include <cstdint>

constexpr float kStretchBoost = 1.6f;
constexpr int kPhaseChannelStep = 101;
constexpr int kPhaseRowStep = 999;

struct StretchSource {
    const float* values;
    int64_t valueCount;
};

struct PhaseTable {
    int64_t first;
    int64_t count;
    float* cosSin;  // count pairs (cos phi, sin phi)
};

struct WindowTransform;
constexpr int kWindowLanes = kLanes;

float phaseArgument(int n, int reverse, int channel, int row);
float randomPhase(float argument);
void phaseArgumentRange(int reverseFirst, int reverseLast, int64_t* first, int64_t* last);
PhaseTable buildPhaseTable(int64_t first, int64_t last, int threads);
void freePhaseTable(PhaseTable* table);

WindowTransform* newWindowTransform();
void freeWindowTransform(WindowTransform* transform);
void windowSpectrum(WindowTransform* transform, const StretchSource& source, int64_t first, float* bins);
void transformWindows(WindowTransform* transform, const StretchSource& source, const int64_t* starts, const int* rows,
                      int count, int reverse, const PhaseTable* phases, float* out);
