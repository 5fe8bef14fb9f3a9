// stretch_fft.h: the complex Fourier transform of the stretch windows, eight at a time.
//
// Every value is a vector of eight floats, one per window (lane): the transform runs the
// same arithmetic on eight independent sequences without moving data between lanes. It is
// a self-sorting (Stockham) mixed-radix transform of 6000 = 4 * 4 * 3 * 5 * 5 * 5 points:
// each stage splits the current sub-transforms of length n into `radix` interleaved ones
// of length n / radix, reading one buffer and writing the other, and the result comes out
// in natural order. The twiddle factors are computed in double and kept in float.
//
// The functions are inline and carry no target of their own: a caller compiled for a wider
// instruction set (see stretch_window.cpp) gets them in that instruction set.
//
//   LaneFloats, LaneComplex     eight floats; eight complex numbers (real and imaginary
//                               parts in separate vectors).
//   kFftPoints                  6000, the window length.
//   LaneFftPlan                 the twiddle factors of every stage.
//   buildLaneFftPlan(plan)      fills the plan.
//   laneFft(plan, data, scratch)  data[k] = sum over n of data[n] e^(-2 pi i k n / 6000),
//                               lane by lane; scratch is 6000 values of work space. Both
//                               buffers need 32-byte alignment.
//   LaneIsa, laneIsa()          the widest instruction set this processor offers the lane
//                               code: AVX-512 (for its 32 registers), AVX2 with FMA, or plain.
#pragma once
#include <cmath>

using LaneFloats = float __attribute__((vector_size(32)));
constexpr int kLanes = int(sizeof(LaneFloats) / sizeof(float));

struct LaneComplex {
    LaneFloats re;
    LaneFloats im;
};

struct ScalarComplex {
    float re;
    float im;
};

constexpr int kFftPoints = 6000;
constexpr int kFftRadices[] = {4, 4, 3, 5, 5, 5};
constexpr int kFftStages = int(sizeof(kFftRadices) / sizeof(kFftRadices[0]));

// A stage of radix p on sub-transforms of length n keeps n / p * (p - 1) twiddles, one
// stage after the other: 5999 in all.
struct LaneFftPlan {
    ScalarComplex twiddles[kFftPoints];
};

enum class LaneIsa { plain, avx2, avx512 };

inline LaneIsa laneIsa() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) return LaneIsa::avx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return LaneIsa::avx2;
    return LaneIsa::plain;
}

#define STRETCH_FFT_INLINE inline __attribute__((always_inline))

STRETCH_FFT_INLINE LaneComplex operator+(const LaneComplex& a, const LaneComplex& b) {
    return {a.re + b.re, a.im + b.im};
}
STRETCH_FFT_INLINE LaneComplex operator-(const LaneComplex& a, const LaneComplex& b) {
    return {a.re - b.re, a.im - b.im};
}
STRETCH_FFT_INLINE LaneComplex scaled(const LaneComplex& a, float s) { return {a.re * s, a.im * s}; }
// a * (-i s): a quarter turn clockwise and a scale.
STRETCH_FFT_INLINE LaneComplex turnedBack(const LaneComplex& a, float s) { return {a.im * s, -(a.re * s)}; }
STRETCH_FFT_INLINE LaneComplex rotated(const LaneComplex& a, ScalarComplex w) {
    return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re};
}

// The short transforms y[j] = sum over r of a[r] e^(-2 pi i j r / p).
template <int P>
STRETCH_FFT_INLINE void shortTransform(const LaneComplex* a, LaneComplex* y);

template <>
STRETCH_FFT_INLINE void shortTransform<3>(const LaneComplex* a, LaneComplex* y) {
    const float s = 0.86602540378443864676f;  // sin(2 pi / 3)
    const LaneComplex sum = a[1] + a[2];
    const LaneComplex middle = a[0] - scaled(sum, 0.5f);
    const LaneComplex side = turnedBack(a[1] - a[2], s);
    y[0] = a[0] + sum;
    y[1] = middle + side;
    y[2] = middle - side;
}

