// three_band_eq.h: the soundtrack's three-band equaliser (one per channel).
//
// Two chains of four one-pole low-passes split the signal: the low band is the output
// of the low chain, the high band is the input of three calls ago minus the output of
// the high chain, and the mid band is what remains. With all gains 1 the result is the
// input delayed by three frames.
//
//   initThreeBandEq(eq, lowHz, highHz, rate)  clears every state, gains 1, coefficients
//       2 sin(pi * hz / rate) for the two split frequencies.
//   processThreeBandEq(eq, x)  one frame through the filters; returns the weighted sum
//       low * lowGain + mid * midGain + high * highGain. Inline: it runs per frame.
#pragma once

// Field order is the record's layout: sixteen doubles.
struct ThreeBandEq {
    double lowCoefficient;
    double lowState[4];
    double highCoefficient;
    double highState[4];
    double history[3];  // newest first: the input of one, two and three calls ago
    double lowGain;
    double midGain;
    double highGain;
};

void initThreeBandEq(ThreeBandEq* eq, double lowHz, double highHz, double rate);

// Added at the head of each chain so that silence never decays into denormal values.
constexpr double kEqDenormalGuard = 1.0 / 4294967295.0;

// Runs x through a chain of four one-pole low-passes; returns the last stage.
inline double lowPassChain(double state[4], double coefficient, double x) {
    state[0] += coefficient * (x - state[0]) + kEqDenormalGuard;
    state[1] += coefficient * (state[0] - state[1]);
    state[2] += coefficient * (state[1] - state[2]);
    state[3] += coefficient * (state[2] - state[3]);
    return state[3];
}

inline double processThreeBandEq(ThreeBandEq* eq, double x) {
    const double low = lowPassChain(eq->lowState, eq->lowCoefficient, x);
    const double delayed = eq->history[2];
    const double high = delayed - lowPassChain(eq->highState, eq->highCoefficient, x);
    const double mid = delayed - (high + low);
    const double result = low * eq->lowGain + mid * eq->midGain + high * eq->highGain;
    eq->history[2] = eq->history[1];
    eq->history[1] = eq->history[0];
    eq->history[0] = x;
    return result;
}
