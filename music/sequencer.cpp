// Rows, ticks and effects of the module player.
#include "music/sequencer.h"

#include "music/mixer.h"
#include "music/modulators.h"
#include "music/module.h"

namespace {

// The values of a cell's effect byte. Effects not listed here reach the default cases and do
// nothing.
enum Effect : uint8_t {
    kArpeggio = 0, kPortaUp = 1, kPortaDown = 2, kTonePorta = 3, kVibrato = 4, kTonePortaSlide = 5,
    kVibratoSlide = 6, kTremolo = 7, kSetPanning = 8, kSampleOffset = 9, kVolumeSlide = 10,
    kPositionJump = 11, kSetVolume = 12, kPatternBreak = 13, kExtended = 14, kSpeedTempo = 15,
    kGlobalVolume = 16, kGlobalVolumeSlide = 17, kKeyOffEffect = 20, kEnvelopePosition = 21,
    kPanningSlide = 25, kMultiRetrigger = 27, kTremor = 29, kExtraFinePorta = 33,
};

// The high nibble of an extended effect's parameter; the low nibble is its argument.
enum Extended : uint8_t {
    kFinePortaUp = 1, kFinePortaDown = 2, kVibratoWaveform = 4, kSetFinetune = 5, kPatternLoop = 6,
    kTremoloWaveform = 7, kCoarsePanning = 8, kRetrigger = 9, kFineVolumeUp = 10, kFineVolumeDown = 11,
    kNoteCut = 12, kNoteDelay = 13, kPatternDelay = 14,
};

// Portamento up stops at this period on every tick.
constexpr int32_t kMinPortaUpPeriod = 56;
// The upper four flag bits, which include kFlagRestart, survive a note delay. Trigger, frequency,
// volume and panning are cleared.
constexpr uint8_t kFlagsKeptByDelay = 0xF0;

// All zero: envelopes off, fadeout 0, every key-map entry 0, and resolve pairs it with the silent
// sample.
const Instrument emptyInstrument{};
const Pattern emptyPattern{64, nullptr};

struct Resolved {
    const Instrument* instrument;
    Sample* sample;
};

// What a row's values are before the row changes them (the note delay puts them back).
struct Kept {
    int32_t volume, period, pan;
};

// Per-row state shared by the channels of one row. A pattern loop only chooses the next
// row: the row being played keeps its own cells on all of its ticks.
struct RowState {
    // Set by a position jump so that a pattern break later in the same row keeps the jump's order.
    bool jumpSeen;
    int loopTo;  // the row a pattern loop goes back to; -1 for none
};

int clampTo(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// An instrument index past the count gives the empty pair. A note above 95 uses key-map entry 95.
// A key-map value of 16 or more, or a null slot, gives the silent sample.
Resolved resolve(const Module* m, const Channel& c) {
    if (c.instrument >= m->instrumentCount) return {&emptyInstrument, &emptySample};
    const Instrument& ins = m->instruments[c.instrument];
    const uint8_t slot = ins.keyMap[c.note < 96 ? c.note : 95];
    Sample* sample = slot < kMaxSamplesPerInstrument ? ins.samples[slot] : nullptr;
    return {&ins, sample ? sample : &emptySample};
}

// Bit 0 of the header flags chooses linear periods over the period table.
bool linearMode(const Module* m) { return m->flags & 1; }

int32_t notePeriodOf(const Module* m, int realNote, int finetune) {
    return linearMode(m) ? linearPeriod(realNote, finetune) : amigaPeriod(realNote, finetune);
}

// Each envelope steps only while its instrument has the on bit and its state has not stopped.
void stepEnvelopes(Channel& c, const Instrument& ins) {
    if ((ins.volumeType & kEnvelopeOn) && !c.volumeEnvelope.stopped)
        stepEnvelope(&c, &c.volumeEnvelope, volumeShape(ins), kFlagVolume);
    if ((ins.panningType & kEnvelopeOn) && !c.panningEnvelope.stopped)
        stepEnvelope(&c, &c.panningEnvelope, panningShape(ins), kFlagPanning);
}

// Runs only after key off. It lowers the 65536 set by resetChannelFromSample by the instrument's
// fadeout on every row and tick, floored at 0.
void fadeOut(Channel& c, const Instrument& ins) {
    if (!c.noteOff) return;
    c.fadeVolume -= ins.fadeout;
    if (c.fadeVolume < 0) c.fadeVolume = 0;
    c.flags |= kFlagVolume;
}

// The high nibble wins when both are set: 0x23 slides up by 2 only. The volume flag is set even
// when both nibbles are 0.
void volumeSlide(Channel& c) {
    const int up = c.volumeSlideMemory >> 4, down = c.volumeSlideMemory & 15;
    if (up) c.volume = c.volume + up > 64 ? 64 : c.volume + up;
    else if (down) c.volume = c.volume - down < 0 ? 0 : c.volume - down;
    c.flags |= kFlagVolume;
}

// Mode 0 leaves the volume alone. The table adds or subtracts. Modes 6, 7, 14 and 15 scale
// instead: volume 30 becomes 20, 15, 45 and 60. Any result is clamped to 0..64, so mode 15 at 40
// gives 64.
void multiRetriggerVolume(Channel& c) {
    const int mode = c.retrigVolumeMode;
    if (mode == 0) return;
    static const int kAdd[16] = {0, -1, -2, -4, -8, -16, 0, 0, 0, 1, 2, 4, 8, 16, 0, 0};
    int v = c.volume + kAdd[mode];
    if (mode == 6) v = 2 * c.volume / 3;
    else if (mode == 7) v = c.volume >> 1;
    else if (mode == 14) v = c.volume * 3 / 2;
    else if (mode == 15) v = c.volume * 2;
    c.volume = clampTo(v, 0, 64);
    c.flags |= kFlagVolume;
}

void extendedRow(Module* m, Channel& c, int px, int py, Sample* sample, const Kept& kept, RowState& rs, int row) {
    switch (px) {
        case kFinePortaUp:
            if (py) c.finePortaUpMemory = uint8_t(py);
            // Fine portamento moves the period once per row, 4 units per parameter step. A zero
            // parameter repeats the remembered step.
            c.period -= c.finePortaUpMemory * 4;
            break;
        case kFinePortaDown:
            if (py) c.finePortaDownMemory = uint8_t(py);
            c.period += c.finePortaDownMemory * 4;
            break;
        // The vibrato waveform takes the low nibble of waveControl and the tremolo waveform the
        // high one. resetChannelFromSample restarts a position only when its nibble is below 4.
        case kVibratoWaveform: c.waveControl = uint8_t((c.waveControl & 0xF0) | py); break;
        case kSetFinetune:
            if (sample != &emptySample) sample->finetune = int8_t(py);  // the shared silent sample stays zero
            break;
        // An argument of 0 marks the row to return to. The first loop with argument x loads x, and
        // each later pass counts down, returning while the count is nonzero. With an argument of 2
        // the section plays three times, and the count ends at 0, ready for the next loop.
        case kPatternLoop:
            if (py == 0) {
                c.loopRow = row;
            } else {
                c.loopCount = c.loopCount == 0 ? py : c.loopCount - 1;
                if (c.loopCount != 0) rs.loopTo = c.loopRow;
            }
            break;
        case kTremoloWaveform: c.waveControl = uint8_t((c.waveControl & 0x0F) | py << 4); break;
        case kCoarsePanning:
            // Pan 0..240 in steps of 16.
            c.pan = py * 16;
            c.flags |= kFlagPanning;
            break;
        case kFineVolumeUp:
            if (py) c.fineVolumeMemory = uint8_t(py);
            c.volume = c.volume + c.fineVolumeMemory > 64 ? 64 : c.volume + c.fineVolumeMemory;
            c.flags |= kFlagVolume;
            break;
        case kFineVolumeDown:
            if (py) c.fineVolumeMemory = uint8_t(py);
            c.volume = c.volume - c.fineVolumeMemory < 0 ? 0 : c.volume - c.fineVolumeMemory;
            c.flags |= kFlagVolume;
            break;
        // Undoes this row's volume, period and pan and clears its update flags. The delayed note
        // then starts on tick py through extendedTick.
        case kNoteDelay:
            c.flags &= kFlagsKeptByDelay;
            c.volume = kept.volume;
            c.period = kept.period;
            c.pan = kept.pan;
            break;
        // Lengthens only this row: with speed 6, an argument of 2 adds 12 ticks, so the row lasts
        // 18. processTick clears it when the row ends.
        case kPatternDelay: m->patternDelay = py * m->speed; break;
        default: break;
    }
}

// The row-tick part of each effect. Memories take the parameter only when it is nonzero, so 0
// repeats the last value.
void effectRow(Module* m, Channel& c, const Cell& cell, const Resolved& r, const Kept& kept, RowState& rs,
               int row) {
    const int p = cell.parameter, px = p >> 4, py = p & 15;
    switch (cell.effect) {
        case kPortaUp:
            if (p) c.portaUpMemory = uint8_t(p);
            break;
        case kPortaDown:
            if (p) c.portaDownMemory = uint8_t(p);
            break;
        case kTonePorta:
            if (p) c.portaSpeed = uint8_t(p);
            // The target is the period of this row's note, or of the last note when the row has
            // none. Clearing trigger and frequency keeps the sample playing at its current period
            // on this row.
            c.portaTarget = c.notePeriod;
            c.flags &= uint8_t(~(kFlagTrigger | kFlagFrequency));
            break;
        case kVibrato:
            if (px) c.vibratoSpeed = uint8_t(px);
            if (py) c.vibratoDepth = uint8_t(py);
            // Applies the vibrato value at the current position; the position advances only on the
            // later ticks.
            stepVibrato(&c);
            break;
        case kTonePortaSlide:
            c.portaTarget = c.notePeriod;
            // The parameter here is the volume slide, while the portamento speed is kept from
            // before.
            if (p) c.volumeSlideMemory = uint8_t(p);
            c.flags &= uint8_t(~(kFlagTrigger | kFlagFrequency));
            break;
        case kVibratoSlide:
            if (p) c.volumeSlideMemory = uint8_t(p);
            stepVibrato(&c);
            break;
        case kTremolo:
            if (px) c.tremoloSpeed = uint8_t(px);
            if (py) c.tremoloDepth = uint8_t(py);
            break;
        case kSetPanning:
            c.pan = p;
            c.flags |= kFlagPanning;
            break;
        case kSampleOffset: {
            if (p) c.sampleOffset = p;
            // The parameter counts 256-sample units: 0x10 starts at sample 4096. For a non-looping
            // sample the loop spans the whole sample, so with length 3000 that offset is past the
            // end and the note restarts instead of being triggered.
            const uint32_t offset = uint32_t(c.sampleOffset) * 256;
            if (uint64_t(offset) >= uint64_t(r.sample->loopStart) + r.sample->loopLength) {
                c.flags &= uint8_t(~kFlagTrigger);
                c.flags |= kFlagRestart;
            } else {
                c.voice->startOffset = offset;
            }
            break;
        }
        case kVolumeSlide:
            if (p) c.volumeSlideMemory = uint8_t(p);
            break;
        case kPositionJump:
            // An order at or past the song length goes to order 0. Every jump starts at row 0.
            m->nextOrder = p < m->songLength ? p : 0;
            m->nextRow = 0;
            rs.jumpSeen = true;
            break;
        case kSetVolume:
            c.volume = p;
            c.flags |= kFlagVolume;
            break;
        case kPatternBreak: {
            // The parameter is read as two decimal digits: 0x32 is row 32. A row above 63 becomes
            // row 0.
            const int target = px * 10 + py;
            m->nextRow = target <= 63 ? target : 0;
            // A jump earlier in the row keeps its order; otherwise the break goes to the next
            // order, wrapping to 0 at the song's end.
            if (!rs.jumpSeen) m->nextOrder = m->order + 1;
            if (m->nextOrder >= m->songLength) m->nextOrder = 0;
            break;
        }
        case kExtended: extendedRow(m, c, px, py, r.sample, kept, rs, row); break;
        case kSpeedTempo:
            // Values 0..31 set the speed, and larger values set the tempo.
            if (p < 32) m->speed = p;
            else setTempo(m, p);
            break;
        case kGlobalVolume:
            m->globalVolume = p > 64 ? 64 : p;
            c.flags |= kFlagVolume;
            break;
        case kGlobalVolumeSlide:
            if (p) m->globalVolumeSlideMemory = uint8_t(p);
            break;
        case kEnvelopePosition:
            if (r.instrument->volumeType & kEnvelopeOn) setVolumeEnvelopePosition(&c, *r.instrument, p);
            break;
        case kPanningSlide:
            if (p) c.panSlideMemory = uint8_t(p);
            c.flags |= kFlagPanning;
            break;
        case kMultiRetrigger:
            if (p) {
                c.retrigVolumeMode = uint8_t(px);
                c.retrigInterval = uint8_t(py);
            }
            break;
        case kTremor:
            if (p) {
                // Both counts are nibble + 1 ticks: 0x23 is on for 3 ticks and off for 4.
                c.tremorOn = uint8_t(px + 1);
                c.tremorOff = uint8_t(py + 1);
            }
            stepTremor(&c);
            break;
        case kExtraFinePorta:
            // 1 unit per parameter step, once per row. A high nibble other than 1 or 2 does
            // nothing.
            if (px == 1) {
                if (py) c.extraFineUpMemory = uint8_t(py);
                c.period -= c.extraFineUpMemory;
            } else if (px == 2) {
                if (py) c.extraFineDownMemory = uint8_t(py);
                c.period += c.extraFineDownMemory;
            }
            break;
        default: break;
    }
}

// Runs on ticks after the row tick. Retrigger fires every py ticks: with 3 it fires on tick 3, and
// py 0 never fires. Note cut at tick 0 never happens here, since these ticks start at 1.
void extendedTick(Module* m, Channel& c, const Cell& cell, int py, const Sample& sample) {
    switch (cell.parameter >> 4) {
        case kRetrigger:
            if (py && m->tick % py == 0) c.flags |= kFlagTrigger | kFlagFrequency | kFlagVolume;
            break;
        case kNoteCut:
            if (m->tick == py) {
                c.volume = 0;
                c.flags |= kFlagVolume;
            }
            break;
        case kNoteDelay:
            // On tick py the row's note starts as processRow would start it. Other ticks clear the
            // flags this tick has set so far.
            if (m->tick == py) {
                resetChannelFromSample(&c, sample);
                c.period = c.notePeriod;
                c.flags |= kFlagFrequency;
                if (cell.volume) volumeColumnRow(&c, cell.volume);
                c.flags |= kFlagTrigger;
            } else {
                c.flags &= kFlagsKeptByDelay;
            }
            break;
        default: break;
    }
}

void effectTick(Module* m, Channel& c, const Cell& cell, const Resolved& r) {
    const int p = cell.parameter, px = p >> 4, py = p & 15;
    switch (cell.effect) {
        case kArpeggio: {
            if (!p) break;
            // Ticks cycle base note, +px, +py. With parameter 0x47 on tick 4, t is 1, so a linear
            // module gets a period delta of 4 × 64 = 256.
            const int t = m->tick % 3;
            const int x = t == 1 ? px : t == 2 ? py : 0;
            c.periodDelta = linearMode(m) ? x * 64
                                          : amigaPeriod(c.realNote + x, r.sample->finetune) -
                                                amigaPeriod(c.realNote, r.sample->finetune);
            c.flags |= kFlagFrequency;
            break;
        }
        case kPortaUp:
            // 4 period units per parameter step on every tick. Only the upward direction has a
            // floor.
            c.period -= c.portaUpMemory * 4;
            if (c.period < kMinPortaUpPeriod) c.period = kMinPortaUpPeriod;
            c.periodDelta = 0;
            c.flags |= kFlagFrequency;
            break;
        case kPortaDown:
            c.period += c.portaDownMemory * 4;
            c.periodDelta = 0;
            c.flags |= kFlagFrequency;
            break;
        case kTonePorta:
            c.periodDelta = 0;
            stepTonePortamento(&c);
            break;
        case kVibrato:
            stepVibrato(&c);
            // Uses the current position, then advances it for the next tick.
            advanceVibrato(&c);
            break;
        case kTonePortaSlide:
            c.periodDelta = 0;
            stepTonePortamento(&c);
            volumeSlide(c);
            break;
        case kVibratoSlide:
            stepVibrato(&c);
            advanceVibrato(&c);
            volumeSlide(c);
            break;
        case kTremolo: stepTremolo(&c); break;
        case kVolumeSlide: volumeSlide(c); break;
        case kExtended: extendedTick(m, c, cell, py, *r.sample); break;
        case kGlobalVolumeSlide: {
            const int up = m->globalVolumeSlideMemory >> 4, down = m->globalVolumeSlideMemory & 15;
            // Same nibble rule as volumeSlide, within 0..64.
            if (up) m->globalVolume = m->globalVolume + up > 64 ? 64 : m->globalVolume + up;
            else if (down) m->globalVolume = m->globalVolume - down < 0 ? 0 : m->globalVolume - down;
            break;
        }
        case kPanningSlide: {
            const int up = c.panSlideMemory >> 4, down = c.panSlideMemory & 15;
            // Same nibble rule, within 0..255.
            if (up) c.pan = c.pan + up > 255 ? 255 : c.pan + up;
            else if (down) c.pan = c.pan - down < 0 ? 0 : c.pan - down;
            c.flags |= kFlagPanning;
            break;
        }
        case kMultiRetrigger:
            // With interval 2 and speed 6, the volume changes and the note retriggers on ticks 2
            // and 4.
            if (c.retrigInterval && m->tick % c.retrigInterval == 0) {
                multiRetriggerVolume(c);
                c.flags |= kFlagTrigger;
            }
            break;
        case kTremor: stepTremor(&c); break;
        default: break;
    }
}

// Runs on ticks after the row tick. 0x6 and 0x7 slide on every tick, while 0x8 and 0x9 acted only
// on the row. 0xB and 0xF use the speeds set earlier.
void volumeColumnTick(Channel& c, uint8_t v) {
    const int low = v & 15;
    switch (v >> 4) {
        case 0x6:
            c.volume = c.volume - low < 0 ? 0 : c.volume - low;
            c.flags |= kFlagVolume;
            break;
        case 0x7:
            c.volume = c.volume + low > 64 ? 64 : c.volume + low;
            c.flags |= kFlagVolume;
            break;
        case 0xB:
            c.vibratoDepth = uint8_t(low);
            stepVibrato(&c);
            advanceVibrato(&c);
            break;
        case 0xD:
            c.pan -= low;
            c.flags |= kFlagPanning;
            break;
        case 0xE:
            c.pan += low;
            c.flags |= kFlagPanning;
            break;
        case 0xF: stepTonePortamento(&c); break;
        default: break;
    }
}

}  // namespace

const Pattern& patternOfOrder(const Module* m, int order) {
    // The order is masked to 0..255. A pattern number with no slot plays as an empty 64-row
    // pattern.
    const int number = m->orders[order & 255];
    return number < m->patternSlots ? m->patterns[number] : emptyPattern;
}

// Out-of-range rows or a pattern without cells give an empty cell. Cells are row-major: row 2,
// channel 3 of 8 channels is index 19.
Cell cellAt(const Pattern& pattern, int row, int channel, int channelCount) {
    if (!pattern.cells || row < 0 || row >= pattern.rows) return Cell{};
    return pattern.cells[row * channelCount + channel];
}

void resetChannelFromSample(Channel* c, const Sample& s) {
    c->volume = s.volume;
    c->pan = s.pan;
    // The volume envelope value starts at its full 64 and the panning value at 32, with fadeVolume
    // at full 65536.
    c->volumeEnvelope = {0, 0, 0, 64, 0, 0};
    c->panningEnvelope = {0, 0, 0, 32, 0, 0};
    c->noteOff = 0;
    c->fadeVolume = 65536;
    c->autoVibratoSweep = 0;
    c->autoVibratoPosition = 0;
    // A waveform nibble of 4 or more keeps the position across notes.
    if ((c->waveControl & 15) < 4) c->vibratoPosition = 0;
    if ((c->waveControl >> 4) < 4) c->tremoloPosition = 0;
    c->tremorCount = 0;
    c->flags |= kFlagVolume | kFlagPanning;
}

void volumeColumnRow(Channel* c, uint8_t v) {
    const int low = v & 15;
    // 0x10..0x50 set volume 0..64: 0x30 sets 32.
    if (v >= 0x10 && v <= 0x50) {
        c->volume = v - 16;
        c->flags |= kFlagVolume;
        return;
    }
    switch (v >> 4) {
        case 0x6:
        case 0x8:
            c->volume = c->volume - low < 0 ? 0 : c->volume - low;
            c->flags |= kFlagVolume;
            break;
        case 0x7:
        case 0x9:
            c->volume = c->volume + low > 64 ? 64 : c->volume + low;
            c->flags |= kFlagVolume;
            break;
        case 0xA: c->vibratoSpeed = uint8_t(low); break;
        case 0xB: c->vibratoDepth = uint8_t(low); break;
        case 0xC:
            c->pan = low * 16;
            c->flags |= kFlagPanning;
            break;
        case 0xD:
            c->pan -= low;
            c->flags |= kFlagPanning;
            break;
        case 0xE:
            c->pan += low;
            c->flags |= kFlagPanning;
            break;
        case 0xF:
            // The speed is low × 16. Unlike effect 3, only the trigger is cleared here.
            if (low) c->portaSpeed = uint8_t(low * 16);
            c->portaTarget = c->notePeriod;
            c->flags &= uint8_t(~kFlagTrigger);
            break;
        default: break;
    }
}

void processRow(Module* m) {
    // -1 means no jump, break or loop yet; processTick then chooses the next row.
    m->nextOrder = -1;
    m->nextRow = -1;
    RowState rs{false, -1};
    const int row = m->row;
    const Pattern& pattern = patternOfOrder(m, m->order);
    for (int ch = 0; ch < m->channelCount; ++ch) {
        Channel& c = modulePlayer.channels[ch];
        const Cell cell = cellAt(pattern, row, ch, m->channelCount);
        // A tone-portamento cell changes neither note nor instrument, so the playing sample stays.
        // Its note only sets the target period.
        const bool portaNote = cell.effect == kTonePorta || cell.effect == kTonePortaSlide;
        const bool hasNote = cell.note != 0 && cell.note != kKeyOff;
        if (cell.instrument && !portaNote) c.instrument = uint8_t(cell.instrument - 1);
        if (hasNote && !portaNote) c.note = uint8_t(cell.note - 1);
        const Resolved r = resolve(m, c);
        // Taken before anything on the row changes the channel; a note delay restores these
        // values.
        const Kept kept{c.volume, c.period, c.pan};

        // Leaving tremolo keeps the volume offset of its last tick.
        if (c.lastEffect == kTremolo && cell.effect != kTremolo) c.volume += c.volumeDelta;
        c.lastEffect = cell.effect;
        c.volumeDelta = 0;
        c.flags = 0;
        if (hasNote) {
            c.realNote = uint8_t(cell.note + r.sample->relativeNote - 1);
            c.notePeriod = notePeriodOf(m, c.realNote, r.sample->finetune);
            if (!portaNote) c.period = c.notePeriod;
            c.flags = kFlagTrigger;
        }
        // Every row updates frequency and volume, whatever the cell holds.
        c.flags |= kFlagFrequency | kFlagVolume;
        c.periodDelta = 0;
        // An instrument number resets volume, pan, envelopes and fade from the resolved sample,
        // even without a note.
        if (cell.instrument) resetChannelFromSample(&c, *r.sample);
        if (cell.volume) volumeColumnRow(&c, cell.volume);
        if (cell.note == kKeyOff || cell.effect == kKeyOffEffect) c.noteOff = 1;
        // With no volume envelope, key off silences at once through an envelope value of 0.
        if ((r.instrument->volumeType & kEnvelopeOn) == 0 && c.noteOff) c.volumeEnvelope.value = 0;
        stepEnvelopes(c, *r.instrument);
        fadeOut(c, *r.instrument);
        // Effects run after envelopes and fade so that their flags and deltas reach updateVoice in
        // the same call.
        effectRow(m, c, cell, r, kept, rs, row);
        stepAutoVibrato(&c, *r.instrument);
        updateVoice(&c, r.sample, m);
    }
    // A jump or break of this row, on any channel, wins over a loop.
    if (rs.loopTo >= 0 && m->nextRow == -1) m->nextRow = rs.loopTo;
}

// Later ticks re-read the row's cell but keep the note and instrument the row chose. The deltas
// and flags start from zero on each tick.
void processEffectTick(Module* m) {
    const Pattern& pattern = patternOfOrder(m, m->order);
    for (int ch = 0; ch < m->channelCount; ++ch) {
        Channel& c = modulePlayer.channels[ch];
        const Cell cell = cellAt(pattern, m->row, ch, m->channelCount);
        const Resolved r = resolve(m, c);
        c.volumeDelta = 0;
        c.periodDelta = 0;
        c.flags = 0;
        stepEnvelopes(c, *r.instrument);
        fadeOut(c, *r.instrument);
        volumeColumnTick(c, cell.volume);
        effectTick(m, c, cell, r);
        stepAutoVibrato(&c, *r.instrument);
        updateVoice(&c, r.sample, m);
    }
}

void processTick(Module* m) {
    // On tick 0 a pending order or row applies first, then the row plays.
    if (m->tick == 0) {
        if (m->nextOrder >= 0) m->order = m->nextOrder;
        if (m->nextRow >= 0) m->row = m->nextRow;
        if (m->row >= patternOfOrder(m, m->order).rows) m->row = 0;  // a jump past the pattern's end
        processRow(m);
        // With no jump, break or loop, play the next row. Past the pattern's end, play the next
        // order, and past the song's end, the restart position while counting one more loop. With
        // song length 3, the last row of order 2 leads to the restart position.
        if (m->nextRow == -1) {
            m->nextRow = m->row + 1;
            if (m->nextRow >= patternOfOrder(m, m->order).rows) {
                m->nextOrder = m->order + 1;
                if (m->nextOrder >= m->songLength) {
                    m->nextOrder = m->restartPosition;
                    m->loopCount += 1;
                }
                m->nextRow = 0;
            }
        }
    } else {
        processEffectTick(m);
    }
    m->tick += 1;
    // A row lasts speed + patternDelay ticks, and then the delay is cleared.
    if (m->tick >= m->speed + m->patternDelay) {
        m->patternDelay = 0;
        m->tick = 0;
    }
}
