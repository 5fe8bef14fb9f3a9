// song_format.h: the readable score and the "song.bin" it compiles into.
//
//   parseScore(text, list, &score, &error)   reads a score (format below) whose instruments
//       are those of the instrument list, in list order; false with "line N: ..." on errors.
//   tuneToBank(wave, transpose, &relativeNote, &finetune)  the module's relative note and
//       finetune that make note C-4 sound at MIDI key 60 + transpose with this bank wave.
//   buildSong(score, list, waves, &song, &error)  writes the container: header length byte,
//       one 16-byte range entry per instrument (bank wave start and end in 16-bit units,
//       the wave's fingerprintBytes, a zero word),
//       then the module, whose samples have length 0 and the bank-import flag; false when
//       the bank does not hold the listed waves.
//
// Score format (one statement a line, '#' starts a comment):
//   channels N | speed N | tempo N | frequencies linear|amiga | restart N | orders P P ...
//   instrument NAME            starts an instrument block; its lines follow:
//     volume V (0..64)  panning P (0..255)  transpose SEMITONES  fadeout F
//     volume-envelope TICK:VALUE ... [sustain I] [loop A B]   (same for panning-envelope)
//     vibrato sine|square|rampdown|rampup SWEEP DEPTH RATE
//     loop bank|none             keep the bank wave's loop, or play the wave once
//   pattern N rows R           starts a pattern; its rows follow, in increasing order:
//     ROW | CH CELL... | CH CELL...
//   A cell lists any of: a note (C-4, F#2, off), an instrument name, a volume (v0..v64)
//   and an effect (effect digit or letter plus two hex digits: F03, D00, ED2).
#pragma once

#include "tools/generators/bank_format.h"

#include <cstdint>
#include <string>
#include <vector>

struct ScorePoint {
    int tick = 0;
    int value = 0;
};

struct Envelope {
    std::vector<ScorePoint> points;  // at most 12; off when empty
    int sustain = -1;
    int loopStart = -1, loopEnd = -1;
};

struct ScoreInstrument {
    std::string name;
    int volume = 64;
    int panning = 128;
    int transpose = 0;
    int fadeout = 0;
    Envelope volumeEnvelope, panningEnvelope;
    int vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    bool loop = true;
};

struct ScoreCell {
    uint8_t note = 0;  // 1..96, 97 key off
    uint8_t instrument = 0;
    uint8_t volume = 0;
    uint8_t effect = 0;
    uint8_t parameter = 0;
};

struct ScorePattern {
    int rows = 64;
    std::vector<ScoreCell> cells;  // rows x channels
    bool defined = false;
};

struct Score {
    int channels = 0;
    int speed = 6;
    int tempo = 125;
    bool linear = true;
    int restart = 0;
    std::vector<int> orders;
    std::vector<ScoreInstrument> instruments;  // list order
    std::vector<ScorePattern> patterns;        // by pattern number
};

bool parseScore(const std::string& text, const std::vector<BankInstrument>& list, Score* score,
                std::string* error);
void tuneToBank(const BankWave& wave, int transpose, int* relativeNote, int* finetune);
bool buildSong(const Score& score, const std::vector<BankInstrument>& list,
               const std::vector<BankWave>& waves, std::vector<uint8_t>* song,
               std::string* error);
