/*
 * Parses the score text into a Score and writes song.bin: a range table of where each instrument's
 * wave lies in the bank, followed by a module with header, order table, packed patterns and one
 * instrument per bank wave. parseScore seeds one score instrument per instrument-list entry, in
 * list order, then passes each line to parseStatement, which keeps the current instrument, pattern
 * and last row between calls. buildSong requires the bank waves, the list and the score
 * instruments to match index by index. Its samples carry no data of their own; tuneToBank and the
 * bank wave's loop supply their pitch and loop.
 */
#include "tools/generators/song_format.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// 276 is the 4-byte size field, eight 16-bit fields and the 256-byte order table that buildSong
// writes.
constexpr uint32_t kModuleHeaderSize = 276;     // from byte 60 to the end of the order table
// buildSong writes 241 bytes of fields and pads with zeros up to this size.
constexpr uint32_t kInstrumentHeaderSize = 263;
// Three 32-bit words, six single bytes and a 22-byte name.
constexpr uint32_t kSampleHeaderSize = 40;
// Sample type flags, ORed into one byte in buildSong.
constexpr uint8_t kSample16Bit = 0x10, kSampleImport = 0x20, kSampleForwardLoop = 0x01;
// kMaxRows also bounds row numbers to 0..255.
constexpr int kMaxChannels = 32, kMaxEnvelopePoints = 12, kMaxRows = 256;

// Blank text gives an empty vector, which parseScore skips as an empty line.
std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Bounds are inclusive; an empty word or any trailing character, as in "12x", fails, and a number
// too large for long saturates and then fails the bound check.
bool toInt(const std::string& word, int low, int high, int* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (*end != 0 || v < low || v > high) return false;
    *value = int(v);
    return true;
}

int hexDigit(char c) {
    // Only uppercase hex digits count, so "f03" is no effect.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "C-4", "F#2" give 1..96 (C-0 is 1); "off" gives the key-off note 97.
bool parseNote(const std::string& word, uint8_t* note) {
    if (word == "off") {
        *note = 97;
        return true;
    }
    // A letter's index in this string is its semitone: C 0, D 2, E 4, F 5, G 7, A 9, B 11; the
    // blanks stand for the sharps.
    static const char kLetters[] = "C D EF G A B";
    const char* letter = word.size() == 3 ? std::strchr(kLetters, word[0]) : nullptr;
    // A blank found by strchr is rejected; octaves run 0..7.
    if (!letter || word[0] == ' ' || (word[1] != '-' && word[1] != '#') || word[2] < '0' ||
        word[2] > '7')
        return false;
    const int semitone = int(letter - kLetters) + (word[1] == '#' ? 1 : 0);
    // There is no E# or B#, and no flats.
    if (word[1] == '#' && (word[0] == 'E' || word[0] == 'B')) return false;
    *note = uint8_t((word[2] - '0') * 12 + semitone + 1);
    return true;
}

// "F03": effect F (15) with parameter 0x03; effects 0..9 and A..Z are 0..35.
bool parseEffect(const std::string& word, uint8_t* effect, uint8_t* parameter) {
    if (word.size() != 3) return false;
    const char e = word[0];
    const int hi = hexDigit(word[1]), lo = hexDigit(word[2]);
    if (hi < 0 || lo < 0) return false;
    // Effect letters map past the digits, so "C40" is effect 12 with parameter 0x40.
    if (e >= '0' && e <= '9') *effect = uint8_t(e - '0');
    else if (e >= 'A' && e <= 'Z') *effect = uint8_t(e - 'A' + 10);
    else return false;
    *parameter = uint8_t(hi * 16 + lo);
    return true;
}

// Word 0 is the setting name and is skipped; the rest, in any order, are TICK:VALUE points with
// rising ticks, "sustain N" and "loop A B". For example, `volume-envelope 0:64 10:48 40:0 sustain
// 1` gives three points, sustaining at point 1.
bool parseEnvelope(const std::vector<std::string>& words, Envelope* envelope, std::string* why) {
    // Only the points are cleared; sustain and loop keep their earlier values unless this line
    // sets them.
    envelope->points.clear();
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "sustain") {
            if (i + 1 >= words.size() || !toInt(words[i + 1], 0, kMaxEnvelopePoints - 1, &envelope->sustain)) {
                *why = "sustain needs a point index";
                return false;
            }
            ++i;
        } else if (w == "loop") {
            // The end index's lower bound is the start index, so a loop ending before it starts
            // fails.
            if (i + 2 >= words.size() || !toInt(words[i + 1], 0, kMaxEnvelopePoints - 1, &envelope->loopStart) ||
                !toInt(words[i + 2], envelope->loopStart, kMaxEnvelopePoints - 1, &envelope->loopEnd)) {
                *why = "loop needs two point indices";
                return false;
            }
            i += 2;
        } else {
            const size_t colon = w.find(':');
            ScorePoint p;
            if (colon == std::string::npos || !toInt(w.substr(0, colon), 0, 65535, &p.tick) ||
                !toInt(w.substr(colon + 1), 0, 64, &p.value)) {
                *why = "envelope points are TICK:VALUE with values 0..64";
                return false;
            }
            if (!envelope->points.empty() && p.tick <= envelope->points.back().tick) {
                *why = "envelope ticks must increase";
                return false;
            }
            envelope->points.push_back(p);
        }
    }
    const int count = int(envelope->points.size());
    // loopStart never exceeds loopEnd, so checking loopEnd also keeps loopStart on an existing
    // point.
    if (count < 2 || count > kMaxEnvelopePoints || envelope->sustain >= count || envelope->loopEnd >= count) {
        *why = "an envelope has 2..12 points and its sustain and loop name existing points";
        return false;
    }
    return true;
}

