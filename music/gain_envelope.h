// gain_envelope.h: the fixed gain curve laid over the whole soundtrack.
//
// Twelve (frame, gain) points, linear in between; the last point sits at the end of the
// soundtrack, whose length the caller supplies. The cursor walks the frames in order and
// moves on by at most one point per frame.
//
//   kGainEnvelopePoints         the number of points (12).
//   gainEnvelopePoint(i, end)   point i; the last one is (end, 0).
//   GainEnvelope                the cursor: next frame and current segment, both from 0.
//   nextEnvelopeGain(env, end)  the gain of the cursor's frame; advances the cursor.
//   nextEnvelopeGains(env, end, gains, count)  the next `count` gains into gains[].
#pragma once

struct GainPoint {
    int frame;
    double gain;
};

constexpr int kGainEnvelopePoints = 12;

struct GainEnvelope {
    int frame;    // the frame the next call answers for
    int segment;  // the point the current line starts from
};

GainPoint gainEnvelopePoint(int index, int endFrame);
double nextEnvelopeGain(GainEnvelope* envelope, int endFrame);
void nextEnvelopeGains(GainEnvelope* envelope, int endFrame, double* gains, int count);
