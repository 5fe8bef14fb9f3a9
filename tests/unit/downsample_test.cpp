// The supersampled capture's filter: a picture rendered n times larger, filtered down in
// linear light with a tent one output pixel to each side.
#include "programs/downsample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double linear(int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

struct Picture {
    int width, height;
    std::vector<unsigned char> rgb;
    Picture(int w, int h, unsigned char fill = 0) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, fill) {}
    unsigned char* at(int x, int y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
};

Picture filtered(int n, Picture& big) {
    Downsampler d;
    makeDownsampler(&d, n, big.width / n, big.height / n);
    Picture small(big.width / n, big.height / n);
    downsample(d, big.rgb.data(), small.rgb.data());
    return small;
}

// The weight of channel 0 in linear light over the picture, and its centre across.
struct Weight {
    double sum = 0, centre = 0;
};
Weight weightAcross(Picture& p) {
    Weight w;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            w.sum += linear(p.at(x, y)[0]);
            w.centre += (x + 0.5) * linear(p.at(x, y)[0]);
        }
    w.centre /= w.sum;
    w.sum /= p.height;
    return w;
}

TEST(Downsample, AnEvenPictureKeepsEveryValue) {
    for (int n : {1, 2, 3, 4})
        for (int v = 0; v < 256; ++v) {
            Picture big(8 * n, 4 * n, static_cast<unsigned char>(v));
            Picture small = filtered(n, big);
            ASSERT_TRUE(std::all_of(small.rgb.begin(), small.rgb.end(), [v](unsigned char c) { return c == v; }))
                << "n " << n << " value " << v;
        }
}

TEST(Downsample, OneIsThePictureItself) {
    Picture big(7, 5);
    for (size_t i = 0; i < big.rgb.size(); ++i) big.rgb[i] = static_cast<unsigned char>(i * 37);
    EXPECT_EQ(filtered(1, big).rgb, big.rgb);
}

// Half black, half white, in linear light the mean of a pixel on the edge is 0.5, not
// the 8-bit mean 128 (which is 0.22 in linear light); nothing overshoots either side.
TEST(Downsample, AnEdgeIsMeanedInLinearLightWithoutRinging) {
    const int n = 2;
    Picture big(16 * n, 2 * n);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x) std::fill_n(big.at(x, y), 3, x >= 8 * n + 1 ? 255 : 0);
    Picture small = filtered(n, big);
    for (int x = 0; x < small.width; ++x) {
        const int v = small.at(x, 0)[0];
        if (x != 8) {
            EXPECT_EQ(v, x < 8 ? 0 : 255) << x;
        }
    }
    // The sample at 8n + 1 is the first white one: output 8 sees taps .125 .375 .375 .125
    // (samples 8n - 1 to 8n + 2), of which the last two are white.
    EXPECT_NEAR(linear(small.at(8, 0)[0]), 0.5, 0.01);
}

// A line one rendered sample wide, at every position across two output pixels: it keeps
// its weight in linear light wherever it falls, and its centre moves with it, 1/n pixel a
// sample (an n x n box would keep the centre still within a pixel, then jump a whole one).
TEST(Downsample, AThinLineKeepsItsWeightAndMovesSmoothly) {
    for (int n : {2, 3, 4})
        for (int column = 4 * n; column < 6 * n; ++column) {
            Picture big(10 * n, 3 * n, 0);
            for (int y = 0; y < big.height; ++y) std::fill_n(big.at(column, y), 3, 255);
            Picture small = filtered(n, big);
            const Weight w = weightAcross(small);
            EXPECT_NEAR(w.sum, 1.0 / n, 0.02) << "n " << n << " column " << column;
            EXPECT_NEAR(w.centre, (column + 0.5) / n, 0.02) << "n " << n << " column " << column;
        }
}

}  // namespace
