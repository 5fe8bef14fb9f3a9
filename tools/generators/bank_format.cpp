/*
 * Reads and writes the RIFF containers of the sound bank pipeline: a soundfont's sample headers
 * and 16-bit data, the instrument list, and the DLS collection built from them. Every read goes
 * through openForm and listChunks, which bound each chunk inside its container before it is
 * touched; findList and findChunk then pick sub-chunks by id. Writing goes through Writer, which
 * keeps a stack of unpatched size fields, so its begin and end calls must nest like brackets.
 * buildBank pads its output to exactly kBankBytes, and readBank recovers the offsets, lengths,
 * tuning and loops of the waves that buildBank wrote.
 */
#include "tools/generators/bank_format.h"

#include "music/fingerprint.h"

#include <cctype>
#include <cstring>
#include <sstream>

namespace {

// Little-endian reads; the caller must already know that the bytes lie inside the buffer.
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One RIFF chunk: its id, and its payload as an offset and size inside the file.
struct Chunk {
    // Five bytes so the four-character id stays NUL-terminated and can be appended to error
    // messages.
    char id[5] = {};
    // Offset of the payload, just past the 8-byte id and size header.
    size_t offset = 0;
    // Declared payload size, without the pad byte that follows an odd-sized chunk.
    size_t size = 0;
};

// Walks the chunks of the payload range [begin, end); every chunk must lie inside it.
bool listChunks(const uint8_t* bytes, size_t begin, size_t end, std::vector<Chunk>* chunks,
                std::string* error) {
    size_t at = begin;
    while (at < end) {
        // Fewer than 8 bytes left cannot hold an id and a size.
        if (end - at < 8) {
            *error = "truncated chunk header at byte " + std::to_string(at);
            return false;
        }
        Chunk chunk;
        std::memcpy(chunk.id, bytes + at, 4);
        chunk.offset = at + 8;
        chunk.size = readU32(bytes + at + 4);
        // Comparing against end - offset avoids computing offset + size, which could wrap around
        // for a huge declared size.
        if (chunk.size > end - chunk.offset) {
            *error = std::string("chunk '") + chunk.id + "' at byte " + std::to_string(at) +
                     " runs past its container";
            return false;
        }
        chunks->push_back(chunk);
        // Skips the pad byte after an odd payload: a chunk at 12 with size 5 puts the next one at
        // 12 + 8 + 5 + 1 = 26. If the pad would step past end, the loop simply stops.
        at = chunk.offset + chunk.size + (chunk.size & 1);
    }
    return true;
}

// Checks the outer "RIFF" header and its form type; gives the form's payload range.
bool openForm(const uint8_t* bytes, size_t size, const char* form, size_t* end,
              std::string* error) {
    // 12 bytes are the minimum: "RIFF", the size and the form type.
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0) {
        *error = "not a RIFF file";
        return false;
    }
    if (std::memcmp(bytes + 8, form, 4) != 0) {
        *error = std::string("RIFF form is '") + std::string(reinterpret_cast<const char*>(bytes + 8), 4) +
                 "', expected '" + form + "'";
        return false;
    }
    const size_t declared = readU32(bytes + 4);
    // The declared size counts everything after byte 8, the form type included, so it must be at
    // least 4 and at most size - 8; a 100-byte file may declare at most 92, giving end 100.
    if (declared < 4 || declared > size - 8) {
        *error = "RIFF size " + std::to_string(declared) + " does not fit the file of " +
                 std::to_string(size) + " bytes";
        return false;
    }
    *end = 8 + declared;
    return true;
}

// Returns the first chunk with the id; the pointer stays valid only while the vector is unchanged.
const Chunk* findChunk(const std::vector<Chunk>& chunks, const char* id) {
    for (const Chunk& c : chunks)
        if (std::memcmp(c.id, id, 4) == 0) return &c;
    return nullptr;
}

// The sub-chunks of the LIST chunk of the given list type, or false when absent.
bool findList(const uint8_t* bytes, const std::vector<Chunk>& chunks, const char* type,
              std::vector<Chunk>* inner, std::string* error) {
    for (const Chunk& c : chunks) {
        // A LIST payload starts with its 4-byte list type, so a shorter LIST cannot match.
        if (std::memcmp(c.id, "LIST", 4) != 0 || c.size < 4) continue;
        if (std::memcmp(bytes + c.offset, type, 4) != 0) continue;
        // Only the first LIST of the type is used; its sub-chunks start after the type and end
        // with its payload.
        return listChunks(bytes, c.offset + 4, c.offset + c.size, inner, error);
    }
    *error = std::string("no '") + type + "' list";
    return false;
}