bool parseInstrumentLine(const std::vector<std::string>& w, ScoreInstrument* in, std::string* why) {
    const std::string& key = w[0];
    static const char* kVibratos[] = {"sine", "square", "rampdown", "rampup"};
    if (key == "volume-envelope") return parseEnvelope(w, &in->volumeEnvelope, why);
    if (key == "panning-envelope") return parseEnvelope(w, &in->panningEnvelope, why);
    // "loop bank" lets buildSong use the bank wave's loop; "none" plays the wave without one.
    if (key == "loop" && w.size() == 2 && (w[1] == "bank" || w[1] == "none")) {
        in->loop = w[1] == "bank";
        return true;
    }
    if (key == "vibrato" && w.size() == 5) {
        for (int t = 0; t < 4; ++t)
            if (w[1] == kVibratos[t]) in->vibratoType = t;
        // If the type word matched no name, this comparison fails, so an unknown type is rejected.
        if ((w[1] == kVibratos[in->vibratoType]) && toInt(w[2], 0, 255, &in->vibratoSweep) &&
            toInt(w[3], 0, 15, &in->vibratoDepth) && toInt(w[4], 0, 63, &in->vibratoRate))
            return true;
        *why = "vibrato TYPE SWEEP DEPTH RATE";
        return false;
    }
    struct Field {
        const char* name;
        int* value;
        int low, high;
    };
    // Each entry gives the setting, the field it sets and its inclusive range.
    const Field fields[] = {{"volume", &in->volume, 0, 64},       {"panning", &in->panning, 0, 255},
                            {"transpose", &in->transpose, -48, 48}, {"fadeout", &in->fadeout, 0, 65535}};
    for (const Field& f : fields)
        if (key == f.name) {
            if (w.size() == 2 && toInt(w[1], f.low, f.high, f.value)) return true;
            *why = key + " takes one number in " + std::to_string(f.low) + ".." + std::to_string(f.high);
            return false;
        }
    *why = "unknown instrument setting '" + key + "'";
    return false;
}

