/*
 * Sets up a one-channel equaliser: every state cleared, all three gains 1, and both split
 * coefficients 2 sin(pi hz / rate).
 */
#include "music/three_band_eq.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265359;

}  // namespace

void initThreeBandEq(ThreeBandEq* eq, double lowHz, double highHz, double rate) {
    *eq = ThreeBandEq{};
    eq->lowGain = eq->midGain = eq->highGain = 1.0;
    eq->lowCoefficient = 2.0 * std::sin(kPi * lowHz / rate);
    eq->highCoefficient = 2.0 * std::sin(kPi * highHz / rate);
}
