// Voices, volume ramps, 32.32 sample stepping and the block ring.
#include "music/mixer.h"

#include "music/song_source.h"
#include "runtime/runtime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

ModulePlayer modulePlayer;

namespace {

constexpr int kBlockMilliseconds = 20;
constexpr int kBufferMilliseconds = 1000;
constexpr int kRampFramesAt44100 = 128;
constexpr float kVolumeScale = 7.4214767664670944e-09f;  // 255 / 2^35: full inputs give 127
constexpr double kReferenceRate = 8363.0;
constexpr float kOctaveUnits = 1.0f / 768.0f;
constexpr int32_t kAmigaClock = 14317056;
constexpr int32_t kMinFrequency = 100;
constexpr float kOutputScale = 1.0f / 32768.0f;
constexpr uint64_t kNearTurn = uint64_t(1) << 56;

void idleVoices() {
    for (int i = 0; i < kVoiceCount; ++i) {
        modulePlayer.voices[i] = Voice{};
        modulePlayer.voices[i].index = i;
        modulePlayer.voices[i].stepInteger = 1;
    }
}

void setTargets(Voice& v) {
    v.leftTarget = v.volume * v.pan / 255;
    v.rightTarget = v.volume * (255 - v.pan) / 255;
}

// Keeps the step below 256 samples a frame, where the 32.32 arithmetic holds.
int32_t frequencyForStep(int32_t f, int32_t rate) {
    const int64_t highest = int64_t(rate) * 255;
    if (f < kMinFrequency) return kMinFrequency;
    return f > highest ? int32_t(highest) : f;
}

uint64_t positionOf(const Voice& v) { return uint64_t(v.position) << 32 | v.positionFraction; }

void storePosition(Voice& v, uint64_t position) {
    v.position = uint32_t(position >> 32);
    v.positionFraction = uint32_t(position);
}

// One frame's position after the next: the lowest fraction bit is cleared, then stepped.
template <bool kBackward>
uint64_t nextPosition(uint64_t position, uint64_t step) {
    position &= ~uint64_t(1);
    return kBackward ? position - step : position + step;
}

#if defined(__SSE2__)
int32_t samplePair(const int16_t* s, uint64_t position) {
    int32_t pair;
    std::memcpy(&pair, s + (position >> 32), sizeof(pair));
    return pair;
}

// Four frames at a time: the same arithmetic as the frame loop below, lane by lane (the
// ramped gains are summed frame by frame as there). The position must already have taken
// one step: after it every position keeps its parity, so the positions form a plain
// progression (and so do their low 32 bits, kept in a vector). Returns the frames done.
template <bool kRamp, bool kBackward>
int mixFourFrames(float* span, int count, const int16_t* s, uint64_t* positionInOut, uint64_t step, float* left,
                  float* right, float leftStep, float rightStep) {
    const __m128 fractionScale = _mm_set1_ps(1.0f / 2147483648.0f);
    const uint64_t stride = kBackward ? uint64_t(0) - (step + (step & 1)) : step & ~uint64_t(1);
    uint64_t position = *positionInOut;
    __m128i low = _mm_setr_epi32(int32_t(uint32_t(position)), int32_t(uint32_t(position + stride)),
                                 int32_t(uint32_t(position + 2 * stride)), int32_t(uint32_t(position + 3 * stride)));
    const __m128i lowStride = _mm_set1_epi32(int32_t(uint32_t(4 * stride)));
    float l = *left, r = *right;
    __m128 gainsLow = _mm_setr_ps(l, r, l, r), gainsHigh = gainsLow;
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        // Each lane holds the pair s[i], s[i + 1] as two 16-bit halves.
        const __m128i pairs =
            _mm_setr_epi32(samplePair(s, position), samplePair(s, position + stride),
                           samplePair(s, position + 2 * stride), samplePair(s, position + 3 * stride));
        position += 4 * stride;
        const __m128 a = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16));
        const __m128 b = _mm_cvtepi32_ps(_mm_srai_epi32(pairs, 16));
        const __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(low, 1)), fractionScale);
        low = _mm_add_epi32(low, lowStride);
        const __m128 x = _mm_add_ps(a, _mm_mul_ps(t, _mm_sub_ps(b, a)));
        if (kRamp) {
            const float l1 = l + leftStep, l2 = l1 + leftStep, l3 = l2 + leftStep;
            const float r1 = r + rightStep, r2 = r1 + rightStep, r3 = r2 + rightStep;
            gainsLow = _mm_setr_ps(l, r, l1, r1);
            gainsHigh = _mm_setr_ps(l2, r2, l3, r3);
            l = l3 + leftStep;
            r = r3 + rightStep;
        }
        float* out = span + 2 * k;
        _mm_storeu_ps(out, _mm_add_ps(_mm_loadu_ps(out), _mm_mul_ps(_mm_unpacklo_ps(x, x), gainsLow)));
        _mm_storeu_ps(out + 4, _mm_add_ps(_mm_loadu_ps(out + 4), _mm_mul_ps(_mm_unpackhi_ps(x, x), gainsHigh)));
    }
    *positionInOut = position;
    *left = l;
    *right = r;
    return k;
}
#endif