bool parseCell(const std::string& text, const Score& score, int row, ScorePattern* pattern,
               std::string* why) {
    // Word 0 is the channel; the rest mix notes, effects, volumes vN and instrument names, and a
    // later word of the same kind replaces an earlier one.
    const std::vector<std::string> w = splitWords(text);
    int channel = 0;
    if (w.empty() || !toInt(w[0], 0, score.channels - 1, &channel)) {
        *why = "a cell starts with a channel number below " + std::to_string(score.channels);
        return false;
    }
    // Cells are stored row by row: row 3, channel 1 of a 4-channel score is index 3 * 4 + 1 = 13.
    ScoreCell& cell = pattern->cells[size_t(row) * size_t(score.channels) + size_t(channel)];
    // A cell that already holds any field means its channel appeared earlier in this row.
    if (cell.note || cell.instrument || cell.volume || cell.effect || cell.parameter) {
        *why = "channel " + std::to_string(channel) + " appears twice in the row";
        return false;
    }
    for (size_t i = 1; i < w.size(); ++i) {
        int volume = 0;
        // Notes have '-' or '#' second, which is no hex digit, so no word both parses as a note
        // and as an effect.
        if (parseNote(w[i], &cell.note) || parseEffect(w[i], &cell.effect, &cell.parameter)) continue;
        if (w[i][0] == 'v' && toInt(w[i].substr(1), 0, 64, &volume)) {
            // The volume column stores 0x10 + v, so "v40" gives 0x38 and "v0" still gives a
            // non-zero 0x10.
            cell.volume = uint8_t(0x10 + volume);
            continue;
        }
        bool found = false;
        for (size_t k = 0; k < score.instruments.size(); ++k)
            if (score.instruments[k].name == w[i]) {
                // Instrument numbers are list index + 1, leaving 0 to mean no instrument.
                cell.instrument = uint8_t(k + 1);
                found = true;
            }
        if (!found) {
            *why = "'" + w[i] + "' is no note, instrument, volume or effect";
            return false;
        }
    }
    return true;
}

bool parseStatement(const std::vector<std::string>& w, const std::string& line, Score* score,
                    ScoreInstrument** instrument, ScorePattern** pattern, int* lastRow,
                    std::string* why) {
    const std::string& key = w[0];
    if (key == "instrument") {
        *pattern = nullptr;
        *instrument = nullptr;
        for (ScoreInstrument& in : score->instruments)
            if (w.size() == 2 && in.name == w[1]) *instrument = &in;
        if (!*instrument) *why = "instrument '" + (w.size() > 1 ? w[1] : "") + "' is not in the instrument list";
        return *instrument != nullptr;
    }
    if (key == "pattern") {
        int number = 0, rows = 0;
        *instrument = nullptr;
        if (w.size() != 4 || !toInt(w[1], 0, 255, &number) || w[2] != "rows" ||
            !toInt(w[3], 1, kMaxRows, &rows) || score->channels == 0) {
            *why = "pattern N rows R (1..256 rows), after the channel count";
            return false;
        }
        // The vector grows to the highest pattern number; the numbers skipped stay undefined and
        // become empty patterns in buildSong.
        if (score->patterns.size() <= size_t(number)) score->patterns.resize(size_t(number) + 1);
        *pattern = &score->patterns[size_t(number)];
        if ((*pattern)->defined) {
            *why = "pattern " + std::to_string(number) + " is defined twice";
            return false;
        }
        (*pattern)->defined = true;
        (*pattern)->rows = rows;
        (*pattern)->cells.assign(size_t(rows) * size_t(score->channels), ScoreCell{});
        *lastRow = -1;
        return true;
    }
    int row = 0;
    // A row line such as `4 | 0 C-4 Piano v40 | 1 off` needs an open pattern and a strictly higher
    // row number than the one before it.
    if (*pattern && toInt(key, 0, kMaxRows - 1, &row)) {
        if (row <= *lastRow || row >= (*pattern)->rows) {
            *why = "rows must increase and stay below the pattern's row count";
            return false;
        }
        *lastRow = row;
        // Cell text starts after the first '|'; each following '|'-separated segment is one cell.
        std::istringstream cells(line.substr(line.find('|') == std::string::npos ? line.size() : line.find('|') + 1));
        for (std::string cell; std::getline(cells, cell, '|');)
            if (!parseCell(cell, *score, row, *pattern, why)) return false;
        return true;
    }
    // Inside an instrument block every other statement is an instrument setting, so score-wide
    // statements must come before the first instrument block or inside a pattern block.
    if (*instrument) return parseInstrumentLine(w, *instrument, why);
    if (key == "orders") {
        score->orders.clear();
        for (size_t i = 1; i < w.size(); ++i) {
            int p = 0;
            if (!toInt(w[i], 0, 255, &p)) {
                *why = "orders are pattern numbers";
                return false;
            }
            score->orders.push_back(p);
        }
        // An empty list, or more than 256 orders, fails with the caller's default "malformed
        // statement".
        return !score->orders.empty() && score->orders.size() <= 256;
    }
    if (key == "frequencies" && w.size() == 2 && (w[1] == "linear" || w[1] == "amiga")) {
        score->linear = w[1] == "linear";
        return true;
    }
    struct Field {
        const char* name;
        int* value;
        int low, high;
    };
    const Field fields[] = {{"channels", &score->channels, 1, kMaxChannels}, {"speed", &score->speed, 1, 31},
                            {"tempo", &score->tempo, 32, 255},             {"restart", &score->restart, 0, 255}};
    for (const Field& f : fields)
        if (key == f.name) {
            if (w.size() == 2 && toInt(w[1], f.low, f.high, f.value)) return true;
            *why = key + " takes one number in " + std::to_string(f.low) + ".." + std::to_string(f.high);
            return false;
        }
    *why = "unknown statement '" + key + "'";
    return false;
}

