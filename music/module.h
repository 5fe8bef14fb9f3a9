// module.h: the records of a loaded tracker module and of its playback state.
//
// A Module is filled by loadModule (module_loader.h), its sample data completed by
// importGmSamples (song_source.h), played row by row by the sequencer (sequencer.h)
// and mixed through the voices of the mixer (mixer.h). All records are plain data;
// every allocation belongs to the Module and is released by freeModule.
//
//   Cell        one pattern cell: note (0 none, 1..96, 255 key off), instrument + 1,
//               volume-column byte, effect, parameter.
//   Pattern     rows and rows x channelCount cells (null cells: every cell is empty).
//   Sample      16-bit data with length + 8 values (the last 16 bytes zero), loop in
//               sample units, loop mode 1 none, 2 forward, 4 ping-pong (0 only in
//               emptySample).
//   Instrument  up to 16 samples (unused slots point at emptySample), key map,
//               envelopes, auto-vibrato and fadeout.
//   Channel     the sequencer's per-channel state; voice is the mixer voice it owns.
//   Module      loader fields, then playback fields.
#pragma once
#include <cstdint>

struct Voice;
struct Module;

constexpr int kMaxChannels = 32;
constexpr int kMaxSamplesPerInstrument = 16;
constexpr int kEnvelopeStorage = 20;
constexpr int kEnvelopeFilePoints = 12;
constexpr int kKeyOff = 255;

enum LoopMode : uint8_t { kLoopNone = 1, kLoopForward = 2, kLoopPingPong = 4 };
enum EnvelopeBits : uint8_t { kEnvelopeOn = 1, kEnvelopeSustain = 2, kEnvelopeLoop = 4 };
enum ChannelFlags : uint8_t {
    kFlagFrequency = 1,
    kFlagVolume = 2,
    kFlagPanning = 4,
    kFlagTrigger = 8,
    kFlagRestart = 0x20,
};
enum SampleTypeBits : uint8_t {
    kTypeForwardLoop = 0x01,
    kTypePingPongLoop = 0x02,
    kType16Bit = 0x10,
    kTypeImport = 0x20,
};

struct Cell {
    uint8_t note;
    uint8_t instrument;
    uint8_t volume;
    uint8_t effect;
    uint8_t parameter;
};

struct Pattern {
    int32_t rows;
    Cell* cells;
};

struct Sample {
    int16_t* data;
    char name[22];
    uint32_t length;
    uint32_t loopStart;
    uint32_t loopLength;
    uint8_t volume;
    int8_t finetune;
    int32_t pan;
    uint8_t bits;
    uint8_t loopMode;
    uint8_t rawType;
    int8_t relativeNote;
};

struct EnvelopePoint {
    uint16_t x;
    uint16_t y;
};

struct Instrument {
    int32_t sampleCount;
    Sample* samples[kMaxSamplesPerInstrument];
    uint8_t keyMap[96];
    EnvelopePoint volumeEnvelope[kEnvelopeStorage];
    EnvelopePoint panningEnvelope[kEnvelopeStorage];
    uint8_t volumePoints;
    uint8_t panningPoints;
    uint8_t volumeSustain;
    uint8_t volumeLoopStart;
    uint8_t volumeLoopEnd;
    uint8_t panningSustain;
    uint8_t panningLoopStart;
    uint8_t panningLoopEnd;
    uint8_t volumeType;
    uint8_t panningType;
    uint8_t autoVibratoType;
    uint8_t autoVibratoSweep;
    uint8_t autoVibratoDepth;
    uint8_t autoVibratoRate;
    uint16_t fadeout;
};

// One envelope's running state: point index, tick, 16.16 value, current value, step.
struct EnvelopeState {
    int32_t tick;
    int32_t index;
    int32_t value16;
    int32_t value;
    int32_t step;
    uint8_t stopped;
};

struct Channel {
    uint8_t note;
    uint8_t flags;
    Voice* voice;
    int32_t period;
    int32_t volume;
    int32_t pan;
    int32_t volumeDelta;
    int32_t periodDelta;
    EnvelopeState volumeEnvelope;
    EnvelopeState panningEnvelope;
    int32_t fadeVolume;
    int32_t autoVibratoPosition;
    int32_t autoVibratoSweep;
    uint8_t noteOff;
    uint8_t instrument;
    uint8_t realNote;
    int32_t notePeriod;
    uint8_t lastEffect;
    int32_t sampleOffset;
    uint8_t portaDownMemory;
    uint8_t portaUpMemory;
    uint8_t extraFineDownMemory;
    uint8_t extraFineUpMemory;
    uint8_t volumeSlideMemory;
    uint8_t panSlideMemory;
    uint8_t retrigVolumeMode;
    uint8_t retrigInterval;
    int32_t portaTarget;
    uint8_t portaSpeed;
    int8_t vibratoPosition;
    uint8_t vibratoSpeed;
    uint8_t vibratoDepth;
    int8_t tremoloPosition;
    uint8_t tremoloSpeed;
    uint8_t tremoloDepth;
    uint8_t tremorCount;
    uint8_t tremorOn;
    uint8_t tremorOff;
    int32_t loopRow;
    int32_t loopCount;
    uint8_t waveControl;
    uint8_t fineVolumeMemory;
    uint8_t finePortaUpMemory;
    uint8_t finePortaDownMemory;
};

using TickProcedure = void (*)(Module*);

struct Module {
    // Loader fields.
    Pattern* patterns;
    Instrument* instruments;
    int32_t samplesLeftInTick;
    int32_t samplesPerTick;
    int16_t songLength;
    int16_t restartPosition;
    int16_t channelCount;
    int32_t patternsReferenced;
    int32_t patternSlots;
    int16_t instrumentCount;
    int16_t flags;
    int16_t defaultSpeed;
    int16_t defaultTempo;
    uint8_t orders[256];
    uint8_t defaultGlobalVolume;
    TickProcedure tickProcedure;
    // Playback fields.
    int32_t globalVolume;
    uint8_t globalVolumeSlideMemory;
    int32_t tick;
    int32_t speed;
    int32_t tempo;
    int32_t row;
    int32_t order;
    int32_t patternDelay;
    int32_t nextRow;
    int32_t nextOrder;
    int32_t loopCount;
};

// The shared silent sample: no data, length 0, loop mode 0. Never freed.
extern Sample emptySample;