// Frames of interpolated sample added into span with gains that change by a step per frame.
template <bool kRamp, bool kBackward>
uint64_t mixFrames(float* span, int count, const int16_t* s, uint64_t position, uint64_t step, float left,
                   float right, float leftStep, float rightStep, float* leftOut, float* rightOut) {
    auto mixFrame = [&](int k) {
        const uint32_t i = uint32_t(position >> 32);
        const float t = float(uint32_t(position) >> 1) * (1.0f / 2147483648.0f);
        const float a = s[i];
        const float x = a + t * (float(s[i + 1]) - a);
        span[2 * k] += x * left;
        span[2 * k + 1] += x * right;
        if (kRamp) {
            left += leftStep;
            right += rightStep;
        }
        position = nextPosition<kBackward>(position, step);
    };
    int k = 0;
#if defined(__SSE2__)
    if (count > 0) mixFrame(k++);  // from here on the positions form a progression
    k += mixFourFrames<kRamp, kBackward>(span + 2 * k, count - k, s, &position, step, &left, &right, leftStep,
                                         rightStep);
#endif
    for (; k < count; ++k) mixFrame(k);
    *leftOut = left;
    *rightOut = right;
    return position;
}

// Turns a voice at its loop's turning point; false when the sample has ended.
bool turnVoice(Voice& v, uint64_t position) {
    const Sample& s = *v.sample;
    const uint64_t loopStart = uint64_t(s.loopStart) << 32;
    const uint64_t loopEnd = (uint64_t(s.loopStart) + s.loopLength) << 32;
    const uint64_t loopLength = uint64_t(s.loopLength) << 32;
    if (s.loopMode == kLoopForward) {
        while (position >= loopEnd) position -= loopLength;
        storePosition(v, position);
        return true;
    }
    if (s.loopMode == kLoopPingPong) {
        // Mirror at the ends until the position lies inside the loop again; a loop shorter
        // than one step may take several mirrors. Both ends mirror about half a fraction
        // unit below themselves, so a loop starting at sample 0 can turn one unit below 0:
        // that is held at 0, as nothing lies before the first value. Signed: a backward
        // step may pass zero.
        int64_t p = int64_t(position);
        for (;;) {
            if (v.direction == kDirectionForward && p >= int64_t(loopEnd)) {
                p = int64_t(2 * loopEnd) - 1 - p;
                v.direction = kDirectionBackward;
            } else if (v.direction == kDirectionBackward && p <= int64_t(loopStart)) {
                p = int64_t(2 * loopStart) - 1 - p;
                v.direction = kDirectionForward;
            } else {
                break;
            }
        }
        storePosition(v, uint64_t(p < 0 ? 0 : p));
        return true;
    }
    v.sample = nullptr;
    v.position = 0;
    v.positionFraction = 0;
    return false;
}