struct Out {
    std::vector<uint8_t>* bytes;
    void u8(uint32_t v) { bytes->push_back(uint8_t(v)); }
    void u16(uint32_t v) { u8(v & 0xFF); u8(v >> 8); }
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void zeros(size_t n) { bytes->insert(bytes->end(), n, 0); }
    // Writes exactly n bytes: short text is zero-padded, long text is cut with no terminator.
    void text(const std::string& s, size_t n) {
        for (size_t i = 0; i < n; ++i) u8(i < s.size() ? uint8_t(s[i]) : 0);
    }
};

// Always twelve tick/value pairs, 48 bytes, with unused points as zeros.
void writeEnvelope(Out& out, const Envelope& e) {
    for (int i = 0; i < kMaxEnvelopePoints; ++i) {
        const bool used = size_t(i) < e.points.size();
        out.u16(used ? uint32_t(e.points[size_t(i)].tick) : 0);
        out.u16(used ? uint32_t(e.points[size_t(i)].value) : 0);
    }
}

uint8_t envelopeType(const Envelope& e) {
    if (e.points.empty()) return 0;
    // Bit 0 switches the envelope on, bit 1 adds sustain, bit 2 adds the loop; an envelope without
    // points gives 0, and a negative sustain or loop start leaves its bit clear.
    return uint8_t(1 | (e.sustain >= 0 ? 2 : 0) | (e.loopStart >= 0 ? 4 : 0));
}

// Packs one cell: a mask byte with bit 7 set, then the fields that are not zero.
void packCell(Out& out, const ScoreCell& c) {
    // Mask bits 0..4 mark note, instrument, volume, effect and parameter.
    const uint8_t fields[5] = {c.note, c.instrument, c.volume, c.effect, c.parameter};
    uint8_t mask = 0x80;
    for (int i = 0; i < 5; ++i)
        if (fields[i]) mask = uint8_t(mask | 1 << i);
    // An empty cell packs to the single byte 0x80; note 49 with volume 0x38 packs to 0x85, 49,
    // 0x38.
    out.u8(mask);
    for (int i = 0; i < 5; ++i)
        if (fields[i]) out.u8(fields[i]);
}

}  // namespace