// Bank writer: appends little-endian values and chunks, patching sizes when a chunk closes.
struct Writer {
    // The buffer being written; Writer does not own it.
    std::vector<uint8_t>* out;
    // Stack of offsets of size fields still holding the placeholder 0.
    std::vector<size_t> open;

    void u16(uint32_t v) { out->push_back(uint8_t(v)); out->push_back(uint8_t(v >> 8)); }
    // Low half first, which makes the whole value little-endian.
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    void id(const char* fourcc) { out->insert(out->end(), fourcc, fourcc + 4); }
    void bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out->insert(out->end(), b, b + n);
    }
    // The list type, when given, lies after the size field, so end() counts it in the chunk size.
    void begin(const char* fourcc, const char* type = nullptr) {
        id(fourcc);
        open.push_back(out->size());
        u32(0);
        if (type) id(type);
    }
    void end() {
        const size_t at = open.back();
        open.pop_back();
        // Counts the bytes after the size field: begin("colh") at offset S puts the size field at
        // S + 4, and after one u32 the buffer is S + 12 long, so size = S + 12 - (S + 4) - 4 = 4.
        const uint32_t size = uint32_t(out->size() - at - 4);
        for (int i = 0; i < 4; ++i) (*out)[at + i] = uint8_t(size >> (8 * i));
        // The pad byte is added after patching, so the declared size excludes it, as listChunks
        // expects; it also keeps every following chunk on an even offset.
        if (size & 1) out->push_back(0);
    }
    void name(const std::string& text) {  // an INFO list holding INAM
        begin("LIST", "INFO");
        begin("INAM");
        // The + 1 writes the string's terminating NUL into INAM.
        bytes(text.c_str(), text.size() + 1);
        end();
        end();
    }
};

// The wave-sample chunk: unity note, fine tune in cents, and one forward loop if any.
void writeWsmp(Writer& w, int unityNote, int cents, bool looped, uint32_t loopStart,
               uint32_t loopLength) {
    w.begin("wsmp");
    // The wsmp header size; readBank finds the loop records this many bytes into the payload.
    w.u32(20);
    w.u16(uint32_t(unityNote));
    // Negative cents go out as 16-bit two's complement: -5 becomes 0xFFFB.
    w.u16(uint32_t(uint16_t(int16_t(cents))));
    w.u32(0);  // attenuation
    w.u32(0);  // options
    // Loop count, 1 or 0; the 16-byte loop record follows only when it is 1.
    w.u32(looped ? 1 : 0);
    if (looped) {
        // The loop record's own size, then its type, start and length.
        w.u32(16);
        w.u32(0);  // forward loop
        w.u32(loopStart);
        w.u32(loopLength);
    }
    w.end();
}

std::string trimmedName(const uint8_t* p, size_t n) {
    // Stops at the first NUL or after n bytes, so a field without a terminator yields all n bytes.
    size_t len = 0;
    while (len < n && p[len] != 0) ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

}  // namespace

// font->data points into bytes, so the caller must keep bytes alive as long as font is used.
bool parseSoundFont(const uint8_t* bytes, size_t size, SoundFont* font, std::string* error) {
    size_t end = 0;
    if (!openForm(bytes, size, "sfbk", &end, error)) return false;
    std::vector<Chunk> top, sdta, pdta;
    // Top-level chunks start at 12, after "RIFF", the size and "sfbk".
    if (!listChunks(bytes, 12, end, &top, error)) return false;
    if (!findList(bytes, top, "sdta", &sdta, error)) return false;
    if (!findList(bytes, top, "pdta", &pdta, error)) return false;
    const Chunk* smpl = findChunk(sdta, "smpl");
    const Chunk* shdr = findChunk(pdta, "shdr");
    if (!smpl) {
        *error = "no 'smpl' chunk";
        return false;
    }
    // Sample headers are 46-byte records, and there must be at least the terminal one.
    if (!shdr || shdr->size % 46 != 0 || shdr->size < 46) {
        *error = "missing or malformed 'shdr' chunk";
        return false;
    }
    font->data = bytes + smpl->offset;
    // The smpl payload holds 16-bit values; an odd trailing byte is not counted.
    font->dataValues = uint32_t(smpl->size / 2);
    font->samples.clear();
    // An shdr of 138 bytes holds three records and gives two samples.
    const size_t count = shdr->size / 46 - 1;  // the last record is the terminal "EOS"
    for (size_t i = 0; i < count; ++i) {
        // Record layout: name in 20 bytes, then start, end, loop start, loop end and rate; bytes
        // 40..43 are not read, and the type word sits at 44.
        const uint8_t* r = bytes + shdr->offset + 46 * i;
        SoundFontSample s;
        s.name = trimmedName(r, 20);
        s.start = readU32(r + 20);
        s.end = readU32(r + 24);
        s.loopStart = readU32(r + 28);
        s.loopEnd = readU32(r + 32);
        s.rate = readU32(r + 36);
        const uint16_t type = readU16(r + 44);
        if (type & 0x8000) continue;  // ROM samples have no data in the file
        // Keeps end within dataValues so that buildBank's copy of values start..end stays inside
        // smpl; loop points are not checked here, since buildBank decides whether a loop is
        // usable.
        if (s.start >= s.end || s.end > font->dataValues || s.rate == 0) {
            *error = "sample '" + s.name + "' has a bad data range or rate";
            return false;
        }
        font->samples.push_back(s);
    }
    return true;
}

