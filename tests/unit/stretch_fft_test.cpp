// The 6000-point lane transform against the direct sums, with different data in every
// lane so that a lane mix-up or a wrong twiddle shows.
#include "music/stretch_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

TEST(StretchFft, EveryLaneMatchesTheDirectSums) {
    static LaneFftPlan plan;
    buildLaneFftPlan(&plan);
    std::vector<LaneComplex> data(kFftPoints), scratch(kFftPoints);
    std::vector<std::complex<double>> input(size_t(kFftPoints) * kLanes);
    // Every lane gets different values. Real parts come from a linear congruential sequence.
    // Imaginary parts are 0 in even lanes and n mod (lane + 2) / (lane + 2) in odd lanes.
    unsigned seed = 3;
    for (int n = 0; n < kFftPoints; ++n) {
        for (int lane = 0; lane < kLanes; ++lane) {
            seed = seed * 1664525u + 1013904223u;
            const float re = float(int(seed >> 8) % 2001 - 1000) / 1000.0f;
            const float im = lane % 2 ? float(n % (lane + 2)) / float(lane + 2) : 0.0f;  // real and complex lanes
            data[size_t(n)].re[lane] = re;
            data[size_t(n)].im[lane] = im;
            input[size_t(n) * kLanes + size_t(lane)] = {re, im};
        }
    }
    // The bins are read back from data afterwards.
    laneFft(plan, data.data(), scratch.data());

    std::vector<std::complex<double>> turn(kFftPoints);
    for (int j = 0; j < kFftPoints; ++j) turn[size_t(j)] = std::polar(1.0, -2.0 * M_PI * j / kFftPoints);
    double error[kLanes] = {}, power[kLanes] = {};
    for (int k = 0; k < kFftPoints; k += 5) {  // every fifth bin keeps the direct sums cheap
        std::complex<double> sum[kLanes];
        for (int n = 0; n < kFftPoints; ++n) {
            // turn holds e^(-2πi j / N), so the index k × n mod N gives the twiddle of bin k for
            // point n.
            const std::complex<double> w = turn[size_t(int64_t(k) * n % kFftPoints)];
            for (int lane = 0; lane < kLanes; ++lane) sum[lane] += input[size_t(n) * kLanes + size_t(lane)] * w;
        }
        for (int lane = 0; lane < kLanes; ++lane) {
            const std::complex<double> got(data[size_t(k)].re[lane], data[size_t(k)].im[lane]);
            error[lane] += std::norm(got - sum[lane]);
            power[lane] += std::norm(sum[lane]);
        }
    }
    // The error is relative: the square root of the summed squared error over the summed power,
    // per lane, over the checked bins.
    for (int lane = 0; lane < kLanes; ++lane) EXPECT_LT(std::sqrt(error[lane] / power[lane]), 1e-6) << lane;
}
