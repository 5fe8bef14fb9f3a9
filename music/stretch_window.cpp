#include "music/stretch_window.h"

#include "music/stretch_layout.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

struct WindowTransform {
    LaneFftPlan plan;
    LaneComplex data[kFftPoints];
    LaneComplex scratch[kFftPoints];
    float inverseWindow[kWindowFrames];  // tent * 1.6 / 6000: both passes' scale in one
    void* block;                         // the allocation, before alignment
};

namespace {

static_assert(kFftPoints == kWindowFrames, "one transform per window");
constexpr int kLastRow = kWindowsPerBatch - 1;
constexpr int kWindowValues = 2 * kWindowFrames;

float transformScale() { return 1.0f / std::sqrt(float(kWindowFrames)); }

// Taylor coefficients (-1)^j / (2j)! and (-1)^j / (2j + 1)!. For |x| <= 3.2 twelve
// terms leave an error below 1e-10, far under float precision.
constexpr int kSeriesTerms = 12;
struct PhaseSeries {
    double cosTerms[kSeriesTerms];
    double sinTerms[kSeriesTerms];
};

constexpr PhaseSeries phaseSeries() {
    PhaseSeries series{};
    double factorial = 1.0;
    for (int n = 0; n < 2 * kSeriesTerms; ++n) {
        if (n > 0) factorial *= n;
        const double term = ((n / 2) % 2 ? -1.0 : 1.0) / factorial;
        (n % 2 ? series.sinTerms : series.cosTerms)[n / 2] = term;
    }
    return series;
}

// The sine itself stays the library's, as the phase depends on its last bits; cos and
// sin of the phase (0 <= phi < 6.3) come from the series around pi, in a fixed-length
// loop that the compiler vectorises: cos(phi) = -cos(phi - pi), sin(phi) = -sin(phi - pi).
void fillPhases(const PhaseTable& table, int64_t begin, int64_t end) {
    constexpr int kChunk = 256;
    constexpr PhaseSeries kSeries = phaseSeries();
    float phases[kChunk] = {}, cosines[kChunk], sines[kChunk];
    for (int64_t at = begin; at < end; at += kChunk) {
        const int count = int(std::min<int64_t>(kChunk, end - at));
        for (int i = 0; i < count; ++i) phases[i] = randomPhase(float(table.first + at + i));
        for (int i = 0; i < kChunk; ++i) {
            const double x = double(phases[i]) - M_PI;
            const double x2 = x * x;
            double c = kSeries.cosTerms[kSeriesTerms - 1], s = kSeries.sinTerms[kSeriesTerms - 1];
            for (int j = kSeriesTerms - 2; j >= 0; --j) {
                c = c * x2 + kSeries.cosTerms[j];
                s = s * x2 + kSeries.sinTerms[j];
            }
            cosines[i] = float(-c);
            sines[i] = float(-(s * x));
        }
        for (int i = 0; i < count; ++i) {
            table.cosSin[2 * (at + i)] = cosines[i];
            table.cosSin[2 * (at + i) + 1] = sines[i];
        }
    }
}

// Lane `lane` of data gets (channel 0 + i channel 1) of the window from value `first`:
// the interleaved values in pairs, zeros past the song.
STRETCH_FFT_INLINE void loadLane(const StretchSource& source, int64_t first, int lane, LaneComplex* data) {
    const int64_t available = std::max<int64_t>(0, source.valueCount - first);
    const int values = int(std::min<int64_t>(kWindowValues, available));
    const float* x = source.values + first;
    int n = 0;
    for (; 2 * n + 1 < values; ++n) {
        data[n].re[lane] = x[2 * n];
        data[n].im[lane] = x[2 * n + 1];
    }
    if (2 * n < values) {  // the song ends between the two channels of a frame
        data[n].re[lane] = x[2 * n];
        data[n].im[lane] = 0.0f;
        ++n;
    }
    for (; n < kFftPoints; ++n) {
        data[n].re[lane] = 0.0f;
        data[n].im[lane] = 0.0f;
    }
}

using LaneInts = int32_t __attribute__((vector_size(32)));

// Where each lane's phasors start: the table position of the phase argument
// n + offset is int(float(n) + offset) - first, the argument rounded as in
// phaseArgument. Lanes without a window borrow the first lane's row.
struct LanePhases {
    const float* cosSin;  // null: no phase term
    int first;
    LaneFloats offsets[2];  // per channel
};

LanePhases lanePhases(const PhaseTable* phases, int reverse, const int* rows, int count) {
    LanePhases lp{phases ? phases->cosSin : nullptr, phases ? int(phases->first) : 0, {}};
    for (int channel = 0; channel < 2; ++channel) {
        for (int lane = 0; lane < kWindowLanes; ++lane) {
            const int row = rows[lane < count ? lane : 0];
            lp.offsets[channel][lane] = phaseArgument(0, reverse, channel, row);
            assert(!phases || (int64_t(lp.offsets[channel][lane]) >= phases->first &&
                               int64_t(phaseArgument(kWindowFrames - 1, reverse, channel, row)) - phases->first <
                                   phases->count));
        }
    }
    return lp;
}

// Half the sum of the phasor of bin k and the conjugate phasor of its mirror bin, per
// lane and channel: multiplied onto a channel's spectrum it gives the Hermitian part of
// the phase-turned spectrum. Without the phase term it is 1.
// (cos, sin) pairs of four lanes, each pair moved as one 64-bit value.
using LanePairs = double __attribute__((vector_size(32)));

STRETCH_FFT_INLINE double pairAt(const float* values, int64_t pair) {
    double both;
    std::memcpy(&both, values + 2 * pair, sizeof both);
    return both;
}

// Pairs (cos, sin) of lanes 0-3 and 4-7, as two vectors of interleaved floats (a vector
// return value would change the calling convention between instruction sets).
STRETCH_FFT_INLINE void gatherPairs(const float* cosSin, const LaneInts& at, LaneFloats* low, LaneFloats* high) {
    *low = LaneFloats(LanePairs{pairAt(cosSin, at[0]), pairAt(cosSin, at[1]), pairAt(cosSin, at[2]),
                                pairAt(cosSin, at[3])});
    *high = LaneFloats(LanePairs{pairAt(cosSin, at[4]), pairAt(cosSin, at[5]), pairAt(cosSin, at[6]),
                                 pairAt(cosSin, at[7])});
}

// Interleaved pairs of lanes 0-3 and 4-7 into the first and second members per lane.
STRETCH_FFT_INLINE LaneComplex splitPairs(const LaneFloats& low, const LaneFloats& high) {
    return LaneComplex{__builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14),
                       __builtin_shufflevector(low, high, 1, 3, 5, 7, 9, 11, 13, 15)};
}

