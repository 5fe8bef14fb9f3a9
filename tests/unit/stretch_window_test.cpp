// One stretch window on the CPU: without the phase term it returns its input times 1.6
// times the tent; with it, it matches the direct sums of the window's definition.
#include "music/stretch_layout.h"
#include "music/stretch_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace {

// Short alias for the window length, used throughout this file.
constexpr int kN = kWindowFrames;

// Makes deterministic noise from a 32-bit linear congruential step. seed >> 9 fits in 23 bits, so
// the int is never negative. The mod and offset give values in [-1, 1] in steps of 1e-4.
std::vector<float> noise(int values, unsigned seed) {
    std::vector<float> v(size_t(values), 0.0f);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = float(int(seed >> 9) % 20001 - 10000) / 10000.0f;
    }
    return v;
}

// The same tent as the stretch applies: 0 at m = 0 and m = kN - 1, and at most 1 near the middle.
float tent(int m) { return 1.0f - 2.0f * std::fabs(0.5f - float(m) / float(kN - 1)); }

// Owns one WindowTransform for the length of a test.
struct Transform {
    WindowTransform* t = newWindowTransform();
    ~Transform() { freeWindowTransform(t); }
};

// The window's two passes summed term by term in double precision.
std::vector<double> directWindow(const std::vector<float>& song, int64_t start, int channel, int row, int reverse) {
    // Holds e^(2πij/kN). Reducing k·n mod kN lets each kernel term come from this table.
    std::vector<std::complex<double>> turn(kN);
    for (int j = 0; j < kN; ++j) turn[size_t(j)] = std::polar(1.0, 2.0 * M_PI * j / kN);
    std::vector<double> x(kN);
    // Takes one channel from the interleaved song, starting at value start and stepping by 2.
    // Values past the end are zero.
    for (int n = 0; n < kN; ++n) {
        const int64_t at = start + 2 * n + channel;
        x[size_t(n)] = at < int64_t(song.size()) ? song[size_t(at)] : 0.0;
    }
    // Both passes are scaled by 1/sqrt(kN), so together they scale by 1/kN.
    const double scale = 1.0 / std::sqrt(double(kN));
    std::vector<std::complex<double>> spectrum(kN);
    for (int k = 0; k < kN; ++k) {
        std::complex<double> sum = 0.0;
        for (int n = 0; n < kN; ++n) sum += x[size_t(n)] * turn[size_t(int64_t(k) * n % kN)];
        // x is real, so conjugating the first sum flips the sign of its exponent. The second pass,
        // which uses the same +exponent table, then inverts it. Without the phase factor, y is x
        // times the tent times 1.6.
        spectrum[size_t(k)] = std::conj(sum * scale) * std::polar(1.0, double(randomPhase(phaseArgument(k, reverse, channel, row))));
    }
    std::vector<double> y(kN);
    for (int m = 0; m < kN; ++m) {
        std::complex<double> sum = 0.0;
        for (int n = 0; n < kN; ++n) sum += spectrum[size_t(n)] * turn[size_t(int64_t(m) * n % kN)];
        y[size_t(m)] = sum.real() * scale * tent(m) * 1.6;
    }
    return y;
}

}  // namespace

TEST(StretchWindow, WithoutThePhaseTermTheInputComesBackTimesBoostAndTent) {
    // An odd start exchanges the channels; the song ends inside the window (zeros after).
    const std::vector<float> song = noise(20000, 7);
    const StretchSource source{song.data(), int64_t(song.size())};
    Transform transform;
    std::vector<float> out(2 * kN);
    const int row = 3;
    // Start 9001 is odd, and its window reads up to value 9001 + 2·5999 + 1 = 21000, past the
    // 20000 values of the song.
    for (int64_t start : {int64_t(0), int64_t(375), int64_t(9001)}) {
        transformWindows(transform.t, source, &start, &row, 1, 6001, nullptr, out.data());
        for (int m = 0; m < kN; ++m) {
            for (int channel = 0; channel < 2; ++channel) {
                const int64_t at = start + 2 * m + channel;
                const float x = at < int64_t(song.size()) ? song[size_t(at)] : 0.0f;
                ASSERT_NEAR(out[size_t(2 * m + channel)], 1.6f * tent(m) * x, 2e-6f) << start << " " << m;
            }
        }
    }
}