void setUpRamp(Voice& v) {
    v.lastLeftTarget = v.leftTarget;
    v.lastRightTarget = v.rightTarget;
    const int32_t dl = v.leftTarget - (v.leftCurrent >> 8);
    const int32_t dr = v.rightTarget - (v.rightCurrent >> 8);
    v.leftRampStep = dl ? float(dl) * (1.0f / 255.0f) * modulePlayer.invRampLength : 0.0f;
    v.rightRampStep = dr ? float(dr) * (1.0f / 255.0f) * modulePlayer.invRampLength : 0.0f;
    if (dl || dr) v.rampRemaining = modulePlayer.rampLength;
}

void mixVoice(Voice& v, float* span, int32_t frames) {
    int32_t filled = 0;
    while (filled < frames && v.sample) {
        const Sample& s = *v.sample;
        const uint64_t step = uint64_t(v.stepInteger) << 32 | v.stepFraction;
        const bool backward = v.direction == kDirectionBackward;
        uint64_t position = positionOf(v);
        int32_t count = frames - filled;

        // Frames before the loop's turning point, counted so that every mixed frame lies
        // inside the loop: a backward frame may also lose the one fraction unit cleared.
        const uint64_t loopStart = uint64_t(s.loopStart) << 32;
        const uint64_t loopEnd = (uint64_t(s.loopStart) + s.loopLength) << 32;
        const uint64_t distance = backward ? (position > loopStart ? position - loopStart : 0)
                                           : (position < loopEnd ? loopEnd - position : 0);
        bool toTurn = false;
        if (distance < kNearTurn) {
            const uint64_t perFrame = backward ? step + 1 : step;
            const uint64_t reach = (distance + perFrame - 1) / perFrame;
            if (reach <= uint64_t(count)) {
                count = int32_t(reach);
                toTurn = true;
            }
        }

        if (!(v.rampRemaining != 0 && v.leftTarget == v.lastLeftTarget && v.rightTarget == v.lastRightTarget))
            setUpRamp(v);
        const bool ramp = v.rampRemaining != 0;
        bool rampShortened = false;
        if (ramp && v.rampRemaining < count) {
            count = v.rampRemaining;
            rampShortened = true;
            toTurn = false;
        }

        float* out = span + 2 * filled;
        float left, right;
        if (count == 0) {
            // At the turning point already: nothing to mix before it turns.
        } else if (ramp) {
            const float l0 = float(v.leftCurrent) / 256.0f / 255.0f;
            const float r0 = float(v.rightCurrent) / 256.0f / 255.0f;
            position = backward ? mixFrames<true, true>(out, count, s.data, position, step, l0, r0, v.leftRampStep,
                                                        v.rightRampStep, &left, &right)
                                : mixFrames<true, false>(out, count, s.data, position, step, l0, r0,
                                                         v.leftRampStep, v.rightRampStep, &left, &right);
            v.leftCurrent = int32_t(left * 65280.0f);
            v.rightCurrent = int32_t(right * 65280.0f);
            v.rampRemaining -= count;
            if (v.rampRemaining == 0) {
                v.leftRampStep = v.rightRampStep = 0.0f;
                v.leftCurrent = v.leftTarget * 256;
                v.rightCurrent = v.rightTarget * 256;
            }
        } else {
            const float l = float(v.leftTarget) / 255.0f, r = float(v.rightTarget) / 255.0f;
            position = backward ? mixFrames<false, true>(out, count, s.data, position, step, l, r, 0, 0, &left, &right)
                                : mixFrames<false, false>(out, count, s.data, position, step, l, r, 0, 0, &left,
                                                          &right);
        }
        filled += count;

        // Fell short of the turning point by rounding: the next segment takes the last frame.
        const bool arrived = backward ? position <= loopStart || position > (uint64_t(1) << 63)
                                      : position >= loopEnd;
        if (toTurn && !rampShortened && arrived) turnVoice(v, position);
        else storePosition(v, position);
    }
}

}  // namespace

