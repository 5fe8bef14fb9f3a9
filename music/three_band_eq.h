// three_band_eq.h: the soundtrack's three-band equaliser (one per channel).
//
// Two chains of four one-pole low-passes split the signal: the low band is the output
// of the low chain, the high band is the input of three calls ago minus the output of
// the high chain, and the mid band is what remains. With all gains 1 the result is the
// input delayed by three frames.
//
// The record is written for one channel (ThreeBandEq, sixteen doubles) and, with the
// same arithmetic lane by lane, for both channels of a stereo frame at once (StereoEq,
// the left channel in lane 0 and the right one in lane 1 of every field).
//
//   initThreeBandEq(eq, lowHz, highHz, rate)  clears every state, gains 1, coefficients
//       2 sin(pi * hz / rate) for the two split frequencies.
//   processThreeBandEq(eq, x)  one frame through the filters; returns the weighted sum
//       low * lowGain + mid * midGain + high * highGain. Inline: it runs per frame.
#pragma once
#include <cmath>

// Field order is the record's layout: sixteen values.
template <typename T>
struct ThreeBandEqOf {
    T lowCoefficient;
    T lowState[4];
    T highCoefficient;
    T highState[4];
    T history[3];  // newest first: the input of one, two and three calls ago
    T lowGain;
    T midGain;
    T highGain;
};

using ThreeBandEq = ThreeBandEqOf<double>;
using StereoSample = double __attribute__((vector_size(16)));  // (left, right)
using StereoEq = ThreeBandEqOf<StereoSample>;

constexpr double kEqPi = 3.14159265359;
// Added at the head of each chain so that silence never decays into denormal values.
constexpr double kEqDenormalGuard = 1.0 / 4294967295.0;

template <typename T>
void initThreeBandEq(ThreeBandEqOf<T>* eq, double lowHz, double highHz, double rate) {
    *eq = ThreeBandEqOf<T>{};
    const T zero{};  // adding a double broadcasts it over the lanes
    eq->lowGain = eq->midGain = eq->highGain = zero + 1.0;
    eq->lowCoefficient = zero + 2.0 * std::sin(kEqPi * lowHz / rate);
    eq->highCoefficient = zero + 2.0 * std::sin(kEqPi * highHz / rate);
}

// Runs x through a chain of four one-pole low-passes; returns the last stage.
template <typename T>
T lowPassChain(T state[4], T coefficient, T x) {
    state[0] += coefficient * (x - state[0]) + kEqDenormalGuard;
    state[1] += coefficient * (state[0] - state[1]);
    state[2] += coefficient * (state[1] - state[2]);
    state[3] += coefficient * (state[2] - state[3]);
    return state[3];
}

template <typename T>
T processThreeBandEq(ThreeBandEqOf<T>* eq, T x) {
    const T low = lowPassChain(eq->lowState, eq->lowCoefficient, x);
    const T delayed = eq->history[2];
    const T high = delayed - lowPassChain(eq->highState, eq->highCoefficient, x);
    const T mid = delayed - (high + low);
    const T result = low * eq->lowGain + mid * eq->midGain + high * eq->highGain;
    eq->history[2] = eq->history[1];
    eq->history[1] = eq->history[0];
    eq->history[0] = x;
    return result;
}