std::string stripComment(const std::string& line) {
    // A '#' begins a comment only at the line start or after whitespace: in `Bass "Fingered" 40 0
    // # low` the cut falls before " #", while "C#4" is kept.
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1]))))
            return line.substr(0, i);
    return line;
}

bool parseInstrumentList(const std::string& text, std::vector<BankInstrument>* list,
                         std::string* error) {
    list->clear();
    std::istringstream lines(text);
    std::string line;
    // Line numbers count every line, blank and comment lines included, so messages match the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        line = stripComment(line);
        std::istringstream in(line);
        BankInstrument entry;
        // The first word is the instrument name; a line with no words after comment stripping is
        // skipped.
        if (!(in >> entry.name)) continue;
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) {
            *error = "line " + std::to_string(number) + ": expected a quoted sample name";
            return false;
        }
        // The sample name is whatever lies between the first two quotes, spaces included.
        entry.sampleName = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 1));
        std::string extra;
        // Exactly two integers must follow the closing quote: `Bass "Fingered Bass" 40 -10` gives
        // root key 40 and cents -10, and a third word fails.
        if (!(rest >> entry.rootKey >> entry.cents) || (rest >> extra) || entry.rootKey < 0 ||
            entry.rootKey > 127 || entry.cents < -1200 || entry.cents > 1200) {
            *error = "line " + std::to_string(number) + ": expected root key and cents";
            return false;
        }
        // Names must be unique because parseCell finds score instruments by name.
        for (const BankInstrument& other : *list)
            if (other.name == entry.name) {
                *error = "line " + std::to_string(number) + ": instrument '" + entry.name +
                         "' listed twice";
                return false;
            }
        list->push_back(entry);
    }
    if (list->empty()) {
        *error = "the instrument list is empty";
        return false;
    }
    return true;
}

