// stretch_layout.h: the arithmetic of the soundtrack stretch.
//
// The song is read in windows of 6000 frames. The read position advances by the hop,
// counted in interleaved values (so 375 values is 187.5 frames with the show's stretch
// of 8), while the output advances 3000 frames per window, so every other window starts
// on a right-channel value. Windows go in batches of 16; batches run while the read
// position is below the read limit, padded frames - 24,000 (compared with the value
// count as it stands). Each window finishes the 3000 output frames where it overlaps
// its predecessor; the 3000 frames after the last window keep their single window.
//
//   ceilToInt(x)                smallest integer not below x for 0 <= x < 2^32 (through an
//                               unsigned truncation); trunc(x) + 1 for negative x.
//   planStretch(frames, stretch, &layout)  fills the layout; false when the stretch gives
//                               no hop of at least one value or an output too long for int.
//   windowStart(layout, w)      the first interleaved value window w reads: hop * w.
//   windowIsFilled(layout, w)   whether window w reads the song (later rows stay silent).
//   fillCrossfadeCompensation(t)  the 3000 level corrections of the overlap (about 0.962
//                               at the start, 1.4263 in the middle, 0.955 at the end).
#pragma once
#include <cstdint>

constexpr int kWindowFrames = 6000;
constexpr int kHalfWindowFrames = kWindowFrames / 2;
constexpr int kWindowsPerBatch = 16;
constexpr int kPaddingFrames = 300000;
constexpr int kReadLimitMargin = 24000;

struct StretchLayout {
    int inputFrames;     // n: frames of the rendered song
    int paddedFrames;    // N = n + 300,000 (the padding reads as zeros)
    int hop;             // h: interleaved values between window starts
    int outputFrames;    // M: a whole number of windows
    int readLimit;       // L = N - 24,000
    int batches;         // batches of 16 windows that run
    int windows;         // 16 * batches
    int finishedFrames;  // frames that get both windows, the level correction, EQ and envelope
};

int ceilToInt(double x);
bool planStretch(int frames, float stretch, StretchLayout* layout);
inline int64_t windowStart(const StretchLayout& layout, int window) { return int64_t(layout.hop) * window; }
inline bool windowIsFilled(const StretchLayout& layout, int window) {
    return windowStart(layout, window) < layout.readLimit;
}
void fillCrossfadeCompensation(double compensation[kHalfWindowFrames]);