TEST(StretchWindow, PhaseTermMatchesTheDirectSums) {
    const std::vector<float> song = noise(30000, 11);
    const StretchSource source{song.data(), int64_t(song.size())};
    const int reverse = 6001, row = 5;
    const int64_t start = 1875;  // odd: channel 0 reads right-channel values
    int64_t first, last;
    // The table covers exactly the phase arguments this one reverse value can produce.
    phaseArgumentRange(reverse, reverse, &first, &last);
    PhaseTable phases = buildPhaseTable(first, last, 2);
    ASSERT_NE(phases.cosSin, nullptr);
    Transform transform;
    std::vector<float> out(2 * kN);
    transformWindows(transform.t, source, &start, &row, 1, reverse, &phases, out.data());
    // The table can be freed here because the output was already written by the call above.
    freePhaseTable(&phases);
    for (int channel = 0; channel < 2; ++channel) {
        const std::vector<double> expected = directWindow(song, start, channel, row, reverse);
        double error = 0.0, power = 0.0;
        for (int m = 0; m < kN; ++m) {
            const double d = out[size_t(2 * m + channel)] - expected[size_t(m)];
            error += d * d;
            power += expected[size_t(m)] * expected[size_t(m)];
        }
        // Requiring real signal power keeps a near-silent output from passing the relative error
        // check trivially.
        EXPECT_GT(power / kN, 0.01);
        // Relative RMS error: the root of the summed squared difference over the summed reference
        // power.
        EXPECT_LT(std::sqrt(error / power), 1e-5) << channel;
    }
}

// Batching must not mix lanes. Each lane of a kWindowLanes group has to equal, byte for byte, the
// same window run alone.
TEST(StretchWindow, EachWindowOfAGroupComesOutAsIfAlone) {
    // Odd and even starts, rows out of order, and one window that runs past the song.
    const std::vector<float> song = noise(60000, 13);
    const StretchSource source{song.data(), int64_t(song.size())};
    const int reverse = 12001;
    // Several starts are odd, and 55000 + 11999 = 66999 runs past the 60000-value song.
    const int64_t starts[kWindowLanes] = {0, 375, 1875, 4001, 9000, 20000, 33333, 55000};
    const int rows[kWindowLanes] = {0, 1, 5, 15, 2, 9, 7, 3};
    int64_t first, last;
    phaseArgumentRange(reverse, reverse, &first, &last);
    PhaseTable phases = buildPhaseTable(first, last, 1);
    ASSERT_NE(phases.cosSin, nullptr);
    Transform transform;
    std::vector<float> group(size_t(kWindowLanes) * 2 * kN), alone(2 * kN);
    transformWindows(transform.t, source, starts, rows, kWindowLanes, reverse, &phases, group.data());
    for (int i = 0; i < kWindowLanes; ++i) {
        transformWindows(transform.t, source, &starts[i], &rows[i], 1, reverse, &phases, alone.data());
        EXPECT_EQ(std::memcmp(alone.data(), group.data() + size_t(i) * 2 * kN, sizeof(float) * 2 * kN), 0) << i;
    }
    freePhaseTable(&phases);
}

TEST(StretchWindow, PhaseTermInSinglePrecision) {
    // n + reverse + 101 channel + 999 row, summed in float: exact for these integers.
    EXPECT_EQ(phaseArgument(5999, 1860001, 1, 15), 5999.0f + 1860001.0f + 101.0f + 999.0f * 15.0f);
    for (float argument : {6001.0f, 123457.0f, 1881087.0f}) {
        // randomPhase is 6.3 times the fractional part of 2234 sin(argument), computed in float,
        // so it lies in [0, 6.3).
        const float phi = randomPhase(argument);
        EXPECT_GE(phi, 0.0f);
        EXPECT_LT(phi, 6.3f);
        const float t = 2234.0f * std::sin(argument);
        EXPECT_EQ(phi, 6.3f * (t - std::floor(t)));
    }
}

TEST(StretchWindow, PhaseTableHoldsTheCosineAndSineOfEachPhase) {
    // Builds a table spanning arguments 6001 to 1881087 inclusive, which is why count is last -
    // first + 1.
    PhaseTable phases = buildPhaseTable(6001, 1881087, 2);
    ASSERT_NE(phases.cosSin, nullptr);
    ASSERT_EQ(phases.count, 1881087 - 6001 + 1);
    float worst = 0.0f;
    // Checks every seventh entry. cosSin interleaves the cosine and sine of each argument's phase.
    for (int64_t i = 0; i < phases.count; i += 7) {
        const double phi = randomPhase(float(phases.first + i));
        worst = std::fmax(worst, float(std::fabs(phases.cosSin[2 * i] - std::cos(phi))));
        worst = std::fmax(worst, float(std::fabs(phases.cosSin[2 * i + 1] - std::sin(phi))));
    }
    freePhaseTable(&phases);
    EXPECT_LT(worst, 1.2e-7f);  // within about one float step of 1
}
