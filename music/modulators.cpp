// Periods, envelopes, vibrato, tremolo, tremor, auto-vibrato and tone portamento.
#include "music/modulators.h"

#include "music/module.h"

#include <cmath>

namespace {

constexpr float kTwelfth = 1.0f / 12.0f;          // 0.0833333358: octaves come out exact
constexpr float kAutoVibratoPi = 3.1415920f;
constexpr float kAutoVibratoScale = 1.0f / 256.0f;
constexpr double kVibratoPi = 3.141592;          // below pi: the sine peak gives 255
constexpr double kVibratoScale = 0.015625;

// Truncates toward zero, so a higher note gives a shorter period.
int32_t tablePeriod(int note) {
    return int32_t(13.375 * std::pow(2.0, double(132 - note) * double(kTwelfth)));
}

// One segment's 16.16 step; a segment of no width does not move.
int32_t segmentStep(const EnvelopePoint* point, int index) {
    // For example, points (0, 64) and (10, 32) give -2097152 / 10 = -209715, truncated toward
    // zero; ten ticks later the value still shifts to 32.
    const int32_t dx = int32_t(point[index + 1].x) - int32_t(point[index].x);
    if (dx == 0) return 0;
    return (int32_t(point[index + 1].y) * 65536 - int32_t(point[index].y) * 65536) / dx;
}

// Keeps a vibrato or tremolo position in -32..31, so 28 + 8 = 36 becomes -28.
int8_t wrapPosition(int position) {
    int8_t p = int8_t(position);
    if (p > 31) p = int8_t(p - 64);
    return p;
}

}  // namespace

EnvelopeShape volumeShape(const Instrument& ins) {
    return {ins.volumeType, ins.volumePoints, ins.volumeEnvelope, ins.volumeLoopEnd, ins.volumeLoopStart,
            ins.volumeSustain};
}

EnvelopeShape panningShape(const Instrument& ins) {
    return {ins.panningType, ins.panningPoints, ins.panningEnvelope, ins.panningLoopEnd, ins.panningLoopStart,
            ins.panningSustain};
}

// Each note is 64 period units and finetune counts half, so note 48 with finetune 16 gives 7680 -
// 3072 - 8 = 4600.
int32_t linearPeriod(int note, int finetune) { return 7680 - 64 * note - finetune / 2; }

int32_t amigaPeriod(int note, int finetune) {
    const int32_t p0 = tablePeriod(note);
    // A negative finetune moves finetune/128 of the way toward the lower note's longer period.
    // Note 0 falls to the other branch, where a negative finetune still lengthens the period.
    if (finetune < 0 && note != 0) {
        const int32_t q = tablePeriod(note - 1);
        return p0 + (-finetune * (q - p0)) / 128;
    }
    const int32_t q = tablePeriod(note + 1);
    return p0 - ((p0 - q) * finetune) / 128;
}

// At each point's tick this takes the loop jump, then the end, then the sustain hold, and
// otherwise starts the next segment's 16.16 step; between points it adds the step. An early return
// leaves tick unchanged, so the end point and a held sustain point are re-read on every later
// call.
void stepEnvelope(Channel* channel, EnvelopeState* e, const EnvelopeShape& shape, uint8_t flagBit) {
    if (e->index < shape.points) {
        if (e->tick == shape.point[e->index].x) {
            if ((shape.type & kEnvelopeLoop) && e->index == shape.loopEnd) {
                e->index = shape.loopStart;
                e->tick = shape.point[shape.loopStart].x;
            }
            if (e->index == shape.points - 1) {
                e->value = shape.point[e->index].y;
                e->stopped = 1;
                channel->flags |= flagBit;
                return;
            }
            if ((shape.type & kEnvelopeSustain) && e->index == shape.sustain && !channel->noteOff) {
                e->value = shape.point[e->index].y;
                channel->flags |= flagBit;
                return;
            }
            e->step = segmentStep(shape.point, e->index);
            e->value16 = int32_t(shape.point[e->index].y) * 65536;
            e->index += 1;
        } else {
            e->value16 = int32_t(uint32_t(e->value16) + uint32_t(e->step));  // wraps, never traps
        }
    }
    e->value = e->value16 >> 16;
    e->tick += 1;
    channel->flags |= flagBit;
}

void setVolumeEnvelopePosition(Channel* channel, const Instrument& ins, int position) {
    const EnvelopePoint* point = ins.volumeEnvelope;
    const int count = ins.volumePoints;
    EnvelopeState& e = channel->volumeEnvelope;
    int i = 0;
    while (position > point[i + 1].x && i < count) i += 1;
    e.index = i;
    if (i >= count - 1) {
        e.value = point[count - 1].y;
        e.stopped = 1;
        return;
    }
    e.stopped = 0;
    e.tick = position;
    e.step = segmentStep(point, i);
    // The segment's start value plus the steps already taken, in 16.16. The index points past the
    // segment start, matching how stepEnvelope leaves a segment in progress.
    e.value16 = int32_t(int64_t(position - point[i].x) * e.step + int64_t(point[i].y) * 65536);
    e.index = i + 1;
    e.value = e.value16 >> 16;
}

