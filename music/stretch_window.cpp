#include "music/stretch_window.h"

#include "frame/runtime.h"
#include "music/stretch_layout.h"
#include "platform/platform.h"

#include <kiss_fftr.h>

#include <cassert>
#include <cmath>
#include <thread>
#include <vector>

struct WindowTransform {
    kiss_fftr_cfg forward;
    kiss_fftr_cfg inverse;
    float samples[kWindowFrames];
    kiss_fft_cpx spectrum[kWindowFrames / 2 + 1];
    float inverseWindow[kWindowFrames];  // 1/sqrt(6000) * tent * 1.6
};

namespace {

constexpr int kBins = kWindowFrames / 2 + 1;
constexpr int kLastRow = kWindowsPerBatch - 1;

float transformScale() { return 1.0f / std::sqrt(float(kWindowFrames)); }

void fillPhases(const PhaseTable& table, int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) {
        const float phi = randomPhase(float(table.first + i));
        table.cosSin[2 * i] = std::cos(phi);
        table.cosSin[2 * i + 1] = std::sin(phi);
    }
}

const float* phasor(const PhaseTable& table, float argument) {
    const int64_t index = int64_t(argument) - table.first;
    assert(index >= 0 && index < table.count);
    return table.cosSin + 2 * index;
}

// One channel's samples: every other interleaved value from `first`, zeros past the song.
void loadChannel(const StretchSource& source, int64_t first, float* samples) {
    const int64_t available = source.valueCount - first;
    const int inside = available <= 0 ? 0 : available >= 2 * kWindowFrames - 1 ? kWindowFrames : int((available + 1) / 2);
    for (int n = 0; n < inside; ++n) samples[n] = source.values[first + 2 * n];
    for (int n = inside; n < kWindowFrames; ++n) samples[n] = 0.0f;
}

// The unscaled transform with e^(-i...) of one channel: conj(X) * sqrt(6000), which is
// what the inverse pass reads.
void conjugateSpectrum(WindowTransform* t, const StretchSource& source, int64_t first) {
    loadChannel(source, first, t->samples);
    kiss_fftr(t->forward, t->samples, t->spectrum);
}

// Turns the scaled spectrum into the Hermitian part of conj(X[k]) e^(i phi(k)):
// (e^(i phi(k)) + e^(-i phi(6000 - k))) / 2 per bin, so the real inverse transform gives
// the real part of the full complex one.
void turnPhases(kiss_fft_cpx* spectrum, const PhaseTable& phases, int reverse, int channel, int row, float scale) {
    for (int k = 0; k < kBins; ++k) {
        const int mirror = k == 0 ? 0 : kWindowFrames - k;
        const float* p = phasor(phases, phaseArgument(k, reverse, channel, row));
        const float* q = phasor(phases, phaseArgument(mirror, reverse, channel, row));
        const float turnRe = 0.5f * (p[0] + q[0]);
        const float turnIm = 0.5f * (p[1] - q[1]);
        const float re = spectrum[k].r * scale;
        const float im = spectrum[k].i * scale;
        spectrum[k].r = re * turnRe - im * turnIm;
        spectrum[k].i = re * turnIm + im * turnRe;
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
    auto* t = static_cast<WindowTransform*>(memAlloc(sizeof(WindowTransform)));
    if (!t) return nullptr;
    t->forward = kiss_fftr_alloc(kWindowFrames, 0, nullptr, nullptr);
    t->inverse = kiss_fftr_alloc(kWindowFrames, 1, nullptr, nullptr);
    if (!t->forward || !t->inverse) {
        freeWindowTransform(t);
        return nullptr;
    }
    const float scale = transformScale();
    for (int m = 0; m < kWindowFrames; ++m) {
        const float tent = 1.0f - 2.0f * std::fabs(0.5f - float(m) / float(kWindowFrames - 1));
        t->inverseWindow[m] = scale * (tent * kStretchBoost);
    }
    return t;
}

void freeWindowTransform(WindowTransform* transform) {
    if (!transform) return;
    kiss_fftr_free(transform->forward);
    kiss_fftr_free(transform->inverse);
    memFree(transform);
}

void windowSpectrum(WindowTransform* t, const StretchSource& source, int64_t first, float* bins) {
    conjugateSpectrum(t, source, first);
    const float scale = transformScale();
    for (int k = 0; k < kBins; ++k) {
        bins[2 * k] = t->spectrum[k].r * scale;
        bins[2 * k + 1] = -t->spectrum[k].i * scale;
    }
}

void transformWindow(WindowTransform* t, const StretchSource& source, int64_t start, int row, int reverse,
                     const PhaseTable* phases, float* out) {
    const float scale = transformScale();
    for (int channel = 0; channel < 2; ++channel) {
        conjugateSpectrum(t, source, start + channel);
        if (phases) {
            turnPhases(t->spectrum, *phases, reverse, channel, row, scale);
        } else {
            for (kiss_fft_cpx& bin : t->spectrum) {
                bin.r *= scale;
                bin.i *= scale;
            }
        }
        kiss_fftri(t->inverse, t->spectrum, t->samples);
        for (int m = 0; m < kWindowFrames; ++m) out[2 * m + channel] = t->inverseWindow[m] * t->samples[m];
    }
}
