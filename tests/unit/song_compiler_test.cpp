// The song compiler: score parsing, tuning to the bank waves, and the "song.bin" layout
// (range table, module header, packed patterns, instrument and sample headers).
#include "tools/generators/song_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The score uses each statement kind: header values, an order list that plays pattern 1 on both
// sides of pattern 0, two instruments, and pattern rows written as "row | channel note instrument
// volume | channel effect". Cells left out stay empty, so pattern 0 has 2 rows × 4 channels = 8
// cells and only two of them are filled.
const char* kScore = R"(# a small score
channels 4
speed 8
tempo 109
frequencies linear
restart 1
orders 1 0 1

instrument pad
  volume 48
  panning 100
  volume-envelope 0:0 10:64 40:32 sustain 1
  fadeout 512
  vibrato square 4 2 8
instrument bell
  loop none
  transpose 12

pattern 0 rows 2
0 | 0 C-4 pad v40 | 3 F08
pattern 1 rows 3
1 | 2 off | 1 A#3 bell ED2
2 | 0 D00
)";

// Packed cells number the instruments from 1 in this order, so pad is instrument 1 and bell is 2,
// as the expected cells below show.
std::vector<BankInstrument> testList() {
    return {{"pad", "Pad Sample", 60, 0}, {"bell", "Bell Sample", 72, 0}};
}

std::vector<BankWave> testWaves() {
    // The second and third values are the wave's offset in bytes and its length in 16-bit values,
    // as the range table check shows: pad starts at 1000 / 2 = 500 and ends at 500 + 5000 = 5500.
    // The loop values 1200 and 3000 come back doubled in the sample header.
    BankWave pad{"Pad Sample", 1000, 5000, 32000, 60, 0, true, 1200, 3000, 0x9E3779B9u};
    BankWave bell{"Bell Sample", 12000, 777, 44100, 72, 0, true, 10, 20, 0x7F4A7C15u};
    return {pad, bell};
}

// Little-endian readers that match the byte order the song is written in.
uint32_t u16At(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
    return u16At(b, at) | u16At(b, at + 2) << 16;
}

// Unpacks one pattern the way the module loader reads it.
std::vector<ScoreCell> unpack(const std::vector<uint8_t>& b, size_t* at, int cells) {
    std::vector<ScoreCell> out;
    for (int i = 0; i < cells; ++i) {
        uint8_t f[5] = {};
        // When the first byte has its top bit set, it is a mask: bits 0 to 4 say which of note,
        // instrument, volume, effect and parameter follow, and fields left out stay 0. Otherwise
        // the byte is the note itself and all four other fields follow, five bytes in all.
        const uint8_t first = b[(*at)++];
        if (first & 0x80) {
            for (int k = 0; k < 5; ++k)
                if (first & (1 << k)) f[k] = b[(*at)++];
        } else {
            f[0] = first;
            for (int k = 1; k < 5; ++k) f[k] = b[(*at)++];
        }
        out.push_back({f[0], f[1], f[2], f[3], f[4]});
    }
    return out;
}

bool sameCell(const ScoreCell& a, const ScoreCell& b) {
    return a.note == b.note && a.instrument == b.instrument && a.volume == b.volume &&
           a.effect == b.effect && a.parameter == b.parameter;
}

}  // namespace

TEST(SongCompiler, TunesEachWaveToItsPitch) {
    struct Case {
        uint32_t rate;
        int unity, cents, transpose;
        int relativeNote, finetune;
    };
    // Each case gives the rate, unity note, cents and transpose, then the expected relative note
    // and finetune, with 128 finetune steps per semitone. Doubling the rate to 16726 gives +12. A
    // unity note one octave higher gives -12. Being 50 cents sharp gives one semitone up, less 64
    // steps.
    const Case cases[] = {
        {8363, 60, 0, 0, 0, 0},    {16726, 60, 0, 0, 12, 0},  {8363, 72, 0, 0, -12, 0},
        {8363, 60, 0, 12, 12, 0},  {8363, 60, 50, 0, 1, -64}, {44100, 60, 0, 0, 29, -28},
        {32000, 31, 0, 0, 52, 30}, {44100, 84, -10, 0, 5, -40},
    };
    for (const Case& c : cases) {
        BankWave wave;
        wave.rate = c.rate;
        wave.unityNote = c.unity;
        wave.fineTuneCents = c.cents;
        int relativeNote = 0, finetune = 0;
        tuneToBank(wave, c.transpose, &relativeNote, &finetune);
        EXPECT_EQ(relativeNote, c.relativeNote) << c.rate << " " << c.unity;
        EXPECT_EQ(finetune, c.finetune) << c.rate << " " << c.unity;
        // C-4 through the linear period law must land on the wave's pitch within a cent.
        const int period = 7680 - 64 * (48 + relativeNote) - finetune / 2;
        // The period law has 768 units per octave, 64 per semitone and one unit per two finetune
        // steps, with C-4 as note 48 playing 8363 Hz at period 4608. For the 50-cent case the
        // period is 7680 - 64 × 49 + 32 = 4576, so played = 8363 × 2^(32/768), exactly 50 cents
        // above 8363, as wanted.
        const double played = 8363.0 * std::pow(2.0, (4608 - period) / 768.0);
        const double wanted =
            c.rate * std::pow(2.0, (60 + c.transpose - c.unity) / 12.0 + c.cents / 1200.0);
        // The gap is measured in cents and must stay under one in every case.
        EXPECT_LT(std::fabs(1200.0 * std::log2(played / wanted)), 1.0) << c.rate << " " << c.unity;
    }
}

