// The sound bank builder: soundfont parsing on small synthetic files (good and malformed),
// the instrument list, and the DLS collection it writes.
#include "tools/generators/bank_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes little-endian RIFF data. chunk writes the fourcc, the payload size and the payload, then
// one zero pad byte when the size is odd, which the size field does not count. list puts a
// four-character type before its inner chunks.
struct Bytes {
    std::vector<uint8_t> v;
    void u16(uint32_t x) { v.push_back(uint8_t(x)); v.push_back(uint8_t(x >> 8)); }
    void u32(uint32_t x) { u16(x & 0xFFFF); u16(x >> 16); }
    void id(const char* s) { v.insert(v.end(), s, s + 4); }
    void chunk(const char* fourcc, const std::vector<uint8_t>& payload) {
        id(fourcc);
        u32(uint32_t(payload.size()));
        v.insert(v.end(), payload.begin(), payload.end());
        if (payload.size() & 1) v.push_back(0);
    }
    void list(const char* type, const std::vector<uint8_t>& inner) {
        std::vector<uint8_t> payload(type, type + 4);
        payload.insert(payload.end(), inner.begin(), inner.end());
        chunk("LIST", payload);
    }
};

struct TestSample {
    const char* name;
    uint32_t start, end, loopStart, loopEnd, rate;
};

// A soundfont with the given samples over `values` 16-bit values (value k = 3k - 1000).
std::vector<uint8_t> makeSoundFont(const std::vector<TestSample>& samples, uint32_t values,
                                   const char* form = "sfbk") {
    Bytes smpl, shdr, info, sdta, pdta, file;
    // Value k is 3k - 1000 stored as 16-bit two's complement, so any value read back shows which
    // index it came from: k = 500 gives 500.
    for (uint32_t k = 0; k < values; ++k) smpl.u16(uint32_t(uint16_t(int16_t(3 * int(k) - 1000))));
    std::vector<TestSample> all = samples;
    // The header list ends with an "EOS" record of zeros. Each record is 46 bytes: a 20-byte name,
    // then start, end, loop start, loop end and rate, then key, correction, link and type.
    all.push_back({"EOS", 0, 0, 0, 0, 0});
    for (const TestSample& s : all) {
        char name[20] = {};
        std::strncpy(name, s.name, sizeof name - 1);
        shdr.v.insert(shdr.v.end(), name, name + 20);
        for (uint32_t x : {s.start, s.end, s.loopStart, s.loopEnd, s.rate}) shdr.u32(x);
        shdr.v.push_back(60);  // original key
        shdr.v.push_back(0);   // correction
        shdr.u16(0);           // link
        shdr.u16(1);           // mono
    }
    // The body is the form type followed by the INFO, sdta and pdta lists. Passing another form,
    // such as WAVE, gives a file the parser must reject.
    info.chunk("ifil", {2, 0, 1, 0});
    sdta.chunk("smpl", smpl.v);
    pdta.chunk("shdr", shdr.v);
    Bytes body;
    body.id(form);
    body.list("INFO", info.v);
    body.list("sdta", sdta.v);
    body.list("pdta", pdta.v);
    file.chunk("RIFF", body.v);
    return file.v;
}

// Offsets count 16-bit values within the data. Low Pad spans 400 values with a loop from 100 to
// 400, and Bell C5 spans 301 values.
const std::vector<TestSample> kSamples = {
    {"Low Pad", 10, 410, 100, 400, 32000},
    {"Bell C5", 500, 801, 0, 0, 44100},  // odd length, no loop
};

// Each entry is a name, a sample name, a root key and cents. The bank keeps the root key and cents
// as the wave's unity note and fine tune.
std::vector<BankInstrument> testList() {
    return {{"pad", "Low Pad", 43, -10}, {"bell", "Bell C5", 84, 5}};
}

uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// The test soundfont parsed and its two listed waves built into a bank.
class SoundBank : public ::testing::Test {
protected:
    // Every test of the fixture starts from a parsed font and a bank built from testList. A failed
    // assertion here skips the test body.
    void SetUp() override {
        ASSERT_TRUE(parseSoundFont(fontBytes.data(), fontBytes.size(), &font, &error)) << error;
        ASSERT_TRUE(buildBank(font, testList(), &bank, &error)) << error;
    }

    const std::vector<uint8_t> fontBytes = makeSoundFont(kSamples, 1000);
    SoundFont font;
    std::string error;
    std::vector<uint8_t> bank;
};

}  // namespace

