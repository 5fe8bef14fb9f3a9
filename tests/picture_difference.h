// picture_difference.h: how far two 8-bit pictures of one size lie apart, and the tolerance
// the picture tests hold a thumbnail to: a mean difference under 2 of 255 and under 1 % of
// the values off by more than a tenth (24). Rounding in the driver moves a few values a
// little; a change of look moves many.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

struct PictureDifference {
    double mean;      // mean absolute difference of the values, of 255
    double farShare;  // share of the values off by more than kThumbnailFarDifference
};

constexpr double kThumbnailMeanDifference = 2.0;
constexpr int kThumbnailFarDifference = 24;
constexpr double kThumbnailFarShare = 0.01;

inline PictureDifference pictureDifference(const std::vector<uint8_t>& picture, const std::vector<uint8_t>& reference) {
    double sum = 0;
    size_t far = 0;
    for (size_t i = 0; i < picture.size(); ++i) {
        const int d = std::abs(int(picture[i]) - int(reference[i]));
        sum += d;
        if (d > kThumbnailFarDifference) ++far;
    }
    const double count = picture.empty() ? 1.0 : double(picture.size());
    return {sum / count, double(far) / count};
}

inline bool withinThumbnailTolerance(const PictureDifference& d) {
    return d.mean < kThumbnailMeanDifference && d.farShare < kThumbnailFarShare;
}
