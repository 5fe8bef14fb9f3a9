// bank_format.h: the sound bank's three formats, shared by the bank builder, the song
// compiler and their tests.
//
//   parseSoundFont(bytes, size, &font, &error)    reads the sample headers and the 16-bit
//       sample data of a RIFF "sfbk" soundfont; false with a message on a malformed file.
//   parseInstrumentList(text, &list, &error)      reads resources/song/instruments.txt:
//       one instrument a line, `name "sample name" rootKey cents`; false with a message.
//   stripComment(line)                            the line without its comment: a '#' at the
//       start or after a space begins one ("C#4" and "Strings C#4L" keep theirs).
//   buildBank(font, list, &bank, &error)          writes the DLS Level 1 collection that
//       holds one mono 16-bit wave per listed instrument, in list order, padded to exactly
//       kBankBytes; false when a sample is missing or the waves do not fit.
//   readBank(bytes, size, &waves, &error)         reads the waves of such a collection back
//       (data offset, length, rate, unity note, fine tune, loop); false when malformed.
//
// The bank is read by the show as raw 16-bit values (bank sample k is at byte 2k), so
// every wave's data starts on an even byte offset: RIFF chunks are word aligned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kBankBytes = 3440660;

struct SoundFontSample {
    std::string name;
    uint32_t start = 0, end = 0;          // sample data range, in 16-bit values
    uint32_t loopStart = 0, loopEnd = 0;  // absolute, in 16-bit values; loopEnd exclusive
    uint32_t rate = 0;
};

struct SoundFont {
    std::vector<SoundFontSample> samples;  // without the terminal "EOS" record
    const uint8_t* data = nullptr;  // the 16-bit little-endian values, inside the parsed bytes
    uint32_t dataValues = 0;
};

struct BankInstrument {
    std::string name;        // the score's name for the instrument
    std::string sampleName;  // the soundfont sample header it takes
    int rootKey = 60;        // MIDI key at which the sample sounds at its own rate
    int cents = 0;           // fine tuning, added to the root pitch
};

struct BankWave {
    std::string name;             // the soundfont sample name
    uint32_t dataOffset = 0;      // byte offset of the first value in the bank file
    uint32_t length = 0;          // 16-bit values
    uint32_t rate = 0;
    int unityNote = 60;
    int fineTuneCents = 0;
    bool looped = false;
    uint32_t loopStart = 0, loopLength = 0;  // relative to the wave, in values
    uint32_t checksum = 0;        // fingerprintBytes of its data bytes
};

bool parseSoundFont(const uint8_t* bytes, size_t size, SoundFont* font, std::string* error);
std::string stripComment(const std::string& line);
bool parseInstrumentList(const std::string& text, std::vector<BankInstrument>* list,
                         std::string* error);
bool buildBank(const SoundFont& font, const std::vector<BankInstrument>& list,
               std::vector<uint8_t>* bank, std::string* error);
bool readBank(const uint8_t* bytes, size_t size, std::vector<BankWave>* waves,
              std::string* error);