TEST(SongCompiler, WritesRangeTableModuleHeaderPatternsAndSamples) {
    Score score;
    std::string error;
    ASSERT_TRUE(parseScore(kScore, testList(), &score, &error)) << error;
    std::vector<uint8_t> song;
    ASSERT_TRUE(buildSong(score, testList(), testWaves(), &song, &error)) << error;

    // Range table: one entry per instrument, in list order, in 16-bit bank units.
    ASSERT_EQ(song[0], 33);
    // Each entry is 16 bytes: start and end in 16-bit units, the wave's fingerprint, and a fourth
    // word that is 0 here. Bell gives 12000 / 2 = 6000 and 6000 + 777 = 6777. The table's first
    // byte, 33 = 1 + 2 × 16, is also the offset where the module begins.
    EXPECT_EQ(u32At(song, 1), 500u);
    EXPECT_EQ(u32At(song, 5), 5500u);
    EXPECT_EQ(u32At(song, 17), 6000u);
    EXPECT_EQ(u32At(song, 21), 6777u);
    EXPECT_EQ(u32At(song, 9), 0x9E3779B9u);  // each wave's fingerprint beside its range
    EXPECT_EQ(u32At(song, 25), 0x7F4A7C15u);
    EXPECT_EQ(u32At(song, 13), 0u);

    const size_t m = 33;
    // The first 60 bytes of the module must all be zero, and the header size 276 follows at offset
    // 60.
    for (size_t i = 0; i < 60; ++i) EXPECT_EQ(song[m + i], 0) << "identification byte " << i;
    EXPECT_EQ(u32At(song, m + 60), 276u);
    // Song length 3 from the three orders, restart 1, 4 channels, 2 patterns, 2 instruments, flags
    // 1 for linear frequencies, speed 8 and tempo 109.
    const uint32_t header[] = {3, 1, 4, 2, 2, 1, 8, 109};  // length .. tempo
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(u16At(song, m + 64 + 2 * i), header[i]) << i;
    // The order table starts at offset 80 and holds 1 0 1, with the next entry 0.
    EXPECT_EQ(song[m + 80], 1);
    EXPECT_EQ(song[m + 81], 0);
    EXPECT_EQ(song[m + 82], 1);
    EXPECT_EQ(song[m + 83], 0);

    // The header size is counted from offset 60, so patterns begin 60 + 276 = 336 bytes into the
    // module. Each pattern has a 9-byte header: length 9 at +0, row count at +5 and packed size at
    // +7.
    size_t at = m + 336;
    std::vector<std::vector<ScoreCell>> patterns;
    for (int rows : {2, 3}) {
        EXPECT_EQ(u32At(song, at), 9u);
        EXPECT_EQ(u16At(song, at + 5), uint32_t(rows));
        const size_t packed = u16At(song, at + 7);
        at += 9;
        const size_t start = at;
        // Each pattern holds rows × 4 cells, row by row, and unpacking must use exactly the packed
        // size from its header.
        patterns.push_back(unpack(song, &at, rows * 4));
        EXPECT_EQ(at - start, packed);
    }
    // C-4 is note 49 because notes count from 1 with 12 per octave, and A#3 is 3 × 12 + 10 + 1 =
    // 47. The volume v40 becomes 0x10 + 40 = 0x38. Effects F, E and D become 15, 14 and 13, and
    // 'off' is note 97.
    const ScoreCell c4{49, 1, 0x38, 0, 0}, speed{0, 0, 0, 15, 8}, off{97, 0, 0, 0, 0},
        bell{47, 2, 0, 14, 0xD2}, brk{0, 0, 0, 13, 0}, none{};
    const ScoreCell expected0[8] = {c4, none, none, speed, none, none, none, none};
    // A cell's index is row × 4 + channel: bell at row 1 channel 1 is cell 5, off at channel 2 is
    // cell 6, and the break at row 2 channel 0 is cell 8.
    const ScoreCell expected1[12] = {none, none, none, none, none, bell, off, none, brk, none, none, none};
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(sameCell(patterns[0][i], expected0[i])) << "cell " << i;
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(sameCell(patterns[1][i], expected1[i])) << "cell " << i;

    // Instrument "pad": header, envelope, vibrato, fadeout, then its sample header.
    EXPECT_EQ(u32At(song, at), 263u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&song[at + 4])), "pad");
    EXPECT_EQ(u16At(song, at + 27), 1u);
    EXPECT_EQ(u16At(song, at + 129 + 4), 10u);   // second volume point: tick 10
    EXPECT_EQ(u16At(song, at + 129 + 6), 64u);   // value 64
    EXPECT_EQ(song[at + 225], 3);                // volume points
    EXPECT_EQ(song[at + 227], 1);                // sustain point
    EXPECT_EQ(song[at + 233], 3);                // on + sustain
    EXPECT_EQ(song[at + 234], 0);                // no panning envelope
    EXPECT_EQ(song[at + 235], 1);                // square auto-vibrato
    EXPECT_EQ(song[at + 237], 2);
    EXPECT_EQ(u16At(song, at + 239), 512u);
    size_t sample = at + 263;
    // Volume 48 and panning 100 come from the score. The expected tuning is worked out again with
    // tuneToBank, using transpose 0 because pad has none.
    int relativeNote = 0, finetune = 0;
    tuneToBank(testWaves()[0], 0, &relativeNote, &finetune);
    EXPECT_EQ(u32At(song, sample), 0u);          // no data of its own
    EXPECT_EQ(u32At(song, sample + 4), 2400u);   // loop in bytes of 16-bit data
    EXPECT_EQ(u32At(song, sample + 8), 6000u);
    EXPECT_EQ(song[sample + 12], 48);
    EXPECT_EQ(int8_t(song[sample + 13]), finetune);
    EXPECT_EQ(song[sample + 14], 0x31);          // forward loop, 16-bit, import
    EXPECT_EQ(song[sample + 15], 100);
    EXPECT_EQ(int8_t(song[sample + 16]), relativeNote);

    // Instrument "bell": no loop, transposed an octave up.
    sample += 40 + 263;
    // Adding pad's 40-byte sample header and bell's 263-byte instrument header reaches bell's
    // sample header. The score's transpose of 12 goes into tuneToBank.
    tuneToBank(testWaves()[1], 12, &relativeNote, &finetune);
    EXPECT_EQ(song[sample + 14], 0x30);
    EXPECT_EQ(u32At(song, sample + 4), 0u);
    EXPECT_EQ(u32At(song, sample + 8), 0u);
    EXPECT_EQ(int8_t(song[sample + 16]), relativeNote);
    // Bell's sample header ends the file, so no sample data are written after the headers.
    EXPECT_EQ(song.size(), sample + 40);
}

