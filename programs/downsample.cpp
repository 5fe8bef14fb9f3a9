#include "programs/downsample.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

double srgbToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

struct SrgbTables {
    std::array<float, 256> linear;      // each 8-bit value in linear light
    std::array<float, 255> boundaries;  // linear value half way (in sRGB) from k to k + 1
    SrgbTables() {
        for (int k = 0; k < 256; ++k) linear[size_t(k)] = float(srgbToLinear(k / 255.0));
        for (int k = 0; k < 255; ++k) boundaries[size_t(k)] = float(srgbToLinear((k + 0.5) / 255.0));
    }
};

const SrgbTables& srgbTables() {
    static const SrgbTables tables;
    return tables;
}

// The 8-bit value whose sRGB encoding is nearest to the linear value.
unsigned char encode(const SrgbTables& t, float linear) {
    return static_cast<unsigned char>(std::upper_bound(t.boundaries.begin(), t.boundaries.end(), linear) -
                                      t.boundaries.begin());
}

}  // namespace

void makeDownsampler(Downsampler* d, int n, int width, int height) {
    d->n = n;
    d->width = width;
    d->height = height;
    // Output pixel x has its centre at n * (x + 0.5) in samples; sample j at j + 0.5. The
    // taps are the samples less than n away, offset o = j - n * x from the first in the row.
    d->weights.clear();
    d->firstTap = 0;
    double sum = 0;
    for (int o = -n; o <= 2 * n; ++o) {
        const double distance = std::fabs(o + 0.5 - 0.5 * n) / n;  // in output pixels
        if (distance >= 1) continue;
        if (d->weights.empty()) d->firstTap = o;
        d->weights.push_back(float(1 - distance));
        sum += 1 - distance;
    }
    for (float& w : d->weights) w = float(w / sum);
    d->rows.assign(size_t(width) * size_t(n) * size_t(height) * 3, 0.0f);
    srgbTables();  // made now, not in the first frame
}

void downsample(Downsampler& d, const unsigned char* in, unsigned char* out) {
    const SrgbTables& t = srgbTables();
    const int n = d.n, taps = int(d.weights.size());
    const int inWidth = n * d.width, inHeight = n * d.height;
    // Across each row, from the 8-bit samples into linear light.
    for (int y = 0; y < inHeight; ++y) {
        const unsigned char* row = in + size_t(y) * size_t(inWidth) * 3;
        float* result = d.rows.data() + size_t(y) * size_t(d.width) * 3;
        for (int x = 0; x < d.width; ++x) {
            float r = 0, g = 0, b = 0;
            for (int k = 0; k < taps; ++k) {
                const int j = std::clamp(n * x + d.firstTap + k, 0, inWidth - 1);
                const float w = d.weights[size_t(k)];
                r += w * t.linear[row[3 * j]];
                g += w * t.linear[row[3 * j + 1]];
                b += w * t.linear[row[3 * j + 2]];
            }
            result[3 * x] = r;
            result[3 * x + 1] = g;
            result[3 * x + 2] = b;
        }
    }
    // Down the columns, encoded back to 8 bits.
    const size_t rowFloats = size_t(d.width) * 3;
    for (int y = 0; y < d.height; ++y) {
        unsigned char* result = out + size_t(y) * rowFloats;
        for (size_t i = 0; i < rowFloats; ++i) {
            float sum = 0;
            for (int k = 0; k < taps; ++k) {
                const int j = std::clamp(n * y + d.firstTap + k, 0, inHeight - 1);
                sum += d.weights[size_t(k)] * d.rows[size_t(j) * rowFloats + i];
            }
            result[i] = encode(t, sum);
        }
    }
}
