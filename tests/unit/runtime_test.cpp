// Runtime support: the random generator, power/log/exp with their edge values, heap helpers,
// and the truncating float-to-integer conversion the show relies on.
#include "runtime/runtime.h"
#include "view/math.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

// Seed 0 must always give the same opening values, so a show built on the generator replays alike;
// after a second seed, 1000 draws must all lie in 0 to 32767.
TEST(Random, FirstValuesAfterSeedZero) {
    setRandomSeed(0);
    EXPECT_EQ(nextRandom(), 38);
    EXPECT_EQ(nextRandom(), 7719);
    EXPECT_EQ(nextRandom(), 21238);
    setRandomSeed(12345);
    for (int i = 0; i < 1000; ++i) {
        const int v = nextRandom();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
}

// Negative bases with integral exponents keep their sign, as in -2^3 = -8 and -3^-1 = -1/3. A
// negative base with a fractional exponent gives 0, and 0 with a negative exponent gives DBL_MAX,
// so no case may yield an infinity or NaN.
TEST(Power, EdgeValues) {
    struct Case {
        double x, y, expected;
    } cases[] = {
        {-2, 3, -8}, {-2, 2, 4}, {-2, 0.5, 0}, {-2, -0.5, DBL_MAX}, {0, 2, 0}, {-0.0, 2, 0},
        {0, 0, 1},   {0, -1, DBL_MAX}, {2, 10, 1024}, {2, 0.5, std::sqrt(2.0)}, {10, -2, 0.01},
        {1.5, 2.25, std::pow(1.5, 2.25)}, {-3, -1, -1.0 / 3.0},
    };
    for (const Case& c : cases) {
        const double got = power(c.x, c.y);
        // The tolerance is 1e-13 relative plus 1e-300, so a case expecting 0 must come out within
        // 1e-300 of zero.
        EXPECT_NEAR(got, c.expected, std::fabs(c.expected) * 1e-13 + 1e-300) << c.x << "^" << c.y;
        EXPECT_FALSE(std::isinf(got) || std::isnan(got));
    }
}

TEST(LogExp, EdgeValuesAndAccuracy) {
    // Every input with no finite logarithm (zero, negatives, infinity, NaN) gives -DBL_MAX. An
    // overflowing exp gives DBL_MAX, and an underflowing exp or a NaN gives 0.
    EXPECT_EQ(naturalLog(0), -DBL_MAX);
    EXPECT_EQ(naturalLog(-1), -DBL_MAX);
    EXPECT_EQ(naturalLog(INFINITY), -DBL_MAX);
    EXPECT_EQ(naturalLog(NAN), -DBL_MAX);
    EXPECT_EQ(naturalExp(710), DBL_MAX);
    EXPECT_EQ(naturalExp(-710), 0.0);
    EXPECT_EQ(naturalExp(NAN), 0.0);
    EXPECT_EQ(naturalLog(1.0), 0.0);
    // Accuracy is 1e-14 relative to std::log, plus 1e-16 so that x near 1, where the log is near
    // zero, still has a bound.
    for (double x : {1e-300, 1e-5, 0.3, 0.7071, 1.0001, 2.0, 10.0, 12345.678, 1e300}) {
        EXPECT_NEAR(naturalLog(x), std::log(x), std::fabs(std::log(x)) * 1e-14 + 1e-16) << x;
    }
    for (double x : {-700.0, -20.0, -1.0, -0.5, 0.0, 0.25, 1.0, 3.7, 50.0, 700.0}) {
        // Squaring back after the halvings multiplies the series error: allow 1e-11 relative.
        EXPECT_NEAR(naturalExp(x), std::exp(x), std::exp(x) * 1e-11) << x;
    }
}

TEST(Remainder, KeepsTheDividendSign) {
    // Finite operands match fmod, sign of the dividend included. A zero or infinite divisor, or an
    // infinite dividend, gives 0 instead of a NaN.
    EXPECT_EQ(remainderOf(7.5, 2.0), 1.5);
    EXPECT_EQ(remainderOf(-7.5, 2.0), -1.5);
    EXPECT_EQ(remainderOf(3.0, 1.0), 0.0);
    EXPECT_EQ(remainderOf(1e20, 3.0), std::fmod(1e20, 3.0));
    EXPECT_EQ(remainderOf(5.0, 0.0), 0.0);
    EXPECT_EQ(remainderOf(5.0, INFINITY), 0.0);
    EXPECT_EQ(remainderOf(INFINITY, 2.0), 0.0);
}

TEST(Heap, HelpersBehaveAtTheirEdges) {
    char* block = static_cast<char*>(memRealloc(nullptr, 16));
    ASSERT_NE(block, nullptr);
    // Only the low byte of the fill value is written: 0x1AB fills with 0xAB.
    memFill(block, 0x1AB, 16);
    EXPECT_EQ(static_cast<unsigned char>(block[15]), 0xAB);
    memCopy(block, "hello", 6);
    // Growing the block from 16 to 4096 bytes keeps its first bytes, so the copied string
    // survives.
    block = static_cast<char*>(memRealloc(block, 4096));
    EXPECT_STREQ(block, "hello");
    memFree(block);
    // A null string duplicates to null rather than failing.
    EXPECT_EQ(strDuplicate(nullptr), nullptr);
    char* copy = strDuplicate("text");
    EXPECT_STREQ(copy, "text");
    memFree(copy);
    // The block is count times size bytes, so 8 x 4 gives 32, and all 32 bytes are checked.
    unsigned char* zeroed = static_cast<unsigned char*>(memAllocZeroed(8, 4));
    for (int i = 0; i < 32; ++i) EXPECT_EQ(zeroed[i], 0);
    memFree(zeroed);
    // SIZE_MAX / 2 times 4 overflows size_t, and the call must return null rather than a block of
    // the wrapped size.
    EXPECT_EQ(memAllocZeroed(SIZE_MAX / 2, 4), nullptr);
}

// Track values become scene, camera and text indices by truncation toward zero; what
// cannot be an int (NaN, infinities, 2^31 and beyond) becomes INT_MIN, which no index
// table accepts.
TEST(Conversions, TruncateToIntGoesTowardZeroAndRefusesWhatIsNoInt) {
    const struct {
        float value;
        int expected;
    } cases[] = {
        {6.99f, 6},
        {2.5f, 2},
        {1.5f, 1},
        {0.999f, 0},
        {-0.0f, 0},
        {-0.5f, 0},
        {-1.7f, -1},
        {-2.9999f, -2},
        {2147483520.0f, 2147483520},    // the largest float below 2^31
        {-2147483520.0f, -2147483520},
        {2147483648.0f, INT_MIN},       // 2^31: one past INT_MAX
        {-2147483648.0f, INT_MIN},      // -2^31 is INT_MIN itself
        {3.0e9f, INT_MIN},
        {-3.0e9f, INT_MIN},
        {INFINITY, INT_MIN},
        {-INFINITY, INT_MIN},
        {NAN, INT_MIN},
        {-NAN, INT_MIN},
    };
    // Each case is checked separately, so one failure still shows the other values.
    for (const auto& c : cases) EXPECT_EQ(truncateToInt(c.value), c.expected) << c.value;
}
