// downsample.h: a picture rendered N times larger in each direction, filtered down to its
// output size in linear light (the capture's --supersample).
//
// The 8-bit values are sRGB-encoded: each output pixel is a weighted mean of the rendered
// samples around it taken in linear light, encoded back to 8 bits with exact rounding.
// The weights are a tent reaching one output pixel to each side of the output pixel's
// centre (2N samples along each axis, separable):
// - no negative lobe, so an edge cannot ring: every output lies between the darkest and
//   the brightest sample under its tent;
// - the tents of neighbouring pixels add up to the same total at every sample, so a line
//   thinner than a pixel keeps its weight wherever it falls and moves smoothly from pixel
//   to pixel instead of popping, where an N x N box keeps it only while it stays inside
//   one box.
// Samples beyond the picture's edge repeat the edge. N = 1 is not filtered at all: the
// capture then writes the pixels as rendered.
//
//   makeDownsampler(&d, n, width, height)  the tap weights and the row buffer for an
//                        output of width x height from (n*width) x (n*height); n >= 1.
//   downsample(d, in, out)  in: (n*width) x (n*height) RGB bytes, rows in any order,
//                        out: width x height RGB bytes, rows in the same order. Allocates
//                        nothing.
#pragma once
#include <vector>

struct Downsampler {
    int n = 1;
    int width = 0, height = 0;    // the output
    std::vector<float> weights;   // the tent's taps, summing to 1
    int firstTap = 0;             // tap k reads sample n * x + firstTap + k
    std::vector<float> rows;      // the horizontal pass: width x (n * height) linear RGB
};

void makeDownsampler(Downsampler* d, int n, int width, int height);
void downsample(Downsampler& d, const unsigned char* in, unsigned char* out);
