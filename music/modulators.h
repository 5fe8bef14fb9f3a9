// modulators.h: note periods, envelopes and the periodic channel modulators.
//
// Small functions on a Channel that the row and tick processing call. Each changes the
// channel's fields and sets its update flags (ChannelFlags, music/module.h: kFlagFrequency
// 1, kFlagVolume 2, kFlagPanning 4). Every float-to-integer conversion truncates; the
// constants keep the precision noted.
//
//   linearPeriod(note, finetune)  7680 - 64 note - finetune / 2 (64 units a semitone).
//   amigaPeriod(note, finetune)   the period table, 1712 for note 48, finetune between
//                                 neighbouring notes in 128ths.
//   volumeShape(instrument), panningShape(instrument)  the instrument's side of its volume
//                                 or panning envelope, as an EnvelopeShape.
//   stepEnvelope(channel, state, shape, flagBit)  one tick of the envelope `shape` whose
//                                 progress is `state`: sustain (held until note-off), loop
//                                 and end points as the shape's type bits (kEnvelopeSustain,
//                                 kEnvelopeLoop) say, 16.16 interpolation between points;
//                                 sets flagBit: kFlagVolume for the volume envelope,
//                                 kFlagPanning for the panning one.
//   setVolumeEnvelopePosition(channel, instrument, tick)  moves the volume envelope.
//   waveformValue(waveform, position)  0 sine, 1 ramp, 2 square: 0..255 at -32..31.
//   stepVibrato(channel)          periodDelta from the vibrato waveform (replaces it).
//   stepTremolo(channel)          volumeDelta from the tremolo waveform; advances it.
//   stepTremor(channel)           volumeDelta = -volume in the off phase; counts on.
//   stepAutoVibrato(channel, instrument)  adds the instrument's vibrato to periodDelta.
//   stepTonePortamento(channel)   moves the period towards portaTarget.
//   advanceVibrato(channel)       vibratoPosition += speed, wrapped to -32..31.
#pragma once
#include <cstdint>

struct Channel;
struct EnvelopeState;
struct EnvelopePoint;
struct Instrument;

// The instrument side of one envelope.
struct EnvelopeShape {
    uint8_t type;                // EnvelopeBits: kEnvelopeOn, kEnvelopeSustain, kEnvelopeLoop
    uint8_t points;              // how many of `point` are used
    const EnvelopePoint* point;  // (tick, value) pairs, ticks rising
    uint8_t loopEnd;             // point indices
    uint8_t loopStart;
    uint8_t sustain;
};

EnvelopeShape volumeShape(const Instrument& instrument);
EnvelopeShape panningShape(const Instrument& instrument);

int32_t linearPeriod(int note, int finetune);
int32_t amigaPeriod(int note, int finetune);
void stepEnvelope(Channel* channel, EnvelopeState* state, const EnvelopeShape& shape, uint8_t flagBit);
void setVolumeEnvelopePosition(Channel* channel, const Instrument& instrument, int position);
int waveformValue(int waveform, int8_t position);
void stepVibrato(Channel* channel);
void advanceVibrato(Channel* channel);
void stepTremolo(Channel* channel);
void stepTremor(Channel* channel);
void stepAutoVibrato(Channel* channel, const Instrument& instrument);
void stepTonePortamento(Channel* channel);