bool buildBank(const SoundFont& font, const std::vector<BankInstrument>& list,
               std::vector<uint8_t>* bank, std::string* error) {
    // A sample name is matched against every soundfont sample; when several share the name, the
    // last one wins.
    std::vector<const SoundFontSample*> samples;
    for (const BankInstrument& entry : list) {
        const SoundFontSample* found = nullptr;
        for (const SoundFontSample& s : font.samples)
            if (s.name == entry.sampleName) found = &s;
        if (!found) {
            *error = "sample '" + entry.sampleName + "' (instrument '" + entry.name +
                     "') is not in the soundfont";
            return false;
        }
        samples.push_back(found);
    }

    bank->clear();
    Writer w{bank, {}};
    const uint32_t count = uint32_t(list.size());
    // This form stays open until the final end() after the JUNK padding.
    w.begin("RIFF", "DLS ");
    w.begin("colh");
    // The collection header holds the instrument count.
    w.u32(count);
    w.end();
    w.begin("vers");
    w.u32(0x00010000);
    w.u32(0);
    w.end();

    // One instrument per wave, program number = list index, one region over every key.
    w.begin("LIST", "lins");
    for (uint32_t i = 0; i < count; ++i) {
        const SoundFontSample& s = *samples[i];
        // The loop is used only when it is non-empty and lies inside the sample's data; otherwise
        // the differences passed below may wrap as unsigned, but writeWsmp does not write them.
        const bool looped = s.loopEnd > s.loopStart && s.loopStart >= s.start && s.loopEnd <= s.end;
        w.begin("LIST", "ins ");
        w.begin("insh");
        // One region, bank 0, program number i.
        w.u32(1);
        w.u32(0);
        w.u32(i);
        w.end();
        w.begin("LIST", "lrgn");
        w.begin("LIST", "rgn ");
        w.begin("rgnh");
        w.u16(0); w.u16(127);  // keys
        w.u16(0); w.u16(127);  // velocities
        w.u16(0); w.u16(0);    // options, key group
        w.end();
        // Loop start is passed relative to the sample's first value, and length in values.
        writeWsmp(w, list[i].rootKey, list[i].cents, looped, s.loopStart - s.start,
                  s.loopEnd - s.loopStart);
        w.begin("wlnk");
        // Options and phase group are 0; the pool table index equals the instrument index.
        w.u16(0); w.u16(0);
        w.u32(1);  // left channel
        w.u32(i);  // pool table index
        w.end();
        // Closes rgn and lrgn so that the instrument's INFO name lands inside ins, after its
        // regions.
        w.end();
        w.end();
        w.name(list[i].name);
        w.end();
    }
    w.end();

    // The pool table points at each wave relative to the wave pool's first sub-chunk; the
    // offsets are patched once the pool is written.
    w.begin("ptbl");
    // The ptbl header size, which readBank reads back as the offset of the cue table, then the cue
    // count.
    w.u32(8);
    w.u32(count);
    // Offset of the first cue, patched once each wave's position is known.
    const size_t cueAt = bank->size();
    for (uint32_t i = 0; i < count; ++i) w.u32(0);
    w.end();

    w.begin("LIST", "wvpl");
    // Cues are measured from just past the "wvpl" type, so the first wave's cue is 0.
    const size_t poolStart = bank->size();
    for (uint32_t i = 0; i < count; ++i) {
        const SoundFontSample& s = *samples[i];
        const bool looped = s.loopEnd > s.loopStart && s.loopStart >= s.start && s.loopEnd <= s.end;
        const uint32_t cue = uint32_t(bank->size() - poolStart);
        // Patches cue i in place, low byte first; if the first wave's LIST takes 1000 bytes with
        // its header and pad, the second cue is 1000.
        for (int b = 0; b < 4; ++b) (*bank)[cueAt + 4 * i + b] = uint8_t(cue >> (8 * b));
        w.begin("LIST", "wave");
        w.begin("fmt ");
        w.u16(1);  // PCM
        w.u16(1);  // mono
        w.u32(s.rate);
        // Average bytes per second and block alignment for mono 16-bit data: two bytes per frame.
        w.u32(s.rate * 2);
        w.u16(2);
        w.u16(16);
        w.end();
        writeWsmp(w, list[i].rootKey, list[i].cents, looped, s.loopStart - s.start,
                  s.loopEnd - s.loopStart);
        w.begin("data");
        // Copies values start up to end, exclusive, as raw little-endian bytes; the data payload
        // starts on an even offset because every earlier chunk is word aligned.
        w.bytes(font.data + 2 * size_t(s.start), 2 * size_t(s.end - s.start));
        w.end();
        // readBank returns this name, and buildSong compares it with the list's sample name.
        w.name(s.name);
        w.end();
    }
    w.end();
    w.name("VESMARIKA sound bank");

    // Pad with a JUNK chunk inside the form so the file is one valid RIFF of the exact size.
    if (bank->size() + 8 > kBankBytes) {
        *error = "the waves take " + std::to_string(bank->size()) + " bytes; the bank holds " +
                 std::to_string(kBankBytes);
        return false;
    }
    // Every earlier chunk ends on an even byte and kBankBytes is even, so neither end() below adds
    // a pad byte and the file stays exactly kBankBytes long.
    w.begin("JUNK");
    // The zero bytes added here become the JUNK payload, whose size end() then patches.
    bank->resize(kBankBytes, 0);
    w.end();
    w.end();
    return true;
}