TEST(SoundFont, ReadsSampleHeadersAndData) {
    const std::vector<uint8_t> bytes = makeSoundFont(kSamples, 1000);
    SoundFont font;
    std::string error;
    ASSERT_TRUE(parseSoundFont(bytes.data(), bytes.size(), &font, &error)) << error;
    ASSERT_EQ(font.samples.size(), 2u);
    EXPECT_EQ(font.dataValues, 1000u);
    EXPECT_EQ(font.samples[0].name, "Low Pad");
    EXPECT_EQ(font.samples[1].start, 500u);
    EXPECT_EQ(font.samples[1].end, 801u);
    EXPECT_EQ(font.samples[0].loopEnd, 400u);
    EXPECT_EQ(font.samples[1].rate, 44100u);
    int16_t value = 0;
    // Sample offsets count values, so value 500 sits 1000 bytes into the data and holds 3 × 500 -
    // 1000 = 500.
    std::memcpy(&value, font.data + 2 * 500, 2);
    EXPECT_EQ(value, 3 * 500 - 1000);
}

TEST(SoundFont, RejectsMalformedFiles) {
    const std::vector<uint8_t> good = makeSoundFont(kSamples, 1000);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // Dropping the last 30 bytes leaves a RIFF size larger than the file. Keeping only 10 bytes is
    // too few for the fourcc, size and form type, which take 12.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 30);
    std::vector<uint8_t> shortHeader(good.begin(), good.begin() + 10);
    std::vector<uint8_t> wrongSize = good;
    wrongSize[4] = 0xFF;  // RIFF size larger than the file
    // The sample 'Far' ends at value 1200 of 1000 and 'Still' has rate 0. Both messages must name
    // the sample.
    const Case cases[] = {
        {"empty", {}, "not a RIFF file"},
        {"short header", shortHeader, "not a RIFF file"},
        {"truncated", truncated, "RIFF size"},
        {"wrong form", makeSoundFont(kSamples, 1000, "WAVE"), "expected 'sfbk'"},
        {"RIFF size past the end", wrongSize, "RIFF size"},
        {"sample past the data", makeSoundFont({{"Far", 900, 1200, 0, 0, 44100}}, 1000), "'Far'"},
        {"zero rate", makeSoundFont({{"Still", 0, 10, 0, 0, 0}}, 1000), "'Still'"},
    };
    for (const Case& c : cases) {
        SoundFont font;
        std::string error;
        EXPECT_FALSE(parseSoundFont(c.bytes.data(), c.bytes.size(), &font, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(SoundFont, ChunkRunningPastItsListIsRejected) {
    std::vector<uint8_t> bytes = makeSoundFont(kSamples, 1000);
    // The size of the "smpl" chunk (inside the sdta list) is made to run past the list.
    const size_t smpl = std::string(bytes.begin(), bytes.end()).find("smpl");
    ASSERT_NE(smpl, std::string::npos);
    // The size field is the four bytes after the fourcc. Setting its third byte to 0x7F makes the
    // size at least 0x7F0000, far past the end of the sdta list.
    bytes[smpl + 6] = 0x7F;
    SoundFont font;
    std::string error;
    EXPECT_FALSE(parseSoundFont(bytes.data(), bytes.size(), &font, &error));
    EXPECT_NE(error.find("'smpl'"), std::string::npos) << error;
}

TEST(InstrumentList, ReadsNamesSamplesAndTuning) {
    std::vector<BankInstrument> list;
    std::string error;
    // A line holds a name, a quoted sample name that may contain spaces and parentheses, a root
    // key and cents. '#' starts a comment and blank lines are skipped.
    ASSERT_TRUE(parseInstrumentList("# comment\n\npad \"Strings C#4L\" 49 -10  # tail\n"
                                    "bell \"Tubular Bells C7(L)\" 84 0\n",
                                    &list, &error))
        << error;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "pad");
    EXPECT_EQ(list[0].sampleName, "Strings C#4L");
    EXPECT_EQ(list[0].rootKey, 49);
    EXPECT_EQ(list[0].cents, -10);
    EXPECT_EQ(list[1].sampleName, "Tubular Bells C7(L)");

    // The failing texts have an unquoted sample name, no cents, root key 128, a fifth field, the
    // name pad twice, and no entry at all.
    for (const char* bad : {"pad Strings 49 0\n", "pad \"S\" 49\n", "pad \"S\" 128 0\n",
                            "pad \"S\" 49 0 7\n", "pad \"S\" 1 0\npad \"T\" 2 0\n", "# nothing\n"}) {
        EXPECT_FALSE(parseInstrumentList(bad, &list, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(SoundBank, HoldsTheListedWavesInAValidCollectionOfTheFixedSize) {
    ASSERT_EQ(bank.size(), kBankBytes);
    EXPECT_EQ(std::memcmp(bank.data(), "RIFF", 4), 0);
    // The RIFF size leaves out the 8 bytes of the RIFF fourcc and the size itself.
    EXPECT_EQ(u32At(bank, 4), kBankBytes - 8);
    EXPECT_EQ(std::memcmp(bank.data() + 8, "DLS ", 4), 0);
    EXPECT_EQ(std::memcmp(bank.data() + 12, "colh", 4), 0);
    // The colh chunk starts at 12, so its instrument count sits at 20, after the 8-byte chunk
    // header.
    EXPECT_EQ(u32At(bank, 20), 2u);  // two instruments
    const std::string text(bank.begin(), bank.end());
    // colh takes 12 bytes, up to 24, and vers takes 16, up to 40. The LIST header at 40 then puts
    // its type, lins, at 48.
    EXPECT_EQ(text.find("lins"), 48u);  // the list right after colh and vers
    EXPECT_NE(text.find("ins insh"), std::string::npos);
    EXPECT_NE(text.find("ptbl"), std::string::npos);
    EXPECT_LT(text.find("ptbl"), text.find("wvpl"));
    EXPECT_NE(text.find("JUNK"), std::string::npos);  // the padding is a chunk of the form

    std::vector<BankWave> waves;
    // Reading the bank back gives one wave per listed instrument, in list order.
    ASSERT_TRUE(readBank(bank.data(), bank.size(), &waves, &error)) << error;
    ASSERT_EQ(waves.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const TestSample& s = kSamples[i];
        const BankWave& w = waves[i];
        EXPECT_EQ(w.name, s.name);
        EXPECT_EQ(w.length, s.end - s.start);
        EXPECT_EQ(w.rate, s.rate);
        EXPECT_EQ(w.dataOffset % 2, 0u) << "bank samples are 16-bit values at even offsets";
        EXPECT_EQ(w.unityNote, testList()[i].rootKey);
        EXPECT_EQ(w.fineTuneCents, testList()[i].cents);
        // The first, middle and last value of each wave must equal the font values counted from
        // the sample's start.
        for (uint32_t k : {0u, w.length / 2, w.length - 1}) {
            int16_t value = 0;
            std::memcpy(&value, bank.data() + w.dataOffset + 2 * k, 2);
            EXPECT_EQ(value, 3 * int(s.start + k) - 1000) << s.name << " value " << k;
        }
    }
    // Loop points become relative to the wave: 100 - 10 = 90, and the length is 400 - 100 = 300.
    EXPECT_TRUE(waves[0].looped);
    EXPECT_EQ(waves[0].loopStart, 90u);  // relative to the wave
    EXPECT_EQ(waves[0].loopLength, 300u);
    EXPECT_FALSE(waves[1].looped);
    EXPECT_LT(waves[0].dataOffset, waves[1].dataOffset);
}

TEST_F(SoundBank, FailsOnAMissingSampleOrWhenTheWavesDoNotFit) {
    std::vector<BankInstrument> list = testList();
    list.push_back({"flute", "Flute D5(L)", 74, 0});
    // flute names a sample the font does not have, and the message must name that sample.
    EXPECT_FALSE(buildBank(font, list, &bank, &error));
    EXPECT_NE(error.find("'Flute D5(L)'"), std::string::npos) << error;

    const uint32_t huge = kBankBytes / 2;  // one wave of this many values cannot fit
    // The font holds only the huge wave, so parsing succeeds and only building fails. From here
    // on, the fixture's font is this one.
    const std::vector<uint8_t> big = makeSoundFont({{"Huge", 0, huge, 0, 0, 44100}}, huge);
    ASSERT_TRUE(parseSoundFont(big.data(), big.size(), &font, &error)) << error;
    EXPECT_FALSE(buildBank(font, {{"huge", "Huge", 60, 0}}, &bank, &error));
    EXPECT_NE(error.find("3440660"), std::string::npos) << error;
}

TEST_F(SoundBank, ReadingRejectsMalformedCollections) {
    std::vector<BankWave> waves;

    // A bank cut to 2000 bytes must fail to read.
    std::vector<uint8_t> truncated(bank.begin(), bank.begin() + 2000);
    EXPECT_FALSE(readBank(truncated.data(), truncated.size(), &waves, &error));
    std::vector<uint8_t> wrongForm = bank;
    std::memcpy(wrongForm.data() + 8, "sfbk", 4);
    EXPECT_FALSE(readBank(wrongForm.data(), wrongForm.size(), &waves, &error));
    EXPECT_NE(error.find("expected 'DLS '"), std::string::npos) << error;
    std::vector<uint8_t> badCue = bank;
    // In ptbl, the fourcc, size, header size and cue count take 16 bytes, so the first cue offset
    // starts at +16. Its first and third bytes are raised.
    const size_t ptbl = std::string(bank.begin(), bank.end()).find("ptbl");
    badCue[ptbl + 16] = 0xFF;  // the first pool offset points far beyond the pool
    badCue[ptbl + 18] = 0x7F;
    EXPECT_FALSE(readBank(badCue.data(), badCue.size(), &waves, &error));
    EXPECT_NE(error.find("pool entry 0"), std::string::npos) << error;
}
