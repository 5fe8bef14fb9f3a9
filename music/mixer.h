// mixer.h: the 64-voice mixer that turns channel state into float stereo.
//
// Every module channel i plays through voice i or its partner i + 32: a new note takes
// the partner while the replaced one ramps down. Voices step through their sample in
// 32.32 fixed point with linear interpolation; a 128-frame ramp (at 44,100 Hz) smooths
// every gain change. Blocks of 884 frames (at 44,100 Hz) are mixed into a ring of 100.
//
//   initMixer(rate)          sets the rates and sizes, zeroes the voices. False (and
//                            nothing changed) while no stream operations are registered.
//   startModule(m)           makes m current: playback fields, tempo, channels, ring.
//                            False for null.
//   stopModule(m)            if m is current, none is any more and every voice falls idle.
//   setTempo(m, bpm)         tempo and samplesPerTick = floor(5 rate / (2 bpm)).
//   updateVoice(c, s, m)     applies the channel's flags (trigger, volume, panning,
//                            frequency, restart) to its voice.
//   voiceFrequency(period, delta, linear)  the playback rate in Hz of a period.
//   mixVoices(span, frames)  adds every sounding voice into the interleaved span.
//   mixBlock()               mixes the next ring block, running ticks when due.
//   renderBlock()            mixBlock, then every value limited to +-32768 and scaled
//                            by 2^-15. The block stays valid for the next 99 calls.
#pragma once
#include <cstdint>

#include "music/module.h"

struct Voice {
    int32_t index;
    int32_t volume;
    int32_t pan;
    uint32_t startOffset;
    const Sample* sample;
    int32_t leftTarget;
    int32_t rightTarget;
    uint32_t position;
    uint32_t positionFraction;
    uint32_t stepFraction;
    uint32_t stepInteger;
    int32_t direction;
    int32_t lastLeftTarget;
    int32_t lastRightTarget;
    int32_t leftCurrent;
    int32_t rightCurrent;
    float leftRampStep;
    float rightRampStep;
    int32_t rampRemaining;
};

constexpr int kVoiceCount = 64;
constexpr int kDirectionForward = 1;
constexpr int kDirectionBackward = 2;

struct ModulePlayer {
    int32_t rate;
    float invRate;
    int32_t blockLength;
    int32_t ringFrames;
    int32_t ringBlocks;
    int32_t rampLength;
    float invRampLength;
    float* ring;
    int32_t blockIndex;
    float* lastBlock;
    int32_t lastBlockFrames;
    Module* module;
    Channel channels[kMaxChannels];
    Voice voices[kVoiceCount];
};

struct RenderedBlock {
    const float* frames;  // interleaved stereo
    int32_t count;        // stereo frames
};

extern ModulePlayer modulePlayer;

bool initMixer(int32_t rate);
bool startModule(Module* module);
void stopModule(const Module* module);
void setTempo(Module* module, int32_t bpm);
void updateVoice(Channel* channel, const Sample* sample, Module* module);
int32_t voiceFrequency(int32_t period, int32_t periodDelta, bool linear);
void mixVoices(float* span, int32_t frames);
void mixBlock();
RenderedBlock renderBlock();