int waveformValue(int waveform, int8_t position) {
    if (waveform == 0) return int(std::fabs(std::sin(2.0 * position * kVibratoPi * kVibratoScale) * 256.0));
    if (waveform == 1) {
        const uint8_t ramp = uint8_t(8 * position);
        return position >= 0 ? ramp : 255 - ramp;
    }
    return 255;
}

void stepVibrato(Channel* c) {
    static const int kWaveform[4] = {0, 1, 2, 2};
    const int d = waveformValue(kWaveform[c->waveControl & 3], c->vibratoPosition);
    // Clearing the low two bits keeps the delta a multiple of 4: depth 4 at d 255 gives 1020 >> 5
    // = 31, then 28.
    int32_t delta = ((c->vibratoDepth * d) >> 5) & ~3;
    if (c->vibratoPosition >= 0) delta = -delta;
    // This replaces periodDelta, while stepAutoVibrato adds to it, so the auto-vibrato must run
    // after this call to keep both. The position moves only through advanceVibrato.
    c->periodDelta = delta;
    c->flags |= kFlagFrequency;
}

void advanceVibrato(Channel* c) { c->vibratoPosition = wrapPosition(c->vibratoPosition + c->vibratoSpeed); }

void stepTremolo(Channel* c) {
    static const int kWaveform[4] = {0, 1, 2, 0};
    const int d = waveformValue(kWaveform[(c->waveControl >> 4) & 3], c->tremoloPosition);
    // The delta is clamped so volume plus delta stays in 0..64: volume 60, depth 8 and d 255 give
    // 2040 >> 6 = 31, which is cut to 4.
    int32_t delta = (c->tremoloDepth * d) >> 6;
    if (c->tremoloPosition >= 0) {
        if (c->volume + delta > 64) delta = 64 - c->volume;
    } else {
        if (c->volume - delta < 0) delta = c->volume;
        delta = -delta;
    }
    c->volumeDelta = delta;
    c->tremoloPosition = wrapPosition(c->tremoloPosition + c->tremoloSpeed);
    c->flags |= kFlagVolume;
}

void stepTremor(Channel* c) {
    // Cancels the volume once the count reaches tremorOn; it never clears volumeDelta itself. With
    // on 2 and off 3, counts 0 and 1 sound and counts 2 to 4 are silent.
    if (c->tremorCount >= c->tremorOn) c->volumeDelta = -c->volume;
    c->tremorCount += 1;
    c->flags |= kFlagVolume;
    if (c->tremorCount >= c->tremorOn + c->tremorOff) c->tremorCount = 0;
}

void stepAutoVibrato(Channel* c, const Instrument& ins) {
    const int p = c->autoVibratoPosition;
    int32_t w = 0;
    switch (ins.autoVibratoType) {
        case 0: w = int32_t(std::sin(2.0 * p * double(kAutoVibratoPi) * double(kAutoVibratoScale)) * 64.0); break;
        case 1: w = p < 128 ? 64 : -64; break;
        case 2: w = (128 - ((p + 128) % 256)) >> 1; break;
        case 3: w = (128 - ((384 - p) % 256)) >> 1; break;
        default: break;
    }
    w *= ins.autoVibratoDepth;
    // The channel's sweep count rises by one per call up to the instrument's sweep, so the depth
    // fades in linearly from 0 over that many calls.
    if (ins.autoVibratoSweep != 0) w = c->autoVibratoSweep * w / ins.autoVibratoSweep;
    c->autoVibratoSweep += 1;
    if (c->autoVibratoSweep > ins.autoVibratoSweep) c->autoVibratoSweep = ins.autoVibratoSweep;
    c->periodDelta += w >> 6;
    c->autoVibratoPosition += ins.autoVibratoRate;
    if (c->autoVibratoPosition > 255) c->autoVibratoPosition -= 256;
    c->flags |= kFlagFrequency;
}

void stepTonePortamento(Channel* c) {
    // Moves four units per speed step toward the target and stops exactly on it; at the target,
    // only the frequency flag is set.
    const int32_t move = 4 * c->portaSpeed;
    if (c->period < c->portaTarget) {
        c->period += move;
        if (c->period > c->portaTarget) c->period = c->portaTarget;
    } else if (c->period > c->portaTarget) {
        c->period -= move;
        if (c->period < c->portaTarget) c->period = c->portaTarget;
    }
    c->flags |= kFlagFrequency;
}
