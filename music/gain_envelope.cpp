#include "music/gain_envelope.h"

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
    for (int i = 0; i < count; ++i) gains[i] = nextEnvelopeGain(envelope, endFrame);
}
