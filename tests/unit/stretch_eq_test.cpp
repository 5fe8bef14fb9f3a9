// The soundtrack equaliser: a three-frame delay when every gain is 1, and a high shelf
// of +50% above about 5 kHz with the high gain at 1.5.
#include "music/three_band_eq.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Peak output over the second half of 8820 frames of a sine through the equaliser.
double sineGain(double hz, double highGain) {
    ThreeBandEq eq;
    initThreeBandEq(&eq, 880.0, 5000.0, 44100.0);
    eq.highGain = highGain;
    double peak = 0.0;
    for (int i = 0; i < 8820; ++i) {
        const double y = processThreeBandEq(&eq, std::sin(2.0 * M_PI * hz * i / 44100.0));
        if (i >= 4410) peak = std::fmax(peak, std::fabs(y));
    }
    return peak;
}

}  // namespace

TEST(ThreeBandEq, InitialState) {
    ThreeBandEq eq;
    initThreeBandEq(&eq, 880.0, 5000.0, 44100.0);
    // 2 sin(pi f / 44100) for the two split frequencies, worked out once outside the code:
    // 880 Hz gives 2 sin(0.0626894) and 5000 Hz gives 2 sin(0.3561896).
    EXPECT_NEAR(eq.lowCoefficient, 0.125296648357, 1e-12);
    EXPECT_NEAR(eq.highCoefficient, 0.697411167677, 1e-12);
    EXPECT_EQ(eq.lowGain, 1.0);
    EXPECT_EQ(eq.midGain, 1.0);
    EXPECT_EQ(eq.highGain, 1.0);
    EXPECT_EQ(eq.history[0], 0.0);
    EXPECT_EQ(sizeof(ThreeBandEq), 16 * sizeof(double));
}

TEST(ThreeBandEq, UnitGainsDelayByThreeFrames) {
    ThreeBandEq eq;
    initThreeBandEq(&eq, 880.0, 5000.0, 44100.0);
    double input[64];
    for (int i = 0; i < 64; ++i) input[i] = std::sin(i * 0.7) + (i % 5 == 0 ? 0.5 : -0.2);
    for (int i = 0; i < 64; ++i) {
        const double y = processThreeBandEq(&eq, input[i]);
        EXPECT_NEAR(y, i >= 3 ? input[i - 3] : 0.0, 1e-14) << i;
    }
}

TEST(ThreeBandEq, HighShelfWithTheShowsGains) {
    EXPECT_NEAR(sineGain(100.0, 1.5), 1.0, 0.01);     // below both splits: unchanged
    EXPECT_NEAR(sineGain(1000.0, 1.5), 1.0, 0.03);
    EXPECT_GT(sineGain(15000.0, 1.5), 1.45);           // far above 5 kHz: close to 1.5
    EXPECT_LT(sineGain(15000.0, 1.5), 1.52);
    EXPECT_NEAR(sineGain(15000.0, 1.0), 1.0, 0.005);  // the shelf comes from the high gain only
}

TEST(ThreeBandEq, SilenceStaysTinyAndNormal) {
    ThreeBandEq eq;
    initThreeBandEq(&eq, 880.0, 5000.0, 44100.0);
    eq.highGain = 1.5;
    double y = 0.0;
    for (int i = 0; i < 100000; ++i) y = processThreeBandEq(&eq, 0.0);
    EXPECT_LT(std::fabs(y), 1e-8);
    EXPECT_EQ(std::fpclassify(eq.lowState[3]), FP_NORMAL);
    EXPECT_EQ(std::fpclassify(eq.highState[3]), FP_NORMAL);
}
