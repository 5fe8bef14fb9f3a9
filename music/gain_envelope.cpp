/*
 * Interpolates the soundtrack's gain linearly between eleven fixed (frame, gain) points and a
 * twelfth point at the caller's end frame, with gain 0. A GainEnvelope cursor starts at frame 0,
 * segment 0 and moves forward one frame per answer. nextEnvelopeGains calls nextEnvelopeGain once,
 * then fills the rest of that line in a plain loop.
 */
#include "music/gain_envelope.h"

#include <algorithm>

namespace {

// Frames at 44,100 Hz: 0 s, 60, 147, 180, 225, 235, 255, 268, 285, 326, 338, then the end.
constexpr GainPoint kSongGainEnvelope[kGainEnvelopePoints - 1] = {
    {0, 3.0},        {2646000, 1.0},  {6482700, 1.0},  {7938000, 2.0},  {9922500, 1.0},  {10363500, 1.0},
    {11245500, 2.0}, {11818800, 1.0}, {12568500, 1.0}, {14376600, 1.0}, {14905800, 0.0},
};

}  // namespace

GainPoint gainEnvelopePoint(int index, int endFrame) {
    return index < kGainEnvelopePoints - 1 ? kSongGainEnvelope[index] : GainPoint{endFrame, 0.0};
}

double nextEnvelopeGain(GainEnvelope* envelope, int endFrame) {
    const int f = envelope->frame;
    // The segment moves only once the next point lies strictly behind the frame, so a point's own
    // frame is still answered by the line ending there, with t = 1. The segment stops at 10, the
    // line that ends at endFrame.
    if (envelope->segment + 1 < kGainEnvelopePoints - 1 &&
        gainEnvelopePoint(envelope->segment + 1, endFrame).frame < f)
        envelope->segment += 1;
    const GainPoint from = gainEnvelopePoint(envelope->segment, endFrame);
    const GainPoint to = gainEnvelopePoint(envelope->segment + 1, endFrame);
    const double t = double(f - from.frame) / double(to.frame - from.frame);
    envelope->frame = f + 1;
    return (1.0 - t) * from.gain + t * to.gain;
}

void nextEnvelopeGains(GainEnvelope* envelope, int endFrame, double* gains, int count) {
    int i = 0;
    while (i < count) {
        gains[i++] = nextEnvelopeGain(envelope, endFrame);
        // The frames up to the end point of the cursor's line stay on it: the same
        // arithmetic as nextEnvelopeGain, in a loop the compiler can vectorise.
        const GainPoint from = gainEnvelopePoint(envelope->segment, endFrame);
        const GainPoint to = gainEnvelopePoint(envelope->segment + 1, endFrame);
        const bool lastLine = envelope->segment + 1 >= kGainEnvelopePoints - 1;
        const int first = envelope->frame;
        // For example, with the cursor at 2645990 the run covers 2645990 to 2646000 (11 frames),
        // and the next pass's nextEnvelopeGain call advances the segment.
        const int run = lastLine ? count - i : std::min(count - i, std::max(0, to.frame - first + 1));
        for (int j = 0; j < run; ++j) {
            const double t = double(first + j - from.frame) / double(to.frame - from.frame);
            gains[i + j] = (1.0 - t) * from.gain + t * to.gain;
        }
        envelope->frame = first + run;
        i += run;
    }
}