// Offsets in the returned waves are absolute byte offsets within bytes.
bool readBank(const uint8_t* bytes, size_t size, std::vector<BankWave>* waves,
              std::string* error) {
    size_t end = 0;
    if (!openForm(bytes, size, "DLS ", &end, error)) return false;
    std::vector<Chunk> top, pool;
    if (!listChunks(bytes, 12, end, &top, error)) return false;
    const Chunk* ptbl = findChunk(top, "ptbl");
    // The first ptbl word is its header size, where the cue table begins; the count check keeps
    // every cue inside the chunk: a 20-byte ptbl with header 8 holds at most (20 - 8) / 4 = 3
    // cues.
    const uint32_t cueBase = ptbl && ptbl->size >= 8 ? readU32(bytes + ptbl->offset) : 0;
    if (!ptbl || cueBase < 8 || cueBase > ptbl->size ||
        readU32(bytes + ptbl->offset + 4) > (ptbl->size - cueBase) / 4) {
        *error = "missing or malformed 'ptbl' chunk";
        return false;
    }
    const Chunk* wvpl = nullptr;
    // Keeps the last wvpl list found.
    for (const Chunk& c : top)
        if (std::memcmp(c.id, "LIST", 4) == 0 && c.size >= 4 &&
            std::memcmp(bytes + c.offset, "wvpl", 4) == 0)
            wvpl = &c;
    if (!wvpl) {
        *error = "no 'wvpl' list";
        return false;
    }
    // Cues are relative to just past the "wvpl" type, matching buildBank's poolStart.
    const size_t poolStart = wvpl->offset + 4, poolEnd = wvpl->offset + wvpl->size;
    const uint32_t cues = readU32(bytes + ptbl->offset + 4);
    waves->clear();
    for (uint32_t i = 0; i < cues; ++i) {
        const size_t at = poolStart + readU32(bytes + ptbl->offset + cueBase + 4 * i);
        std::vector<Chunk> parts;
        // The 12 bytes of LIST id, size and type are checked to lie in the pool before they are
        // read.
        if (at + 12 > poolEnd || std::memcmp(bytes + at, "LIST", 4) != 0 ||
            std::memcmp(bytes + at + 8, "wave", 4) != 0) {
            *error = "pool entry " + std::to_string(i) + " is not a 'wave' list";
            return false;
        }
        const size_t waveEnd = at + 8 + readU32(bytes + at + 4);
        // The wave list must end inside the pool, so listChunks below cannot run past it.
        if (waveEnd > poolEnd) {
            *error = "wave " + std::to_string(i) + " runs past the pool";
            return false;
        }
        if (!listChunks(bytes, at + 12, waveEnd, &parts, error)) return false;
        const Chunk* fmt = findChunk(parts, "fmt ");
        const Chunk* wsmp = findChunk(parts, "wsmp");
        const Chunk* data = findChunk(parts, "data");
        if (!fmt || fmt->size < 16 || !wsmp || wsmp->size < 20 || !data) {
            *error = "wave " + std::to_string(i) + " lacks 'fmt ', 'wsmp' or 'data'";
            return false;
        }
        const uint8_t* f = bytes + fmt->offset;
        // Format tag 1 (PCM), one channel, and 16 bits per sample at offset 14.
        if (readU16(f) != 1 || readU16(f + 2) != 1 || readU16(f + 14) != 16) {
            *error = "wave " + std::to_string(i) + " is not mono 16-bit PCM";
            return false;
        }
        BankWave wave;
        wave.rate = readU32(f + 4);
        // Even for banks from buildBank, since chunks are word aligned; buildSong rejects odd
        // offsets.
        wave.dataOffset = uint32_t(data->offset);
        wave.length = uint32_t(data->size / 2);
        // buildSong copies this checksum into the song's range table.
        wave.checksum = fingerprintBytes(bytes + data->offset, size_t(wave.length) * 2);
        const uint8_t* s = bytes + wsmp->offset;
        // The loop records start wsmpSize bytes into the payload, so a larger header is skipped
        // correctly.
        const uint32_t wsmpSize = readU32(s);
        wave.unityNote = readU16(s + 4);
        wave.fineTuneCents = int16_t(readU16(s + 6));
        // Loop count at offset 16; only the first loop record is read, its start and length at +8
        // and +12.
        if (readU32(s + 16) > 0) {
            if (wsmpSize > wsmp->size || wsmp->size - wsmpSize < 16) {
                *error = "wave " + std::to_string(i) + " has a truncated loop record";
                return false;
            }
            wave.looped = true;
            wave.loopStart = readU32(s + wsmpSize + 8);
            wave.loopLength = readU32(s + wsmpSize + 12);
            // Written as a subtraction so loopStart + loopLength cannot overflow.
            if (wave.loopStart > wave.length || wave.loopLength > wave.length - wave.loopStart) {
                *error = "wave " + std::to_string(i) + " has a loop outside its data";
                return false;
            }
        }
        std::vector<Chunk> info;
        std::string ignored;
        // The name is optional: a missing or malformed INFO list leaves it empty and is not an
        // error.
        if (findList(bytes, parts, "INFO", &info, &ignored))
            if (const Chunk* inam = findChunk(info, "INAM"))
                wave.name = trimmedName(bytes + inam->offset, inam->size);
        waves->push_back(wave);
    }
    return true;
}