bool initMixer(int32_t rate) {
    if (!streamCallbacksSet() || rate <= 0) return false;
    modulePlayer.rate = rate;
    modulePlayer.invRate = 1.0f / float(rate);
    modulePlayer.blockLength = ((rate * kBlockMilliseconds) / 1000 + 3) & ~3;
    modulePlayer.ringFrames = (kBufferMilliseconds / kBlockMilliseconds) * modulePlayer.blockLength * 2;
    modulePlayer.ringBlocks = modulePlayer.ringFrames / modulePlayer.blockLength;
    modulePlayer.rampLength = (rate * kRampFramesAt44100) / 44100;
    if (modulePlayer.rampLength < 1) modulePlayer.rampLength = 1;
    modulePlayer.invRampLength = 1.0f / float(modulePlayer.rampLength);
    idleVoices();
    return true;
}

bool startModule(Module* m) {
    if (!m) return false;
    modulePlayer.module = nullptr;
    m->globalVolume = m->defaultGlobalVolume;
    m->speed = m->defaultSpeed;
    m->row = m->order = m->tick = m->patternDelay = m->loopCount = 0;
    m->nextRow = m->nextOrder = -1;
    m->samplesLeftInTick = 0;
    setTempo(m, m->defaultTempo);
    idleVoices();  // nothing of an earlier module keeps sounding
    for (int i = 0; i < m->channelCount; ++i) {
        modulePlayer.channels[i] = Channel{};
        modulePlayer.channels[i].voice = &modulePlayer.voices[i];
    }
    if (!modulePlayer.ring) {
        modulePlayer.ring = static_cast<float*>(memAllocZeroed(size_t(modulePlayer.ringFrames) * 2, sizeof(float)));
        if (!modulePlayer.ring) return false;
    } else {
        memFill(modulePlayer.ring, 0, size_t(modulePlayer.ringFrames) * 2 * sizeof(float));
    }
    modulePlayer.blockIndex = 0;
    modulePlayer.module = m;
    return true;
}

void stopModule(const Module* m) {
    if (modulePlayer.module != m) return;
    modulePlayer.module = nullptr;
    idleVoices();  // the voices point into the module's samples
}

void setTempo(Module* m, int32_t bpm) {
    m->tempo = bpm;
    // A tick is 2.5 / bpm seconds, in whole frames; integers, as single-precision floats
    // fall a frame short at some tempos (42 and 21 at 44,100 Hz).
    const int64_t perTick = bpm > 0 ? 5 * int64_t(modulePlayer.rate) / (2 * int64_t(bpm)) : 0;
    m->samplesPerTick = perTick >= 1 ? int32_t(perTick) : 1;  // a tick always takes a frame
}

int32_t voiceFrequency(int32_t period, int32_t periodDelta, bool linear) {
    if (linear) {
        const double exponent = double(4608 - period + periodDelta) * double(kOctaveUnits);
        const double f = kReferenceRate * std::exp2(exponent);
        return f < 2147483647.0 ? int32_t(f) : 2147483647;
    }
    const int32_t p = period + periodDelta;
    return p == 0 ? 0 : kAmigaClock / p;
}