template <>
STRETCH_FFT_INLINE void shortTransform<4>(const LaneComplex* a, LaneComplex* y) {
    const LaneComplex even = a[0] + a[2], evenDiff = a[0] - a[2];
    const LaneComplex odd = a[1] + a[3], oddDiff = turnedBack(a[1] - a[3], 1.0f);
    y[0] = even + odd;
    y[1] = evenDiff + oddDiff;
    y[2] = even - odd;
    y[3] = evenDiff - oddDiff;
}

template <>
STRETCH_FFT_INLINE void shortTransform<5>(const LaneComplex* a, LaneComplex* y) {
    const float c1 = 0.30901699437494742410f;   // cos(2 pi / 5)
    const float c2 = -0.80901699437494742410f;  // cos(4 pi / 5)
    const float s1 = 0.95105651629515357212f;   // sin(2 pi / 5)
    const float s2 = 0.58778525229247312917f;   // sin(4 pi / 5)
    const LaneComplex b1 = a[1] + a[4], b2 = a[2] + a[3];
    const LaneComplex d1 = a[1] - a[4], d2 = a[2] - a[3];
    const LaneComplex near = a[0] + scaled(b1, c1) + scaled(b2, c2);
    const LaneComplex far = a[0] + scaled(b1, c2) + scaled(b2, c1);
    const LaneComplex nearSide = turnedBack(scaled(d1, s1) + scaled(d2, s2), 1.0f);
    const LaneComplex farSide = turnedBack(scaled(d1, s2) - scaled(d2, s1), 1.0f);
    y[0] = a[0] + b1 + b2;
    y[1] = near + nearSide;
    y[4] = near - nearSide;
    y[2] = far + farSide;
    y[3] = far - farSide;
}

// One stage: sub-transforms of length n = P * m, interleaved with stride s. Input value
// t + s (q + r m) feeds output t + s (P q + j), turned by e^(-2 pi i q j / n).
template <int P>
STRETCH_FFT_INLINE void laneFftStage(const LaneComplex* in, LaneComplex* out, int s, int m,
                                     const ScalarComplex* twiddles) {
    for (int q = 0; q < m; ++q) {
        const ScalarComplex* w = twiddles + q * (P - 1);
        for (int t = 0; t < s; ++t) {
            LaneComplex a[P], y[P];
            for (int r = 0; r < P; ++r) a[r] = in[t + s * (q + r * m)];
            shortTransform<P>(a, y);
            LaneComplex* o = out + t + s * P * q;
            o[0] = y[0];
            for (int j = 1; j < P; ++j) o[s * j] = q == 0 ? y[j] : rotated(y[j], w[j - 1]);  // w is 1 at q = 0
        }
    }
}

inline void buildLaneFftPlan(LaneFftPlan* plan) {
    ScalarComplex* w = plan->twiddles;
    int n = kFftPoints;
    for (int stage = 0; stage < kFftStages; ++stage) {
        const int p = kFftRadices[stage], m = n / p;
        for (int q = 0; q < m; ++q) {
            for (int j = 1; j < p; ++j) {
                const double angle = -2.0 * M_PI * double(q * j) / double(n);
                *w++ = {float(std::cos(angle)), float(std::sin(angle))};
            }
        }
        n = m;
    }
}

STRETCH_FFT_INLINE void laneFft(const LaneFftPlan& plan, LaneComplex* data, LaneComplex* scratch) {
    static_assert(kFftStages % 2 == 0, "an even number of stages leaves the result in data");
    LaneComplex* in = data;
    LaneComplex* out = scratch;
    const ScalarComplex* w = plan.twiddles;
    int n = kFftPoints, s = 1;
    for (int stage = 0; stage < kFftStages; ++stage) {
        const int p = kFftRadices[stage], m = n / p;
        switch (p) {
            case 3: laneFftStage<3>(in, out, s, m, w); break;
            case 4: laneFftStage<4>(in, out, s, m, w); break;
            default: laneFftStage<5>(in, out, s, m, w); break;
        }
        w += m * (p - 1);
        n = m;
        s *= p;
        LaneComplex* swap = in;
        in = out;
        out = swap;
    }
}