STRETCH_FFT_INLINE LaneComplex binTurn(const LanePhases& lp, int channel, int k, int mirror) {
    if (!lp.cosSin) return LaneComplex{LaneFloats{} + 1.0f, LaneFloats{}};
    const LaneInts at = __builtin_convertvector(float(k) + lp.offsets[channel], LaneInts) - lp.first;
    const LaneInts mirrorAt = __builtin_convertvector(float(mirror) + lp.offsets[channel], LaneInts) - lp.first;
    // (p + conj q) / 2 on the interleaved (cos, sin) pairs, then split.
    const LaneFloats conjugate{0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f, -0.5f};
    LaneFloats pLow, pHigh, qLow, qHigh;
    gatherPairs(lp.cosSin, at, &pLow, &pHigh);
    gatherPairs(lp.cosSin, mirrorAt, &qLow, &qHigh);
    return splitPairs(0.5f * pLow + conjugate * qLow, 0.5f * pHigh + conjugate * qHigh);
}

// From the forward transform Z of (channel 0 + i channel 1) to the conjugate of
// (H0 + i H1), H the Hermitian part of each channel's phase-turned spectrum. With
// C0 = (Z[k] + conj Z[-k]) / 2 and C1 = -i (Z[k] - conj Z[-k]) / 2 the two channels'
// e^(-i...) spectra, H = C * turn at bin k and its conjugate at bin -k.
STRETCH_FFT_INLINE void turnSpectra(LaneComplex* data, const LanePhases& lp) {
    for (int k = 0; k <= kFftPoints / 2; ++k) {
        const int mirror = k == 0 ? 0 : kFftPoints - k;
        const LaneComplex z = data[k], zm = data[mirror];
        const LaneComplex c0{0.5f * (z.re + zm.re), 0.5f * (z.im - zm.im)};
        const LaneComplex c1{0.5f * (z.im + zm.im), 0.5f * (zm.re - z.re)};
        const LaneComplex turns[2] = {binTurn(lp, 0, k, mirror), binTurn(lp, 1, k, mirror)};
        const LaneComplex h0{c0.re * turns[0].re - c0.im * turns[0].im, c0.re * turns[0].im + c0.im * turns[0].re};
        const LaneComplex h1{c1.re * turns[1].re - c1.im * turns[1].im, c1.re * turns[1].im + c1.im * turns[1].re};
        data[k] = LaneComplex{h0.re - h1.im, -(h0.im + h1.re)};
        data[mirror] = LaneComplex{h0.re + h1.im, h0.im - h1.re};
    }
}