void updateVoice(Channel* c, const Sample* sample, Module* m) {
    Voice* v = c->voice;
    uint8_t flags = c->flags;
    if (c->period + c->periodDelta == 0) flags &= uint8_t(~kFlagFrequency);

    if (flags & kFlagTrigger) {
        if (v->sample) {
            Voice& partner = modulePlayer.voices[v->index < 32 ? v->index + 32 : v->index - 32];
            const int32_t index = partner.index;
            partner = *v;
            partner.index = index;
            v->volume = v->leftTarget = v->rightTarget = 0;
            c->voice = &partner;
            v = &partner;
        }
        v->sample = sample;
        if (uint64_t(v->startOffset) >= uint64_t(sample->loopStart) + sample->loopLength) v->startOffset = 0;
        v->position = v->startOffset;
        v->positionFraction = 0;
        v->direction = kDirectionForward;
        v->startOffset = 0;
        v->leftCurrent = v->rightCurrent = 0;
        v->rampRemaining = 0;
    }
    if (flags & kFlagVolume) {
        const double level = double(c->volume + c->volumeDelta) * c->volumeEnvelope.value * c->fadeVolume *
                             m->globalVolume * double(kVolumeScale);
        v->volume = int32_t(level);
        setTargets(*v);
    }
    if (flags & kFlagPanning) {
        const int32_t p = c->pan;
        const int32_t width = (128 - (p < 128 ? 128 - p : p - 128)) / 32;
        int32_t panned = p + (c->panningEnvelope.value - 32) * width;
        panned = panned < 0 ? 0 : panned > 255 ? 255 : panned;
        v->pan = panned;
        setTargets(*v);
    }
    if (flags & kFlagFrequency) {
        const int32_t f = frequencyForStep(voiceFrequency(c->period, c->periodDelta, m->flags & 1), modulePlayer.rate);
        v->stepInteger = uint32_t(f / modulePlayer.rate);
        v->stepFraction = uint32_t((uint64_t(f % modulePlayer.rate) << 32) / uint64_t(modulePlayer.rate));
    }
    if (flags & kFlagRestart) {
        v->position = 0;
        v->positionFraction = 0;
        v->startOffset = 0;
    }
}

namespace {

// A voice that lost its channel to a new note and has ramped down to silence can never
// be heard again (the channel's next note copies over it): it is released instead of
// being stepped through its loop for nothing.
bool silentOrphan(const Voice& v) {
    const bool owned = modulePlayer.channels[v.index & (kMaxChannels - 1)].voice == &v;
    return !owned && v.rampRemaining == 0 && (v.leftTarget | v.rightTarget | v.leftCurrent | v.rightCurrent) == 0;
}

}  // namespace

void mixVoices(float* span, int32_t frames) {
    if (frames <= 0) return;
    for (Voice& v : modulePlayer.voices) {
        if (v.sample && silentOrphan(v)) v.sample = nullptr;
        if (v.sample) mixVoice(v, span, frames);
    }
}

void mixBlock() {
    float* block = modulePlayer.ring + size_t(modulePlayer.blockIndex) * modulePlayer.blockLength * 2;
    memFill(block, 0, size_t(modulePlayer.blockLength) * 2 * sizeof(float));
    Module* m = modulePlayer.module;
    int32_t left = m ? m->samplesLeftInTick : modulePlayer.blockLength;
    int32_t done = 0;
    while (done < modulePlayer.blockLength) {
        if (left == 0) {
            m->tickProcedure(m);
            left = m->samplesPerTick;
        }
        const int32_t n = left < modulePlayer.blockLength - done ? left : modulePlayer.blockLength - done;
        mixVoices(block + 2 * done, n);
        done += n;
        left -= n;
    }
    if (m) m->samplesLeftInTick = left;
    modulePlayer.lastBlock = block;
    modulePlayer.lastBlockFrames = modulePlayer.blockLength;
    modulePlayer.blockIndex = modulePlayer.blockIndex + 1 == modulePlayer.ringBlocks ? 0 : modulePlayer.blockIndex + 1;
}

RenderedBlock renderBlock() {
    mixBlock();
    float* values = modulePlayer.lastBlock;
    for (int32_t i = 0; i < modulePlayer.lastBlockFrames * 2; ++i) {
        values[i] = std::min(std::max(values[i], -32768.0f), 32767.0f) * kOutputScale;
    }
    return {modulePlayer.lastBlock, modulePlayer.lastBlockFrames};
}