bool parseScore(const std::string& text, const std::vector<BankInstrument>& list, Score* score,
                std::string* error) {
    *score = Score{};
    // Score instruments are seeded in list order, so score instrument k, bank wave k and list
    // entry k describe the same instrument.
    for (const BankInstrument& entry : list) {
        ScoreInstrument in;
        in.name = entry.name;
        score->instruments.push_back(in);
    }
    ScoreInstrument* instrument = nullptr;
    ScorePattern* pattern = nullptr;
    int lastRow = -1;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = stripComment(line);
        const std::vector<std::string> words = splitWords(line);
        // The default message is kept when parseStatement fails without setting its own, as for an
        // empty orders line.
        std::string why = "malformed statement";
        if (!words.empty() && !parseStatement(words, line, score, &instrument, &pattern, &lastRow, &why)) {
            *error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    if (score->channels == 0 || score->orders.empty()) {
        *error = "the score needs a channel count and orders";
        return false;
    }
    for (int order : score->orders)
        if (size_t(order) >= score->patterns.size() || !score->patterns[size_t(order)].defined) {
            *error = "order names pattern " + std::to_string(order) + ", which is not defined";
            return false;
        }
    // Also fails when restart is set while the orders list is shorter than it.
    if (size_t(score->restart) >= score->orders.size()) {
        *error = "the restart position lies beyond the orders";
        return false;
    }
    return true;
}

void tuneToBank(const BankWave& wave, int transpose, int* relativeNote, int* finetune) {
    // A module note n (0 = C-0) plays at 8363 * 2^((n + relativeNote - 48) / 12 + finetune / 1536) Hz
    // (the finetune counts in steps of two); the wave sounds at MIDI key k at
    // rate * 2^((k - unity) / 12 + cents / 1200), and C-4 (n = 48) is MIDI key 60.
    const double semitones = 12.0 * std::log2(double(wave.rate) / 8363.0) + 60.0 + transpose -
                             wave.unityNote + wave.fineTuneCents / 100.0;
    *relativeNote = int(std::lround(semitones));
    // The remaining fraction is counted in 1/128 semitones and kept even: in the 44100 Hz case,
    // (28.79 - 29) * 64 is about -13.8, rounding to -14, so the finetune is -28; the clamp keeps
    // it a signed byte whose largest even value is 126.
    const int fine = 2 * int(std::lround((semitones - *relativeNote) * 64.0));
    *finetune = fine > 126 ? 126 : fine < -128 ? -128 : fine;
}

bool buildSong(const Score& score, const std::vector<BankInstrument>& list,
               const std::vector<BankWave>& waves, std::vector<uint8_t>* song,
               std::string* error) {
    // Waves, list entries and score instruments are matched by index, so their counts must agree.
    if (waves.size() != list.size() || score.instruments.size() != list.size()) {
        *error = "the bank holds " + std::to_string(waves.size()) + " waves for " +
                 std::to_string(list.size()) + " listed instruments";
        return false;
    }
    // The first byte holds the table's length: 15 instruments give 1 + 16 * 15 = 241, while 16
    // would need 257.
    if (1 + 16 * list.size() > 255) {
        *error = "too many instruments for the range table";
        return false;
    }
    // An even data offset is needed to express it as a 16-bit value index, and the wave must lie
    // inside the bank.
    for (size_t i = 0; i < list.size(); ++i)
        if (waves[i].name != list[i].sampleName || waves[i].dataOffset % 2 != 0 ||
            waves[i].dataOffset + 2ull * waves[i].length > kBankBytes) {
            *error = "bank wave " + std::to_string(i) + " ('" + waves[i].name +
                     "') does not match instrument '" + list[i].name + "' of the list";
            return false;
        }

    song->clear();
    Out out{song};
    // Then 16 bytes per wave: first value index, end value index (exclusive), checksum and a zero
    // word. A wave at byte 1000 with 500 values gives 500 and 1000.
    out.u8(uint32_t(1 + 16 * list.size()));
    for (const BankWave& wave : waves) {
        out.u32(wave.dataOffset / 2);
        out.u32(wave.dataOffset / 2 + wave.length);
        out.u32(wave.checksum);
        out.u32(0);
    }

    // The header size field follows these 60 zero bytes, and kModuleHeaderSize counts from that
    // field on.
    out.zeros(60);
    out.u32(kModuleHeaderSize);
    out.u16(uint32_t(score.orders.size()));
    out.u16(uint32_t(score.restart));
    out.u16(uint32_t(score.channels));
    // Counts every pattern up to the highest number, undefined ones included.
    out.u16(uint32_t(score.patterns.size()));
    out.u16(uint32_t(score.instruments.size()));
    out.u16(score.linear ? 1 : 0);
    out.u16(uint32_t(score.speed));
    out.u16(uint32_t(score.tempo));
    // The order table is always 256 bytes, zero past the last order.
    for (size_t i = 0; i < 256; ++i) out.u8(i < score.orders.size() ? uint32_t(score.orders[i]) : 0);

    for (const ScorePattern& pattern : score.patterns) {
        // Pattern header length: the 4-byte length, a zero byte, the row count and the packed
        // size.
        out.u32(9);
        out.u8(0);
        out.u16(uint32_t(pattern.defined ? pattern.rows : 64));
        // An undefined pattern is written as 64 rows with no packed data.
        if (!pattern.defined) {
            out.u16(0);
            continue;
        }
        // Packed into its own buffer first because the packed size must precede the data.
        std::vector<uint8_t> packed;
        Out cells{&packed};
        for (const ScoreCell& cell : pattern.cells) packCell(cells, cell);
        out.u16(uint32_t(packed.size()));
        song->insert(song->end(), packed.begin(), packed.end());
    }

    for (size_t i = 0; i < score.instruments.size(); ++i) {
        const ScoreInstrument& in = score.instruments[i];
        const BankWave& wave = waves[i];
        out.u32(kInstrumentHeaderSize);
        out.text(in.name, 22);
        out.u8(0);
        // One sample per instrument, and the 96-entry note-to-sample table below is all zeros.
        out.u16(1);
        out.u32(kSampleHeaderSize);
        out.zeros(96);  // every note plays sample 0
        writeEnvelope(out, in.volumeEnvelope);
        writeEnvelope(out, in.panningEnvelope);
        const Envelope& v = in.volumeEnvelope;
        const Envelope& p = in.panningEnvelope;
        // Point counts, then the sustain and loop indices; negative indices are written as 0.
        for (int value : {int(v.points.size()), int(p.points.size()), v.sustain, v.loopStart, v.loopEnd,
                          p.sustain, p.loopStart, p.loopEnd})
            out.u8(uint32_t(value < 0 ? 0 : value));
        out.u8(envelopeType(v));
        out.u8(envelopeType(p));
        out.u8(uint32_t(in.vibratoType));
        out.u8(uint32_t(in.vibratoSweep));
        out.u8(uint32_t(in.vibratoDepth));
        out.u8(uint32_t(in.vibratoRate));
        out.u16(uint32_t(in.fadeout));
        // 241 bytes of fields have been written so far; the rest of the header is zeros.
        out.zeros(kInstrumentHeaderSize - 241);

        // The sample: no data of its own; its loop (in bytes of 16-bit data) comes from the bank.
        const bool looped = in.loop && wave.looped && wave.loopLength > 0;
        int relativeNote = 0, finetune = 0;
        tuneToBank(wave, in.transpose, &relativeNote, &finetune);
        // Sample length 0; loop start and length are byte counts of 16-bit data, twice the value
        // counts.
        out.u32(0);
        out.u32(looped ? 2 * wave.loopStart : 0);
        out.u32(looped ? 2 * wave.loopLength : 0);
        out.u8(uint32_t(in.volume));
        // The signed finetune and relative note are stored as two's complement bytes, so a
        // finetune of -28 becomes 0xE4.
        out.u8(uint32_t(uint8_t(int8_t(finetune))));
        out.u8(uint32_t(kSample16Bit | kSampleImport | (looped ? kSampleForwardLoop : 0)));
        out.u8(uint32_t(in.panning));
        out.u8(uint32_t(uint8_t(int8_t(relativeNote))));
        out.u8(0);
        // The sample takes the bank wave's name, which buildSong has checked to equal the list's
        // sample name.
        out.text(wave.name, 22);
    }
    return true;
}