TEST(SongCompiler, RejectsScoreErrorsWithTheLine) {
    struct Case {
        const char* score;
        const char* message;
    };
    // Each message must name the line where parsing stopped, counting from 1, and every one of
    // these scores must fail.
    const Case cases[] = {
        {"channels 40\n", "line 1: channels takes"},
        {"channels 4\nloudness 3\n", "line 2: unknown statement"},
        {"pattern 0 rows 4\n", "after the channel count"},
        {"channels 4\norders 0 1\npattern 0 rows 4\n", "pattern 1, which is not defined"},
        {"channels 4\ninstrument harp\n", "'harp' is not in the instrument list"},
        {"channels 4\npattern 0 rows 4\n0 | 0 C-4 harp\n", "line 3: 'harp' is no note"},
        {"channels 4\npattern 0 rows 4\n0 | 0 E#4\n", "'E#4' is no note"},
        {"channels 4\npattern 0 rows 4\n2 | 0 C-4\n1 | 0 C-4\n", "line 4: rows must increase"},
        {"channels 4\npattern 0 rows 4\n4 | 0 C-4\n", "rows must increase and stay below"},
        {"channels 4\npattern 0 rows 4\n0 | 1 C-4 | 1 D-4\n", "channel 1 appears twice"},
        {"channels 4\npattern 0 rows 4\n0 | 4 C-4\n", "channel number below 4"},
        {"channels 4\ninstrument pad\nvolume-envelope 0:0 0:64\n", "ticks must increase"},
        {"channels 4\ninstrument pad\nvolume-envelope 0:0 4:65\n", "values 0..64"},
        {"channels 4\ninstrument pad\nvolume-envelope 0:0 4:64 sustain 2\n", "existing points"},
        {"channels 4\norders 0\nrestart 1\npattern 0 rows 4\n", "restart position"},
    };
    for (const Case& c : cases) {
        Score score;
        std::string error;
        EXPECT_FALSE(parseScore(c.score, testList(), &score, &error)) << c.score;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.score << " -> " << error;
    }
}

TEST(SongCompiler, RefusesABankThatDoesNotMatchTheList) {
    Score score;
    std::string error;
    ASSERT_TRUE(parseScore(kScore, testList(), &score, &error)) << error;
    std::vector<uint8_t> song;
    std::vector<BankWave> swapped = testWaves();
    std::swap(swapped[0], swapped[1]);
    // With the waves swapped, the first wave's name no longer matches pad's sample name. With a
    // single wave, the counts differ.
    EXPECT_FALSE(buildSong(score, testList(), swapped, &song, &error));
    EXPECT_NE(error.find("does not match instrument 'pad'"), std::string::npos) << error;
    EXPECT_FALSE(buildSong(score, testList(), {testWaves()[0]}, &song, &error));
    EXPECT_NE(error.find("1 waves for 2 listed"), std::string::npos) << error;
}