// The whole of transformWindows; compiled once for the plain instruction set and once
// for AVX2 with FMA.
STRETCH_FFT_INLINE void transformGroup(WindowTransform* t, const StretchSource& source, const int64_t* starts,
                                       const int* rows, int count, int reverse, const PhaseTable* phases, float* out) {
    for (int lane = 0; lane < kWindowLanes; ++lane)
        loadLane(source, lane < count ? starts[lane] : source.valueCount, lane, t->data);
    laneFft(t->plan, t->data, t->scratch);
    turnSpectra(t->data, lanePhases(phases, reverse, rows, count));
    // The transform with e^(-i...) of the conjugate is the conjugate of the one with
    // e^(+i...): channel 0 is the real part, channel 1 minus the imaginary part.
    laneFft(t->plan, t->data, t->scratch);
    for (int m = 0; m < kWindowFrames; ++m) {
        const LaneFloats left = t->data[m].re * t->inverseWindow[m];
        const LaneFloats right = t->data[m].im * -t->inverseWindow[m];
        // (left, right) of each lane side by side, stored as one 64-bit value.
        const LanePairs frames[2] = {LanePairs(__builtin_shufflevector(left, right, 0, 8, 1, 9, 2, 10, 3, 11)),
                                     LanePairs(__builtin_shufflevector(left, right, 4, 12, 5, 13, 6, 14, 7, 15))};
        for (int lane = 0; lane < count; ++lane) {
            const double frame = frames[lane / 4][lane % 4];
            std::memcpy(out + size_t(lane) * kWindowValues + 2 * size_t(m), &frame, sizeof frame);
        }
    }
}

using GroupTransform = void (*)(WindowTransform*, const StretchSource&, const int64_t*, const int*, int, int,
                                const PhaseTable*, float*);

// transformGroup compiled for one instruction set: everything inlined into it.
#define STRETCH_GROUP_TRANSFORM(name, ...)                                                                      \
    __attribute__((flatten __VA_OPT__(, ) __VA_ARGS__)) void name(                                                 \
        WindowTransform* t, const StretchSource& source, const int64_t* starts, const int* rows, int count,       \
        int reverse, const PhaseTable* phases, float* out) {                                                       \
        transformGroup(t, source, starts, rows, count, reverse, phases, out);                                   \
    }
// AVX-512 lends its 32 vector registers to the same 8-lane code.
STRETCH_GROUP_TRANSFORM(transformGroupAvx512, target("avx512f,avx512vl,avx2,fma"))
STRETCH_GROUP_TRANSFORM(transformGroupAvx2, target("avx2,fma"))
STRETCH_GROUP_TRANSFORM(transformGroupPlain)
#undef STRETCH_GROUP_TRANSFORM

