/*
 * Turns a frame count and a stretch factor into the window layout the stretch runs on, and
 * supplies the overlap's level corrections. planStretch derives the hop, then the output length,
 * then the batch count, and returns false before writing the layout when any step fails.
 */
#include "music/stretch_layout.h"

#include <climits>
#include <cmath>

int ceilToInt(double x) {
    const uint32_t a = uint32_t(int64_t(std::trunc(x)));
    return int32_t(double(a) == x ? a : a + 1u);
}

bool planStretch(int frames, float stretch, StretchLayout* layout) {
    const float hopValues = float(kWindowFrames) / (2.0f * stretch);
    // The negated test also rejects NaN; a stretch of 8 gives a hop of 6000 / 16 = 375 values.
    if (!(hopValues >= 1.0f && hopValues < float(INT_MAX))) return false;
    StretchLayout p{};
    p.inputFrames = frames > 0 ? frames : 0;
    if (p.inputFrames > INT_MAX - kPaddingFrames) return false;
    p.paddedFrames = p.inputFrames + kPaddingFrames;
    p.hop = int(hopValues);
    // Single precision throughout, the way the window count was always computed.
    const float windowsOut =
        float(kWindowFrames) / float(2 * int64_t(p.hop)) * float(p.paddedFrames) * (1.0f / float(kWindowFrames));
    if (!(windowsOut <= float(INT_MAX / kWindowFrames))) return false;
    // Rounds up to whole windows, so 2.3 windows gives 18,000 frames.
    p.outputFrames = ceilToInt(windowsOut) * kWindowFrames;
    p.readLimit = p.paddedFrames - kReadLimitMargin;
    const int64_t batchValues = int64_t(kWindowsPerBatch) * p.hop;
    // Rounds up, so a read limit that covers only part of a batch still adds one more batch.
    const int64_t batches = (p.readLimit + batchValues - 1) / batchValues;
    if (batches * kWindowsPerBatch * kHalfWindowFrames > INT_MAX) return false;
    p.batches = int(batches);
    p.windows = p.batches * kWindowsPerBatch;
    p.finishedFrames = p.windows * kHalfWindowFrames;
    *layout = p;
    return true;
}

void fillCrossfadeCompensation(double compensation[kHalfWindowFrames]) {
    for (int k = 0; k < kHalfWindowFrames; ++k) {
        // D runs from -1 to 1 over the overlap (the constant is 1/2999).
        const double d = 2.0 * k * 0.00033344448149383126 - 1.0;
        compensation[k] = 0.79 + 0.21 * (3.0302 - 0.0158359 * d - 2.22611 * d * d);
    }
}
