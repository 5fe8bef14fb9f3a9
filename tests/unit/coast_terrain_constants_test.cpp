// The coast terrain's precomputed constants against the formulas they stand for: the 255
// corner weights of its long-tailed hash, and the spreads and means of the octave tails its
// level of detail leaves out far away. Both are read from the embedded shader source.
#include "resources/embedded.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kOctaves = 8;
constexpr double kFirstAmplitude = 0.5;
constexpr double kGain = 0.55;
constexpr double kHeightAmplitude = 500.0;

std::string coastSource() {
    int size = 0;
    char* text = copyEmbeddedText("terrain_coast.glsl", &size);
    std::string source(text);
    memFree(text);
    return source;
}

// The numbers that open each entry of the float array `name` (an entry may go on with
// " / LOD_TOLERANCE").
std::vector<double> floatArray(const std::string& source, const char* name) {
    const std::string head = std::string("const float ") + name + "[";
    const size_t start = source.find(head);
    if (start == std::string::npos) return {};
    const size_t open = source.find("float[](", start);
    const size_t close = source.find(");", open);
    std::vector<double> values;
    const char* cursor = source.c_str() + open + std::strlen("float[](");
    const char* end = source.c_str() + close;
    while (cursor < end) {
        char* after = nullptr;
        values.push_back(std::strtod(cursor, &after));
        const char* comma = std::strchr(after, ',');
        cursor = comma && comma < end ? comma + 1 : end;
    }
    return values;
}

double cornerWeight(int k) {
    const double x = 1.0 - std::log2(0.5 * k + 1.0) / std::log2(0.5 * 257.0);
    return -std::pow(x, 1.5);
}

double octaveAmplitude(int i) { return kFirstAmplitude * std::pow(kGain, i); }

double octaveLevel(int i) {
    const double fall = 1.0 - i / 8.0;
    return 0.5 + 2.5 * fall * fall;
}

}  // namespace

TEST(CoastTerrainConstants, CornerWeightsFollowTheirFormula) {
    const std::vector<double> weights = floatArray(coastSource(), "EXP_WEIGHT");
    ASSERT_EQ(weights.size(), 255u);
    for (int k = 0; k < 255; ++k) EXPECT_NEAR(weights[size_t(k)], cornerWeight(k), 2e-7) << "k = " << k;
    EXPECT_EQ(weights.front(), -1.0);
    EXPECT_LT(weights.back(), 0.0);
}

// Octave i moves the ground by HEIGHT_AMPLITUDE * amplitude * level around its mean
// amplitude * (-0.9 + level * mean weight); a tail from octave j on sums them from j to 7.
TEST(CoastTerrainConstants, LevelOfDetailTailsSumTheirOctaves) {
    const std::string source = coastSource();
    const std::vector<double> spreads = floatArray(source, "DROP_BEYOND");
    const std::vector<double> means = floatArray(source, "DROPPED_MEAN");
    ASSERT_EQ(spreads.size(), 6u);
    ASSERT_EQ(means.size(), spreads.size() + 1);
    EXPECT_EQ(means[0], 0.0);

    double meanWeight = 0.0;
    for (int k = 0; k < 255; ++k) meanWeight += cornerWeight(k) / 255.0;
    double spread = 0.0, mean = 0.0;
    for (size_t dropped = 1; dropped <= spreads.size(); ++dropped) {
        const int octave = kOctaves - int(dropped);
        spread += kHeightAmplitude * octaveAmplitude(octave) * octaveLevel(octave);
        mean += octaveAmplitude(octave) * (-0.9 + octaveLevel(octave) * meanWeight);
        EXPECT_NEAR(spreads[dropped - 1], spread, 1e-3) << dropped << " octaves dropped";
        EXPECT_NEAR(means[dropped], mean, 1e-6) << dropped << " octaves dropped";
    }
}