GroupTransform pickGroupTransform() {
    switch (laneIsa()) {
        case LaneIsa::avx512: return transformGroupAvx512;
        case LaneIsa::avx2: return transformGroupAvx2;
        default: return transformGroupPlain;
    }
}

}  // namespace

float phaseArgument(int n, int reverse, int channel, int row) {
    return float(n) + (float(reverse + kPhaseChannelStep * channel) + float(kPhaseRowStep) * float(row));
}

float randomPhase(float argument) {
    const float t = 2234.0f * std::sin(argument);
    return 6.3f * (t - std::floor(t));
}

void phaseArgumentRange(int reverseFirst, int reverseLast, int64_t* first, int64_t* last) {
    *first = int64_t(phaseArgument(0, reverseFirst, 0, 0));
    *last = int64_t(phaseArgument(kWindowFrames - 1, reverseLast, 1, kLastRow));
}

PhaseTable buildPhaseTable(int64_t first, int64_t last, int threads) {
    PhaseTable table{first, last - first + 1, nullptr};
    table.cosSin = static_cast<float*>(memAlloc(sizeof(float) * 2 * size_t(table.count)));
    if (!table.cosSin) {
        table.count = 0;
        return table;
    }
    plat_advise_large_block(table.cosSin, sizeof(float) * 2 * size_t(table.count));
    std::vector<std::thread> helpers;
    const int parts = threads > 1 ? threads : 1;
    for (int part = 1; part < parts; ++part)
        helpers.emplace_back(fillPhases, table, table.count * part / parts, table.count * (part + 1) / parts);
    fillPhases(table, 0, table.count / parts);
    for (std::thread& helper : helpers) helper.join();
    return table;
}

void freePhaseTable(PhaseTable* table) {
    memFree(table->cosSin);
    *table = PhaseTable{};
}

WindowTransform* newWindowTransform() {
    constexpr size_t kAlignment = 64;
    void* block = memAlloc(sizeof(WindowTransform) + kAlignment);
    if (!block) return nullptr;
    auto* t = reinterpret_cast<WindowTransform*>((uintptr_t(block) + kAlignment - 1) & ~uintptr_t(kAlignment - 1));
    t->block = block;
    buildLaneFftPlan(&t->plan);
    const float scale = transformScale();
    for (int m = 0; m < kWindowFrames; ++m) {
        const float tent = 1.0f - 2.0f * std::fabs(0.5f - float(m) / float(kWindowFrames - 1));
        t->inverseWindow[m] = scale * scale * (tent * kStretchBoost);
    }
    return t;
}

void freeWindowTransform(WindowTransform* transform) {
    if (transform) memFree(transform->block);
}

void windowSpectrum(WindowTransform* t, const StretchSource& source, int64_t first, float* bins) {
    for (int n = 0; n < kFftPoints; ++n) t->data[n] = LaneComplex{};
    const int64_t values = std::max<int64_t>(0, source.valueCount - first);
    for (int n = 0; n < kFftPoints && 2 * int64_t(n) < values; ++n) t->data[n].re[0] = source.values[first + 2 * n];
    laneFft(t->plan, t->data, t->scratch);
    // The transform with e^(-i...) of real values is the conjugate of X.
    const float scale = transformScale();
    for (int k = 0; k <= kFftPoints / 2; ++k) {
        bins[2 * k] = t->data[k].re[0] * scale;
        bins[2 * k + 1] = -t->data[k].im[0] * scale;
    }
}

void transformWindows(WindowTransform* t, const StretchSource& source, const int64_t* starts, const int* rows,
                      int count, int reverse, const PhaseTable* phases, float* out) {
    assert(count >= 1 && count <= kWindowLanes);
    static const GroupTransform transformGroupHere = pickGroupTransform();
    transformGroupHere(t, source, starts, rows, count, reverse, phases, out);
}
