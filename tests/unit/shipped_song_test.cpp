// The shipped song as built: "song.bin" in the embedded table and the sound bank beside the
// executables agree with each other and have the song's shape.
#include "music/fingerprint.h"
#include "music/module.h"
#include "music/module_loader.h"
#include "music/song_player.h"
#include "music/song_source.h"
#include "music/stretch.h"
#include "resources/embedded.h"
#include "runtime/runtime.h"
#include "tools/generators/bank_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Little-endian reads of 16 and 32 bits from the song's bytes.
uint32_t u16At(const uint8_t* b) { return b[0] | b[1] << 8; }
uint32_t u32At(const uint8_t* b) { return u16At(b) | u16At(b + 2) << 16; }

}  // namespace

// song.bin starts with one byte giving the offset of the module. It is followed by 16-byte range
// entries from offset 1, each holding a start, an end and a fingerprint as 32-bit values.
TEST(ShippedSong, RangeTableMatchesTheBuiltBank) {
    int size = 0;
    const uint8_t* song = static_cast<const uint8_t*>(findEmbeddedFile("song.bin", &size));
    ASSERT_NE(song, nullptr);
    // 1 + 13 x 16 = 209, so the module begins right after the thirteenth entry.
    ASSERT_EQ(song[0], 209);  // 13 range entries

    std::ifstream in(BINARY_DIR "/drivers/gm.dls", std::ios::binary);
    ASSERT_TRUE(in) << "the build writes drivers/gm.dls beside the executables";
    const std::vector<uint8_t> bank((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The bank must have exactly the built size, or the ranges below could point past it.
    ASSERT_EQ(bank.size(), kBankBytes);
    std::vector<BankWave> waves;
    std::string error;
    ASSERT_TRUE(readBank(bank.data(), bank.size(), &waves, &error)) << error;
    ASSERT_EQ(waves.size(), 13u);
    for (size_t i = 0; i < 13; ++i) {
        // Range bounds are counted in 16-bit values: the wave's byte offset halved, and the end is
        // that plus the length. The length is a count of values too, since the fingerprint covers
        // 2 x length bytes.
        EXPECT_EQ(u32At(song + 1 + 16 * i), waves[i].dataOffset / 2) << i;
        EXPECT_EQ(u32At(song + 5 + 16 * i), waves[i].dataOffset / 2 + waves[i].length) << i;
        // The fingerprint of the range's bytes in this bank, which the import checks.
        EXPECT_EQ(u32At(song + 9 + 16 * i), fingerprintBytes(bank.data() + waves[i].dataOffset, 2 * waves[i].length))
            << i;
    }
}

// The module follows the range table at song + song[0]. The 32-bit value at 60 is 276, and 60 +
// 276 = 336 is where the first pattern header starts.
TEST(ShippedSong, ModuleHasTheSongsShape) {
    int size = 0;
    const uint8_t* song = static_cast<const uint8_t*>(findEmbeddedFile("song.bin", &size));
    ASSERT_NE(song, nullptr);
    const uint8_t* m = song + song[0];
    EXPECT_EQ(u32At(m + 60), 276u);
    // The third to fifth values, 26, 5 and 13, agree with the 26 channels, the five pattern sizes
    // walked below and the 13 instruments.
    const uint32_t header[] = {3, 0, 26, 5, 13, 1, 8, 109};  // orders .. tempo
    for (int i = 0; i < 8; ++i) EXPECT_EQ(u16At(m + 64 + 2 * i), header[i]) << i;
    EXPECT_EQ(m[80], 4);
    EXPECT_EQ(m[81], 2);
    EXPECT_EQ(m[82], 3);
    // Each pattern has a 9-byte header with its row count at +5 and its packed size at +7, and the
    // packed data follows it.
    const uint8_t* p = m + 336;
    for (uint32_t rows : {64u, 64u, 255u, 164u, 64u}) {
        EXPECT_EQ(u16At(p + 5), rows);
        const uint32_t packed = u16At(p + 7);
        p += 9;
        // Empty patterns store nothing; the others hold rows x 26 cells of one to six bytes.
        if (packed) {
            EXPECT_GE(packed, rows * 26);
            EXPECT_LE(packed, rows * 26 * 6);
        }
        p += packed;
    }
    // Each instrument header gives its own size in its first 32 bits and its sample count at +27.
    // A 40-byte sample header follows it, whose first 32 bits are the sample length.
    for (int i = 0; i < 13; ++i) {
        const uint32_t headerSize = u32At(p);
        EXPECT_EQ(u16At(p + 27), 1u) << "instrument " << i << " has one sample";
        const uint8_t* sample = p + headerSize;
        EXPECT_EQ(u32At(sample), 0u) << "instrument " << i << " carries no sample data";
        EXPECT_TRUE(sample[14] & 0x20) << "instrument " << i << " imports from the bank";
        p = sample + 40;
    }
    // Walking every pattern and instrument must end exactly at the end of song.bin, so no bytes
    // are left over or missing.
    EXPECT_EQ(p, song + size);
}

namespace {

// Runs the body with the build tree as the current directory, where drivers/gm.dls lies.
template <typename Body>
void inBuildTree(Body body) {
    // The previous directory is put back after the body, so later tests keep the directory they
    // started in.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(BINARY_DIR);
    body();
    std::filesystem::current_path(previous);
}

// An unreadable bank fails the test through EXPECT but still returns a list, which callers check
// by size.
std::vector<BankWave> builtBankWaves() {
    std::ifstream in(BINARY_DIR "/drivers/gm.dls", std::ios::binary);
    const std::vector<uint8_t> bank((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<BankWave> waves;
    std::string error;
    EXPECT_TRUE(readBank(bank.data(), bank.size(), &waves, &error)) << error;
    return waves;
}

}  // namespace

TEST(ShippedSong, LoadsAndImportsItsThirteenSamplesWithTheirLoops) {
    int size = 0;
    const auto* song = static_cast<const unsigned char*>(findEmbeddedFile("song.bin", &size));
    ASSERT_NE(song, nullptr);
    const std::vector<BankWave> waves = builtBankWaves();
    ASSERT_EQ(waves.size(), 13u);
    // The loader reads only the module, which lies after the range table and is song[0] bytes
    // shorter than the file. The source and the memory-stream callbacks are set before loadModule,
    // which reads through them.
    setSongSource(song + song[0], size - song[0]);
    memoryStreamCallbacks();
    Module* module = loadModule();
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->instrumentCount, 13);
    EXPECT_EQ(module->channelCount, 26);
    // The import receives the whole song.bin, range table included, and runs in the build tree,
    // where drivers/gm.dls is found by a relative path.
    inBuildTree([&] { EXPECT_TRUE(importGmSamples(module, song)); });
    for (int i = 0; i < 13; ++i) {
        const Instrument& instrument = module->instruments[i];
        ASSERT_EQ(instrument.sampleCount, 1) << i;
        const Sample& sample = *instrument.samples[0];
        const BankWave& wave = waves[size_t(i)];
        EXPECT_EQ(sample.length, wave.length) << i;
        ASSERT_TRUE(wave.looped) << i;
        EXPECT_EQ(sample.loopMode, 2) << i;  // forward loop from the bank's sample
        EXPECT_EQ(sample.loopStart, wave.loopStart) << i;
        EXPECT_EQ(sample.loopLength, wave.loopLength) << i;
        // The imported data is the bank's wave, value for value.
        EXPECT_EQ(sample.data[0], gmBank[wave.dataOffset / 2]) << i;
        EXPECT_EQ(sample.data[wave.length - 1], gmBank[wave.dataOffset / 2 + wave.length - 1]) << i;
    }
    freeModule(module);
}

TEST(ShippedSong, RendersToItsLength) {
    int size = 0;
    const auto* song = static_cast<const unsigned char*>(findEmbeddedFile("song.bin", &size));
    ASSERT_NE(song, nullptr);
    int frames = 0;
    float* buffer = nullptr;
    inBuildTree([&] { buffer = renderModule(song, size, &frames); });
    ASSERT_NE(buffer, nullptr);
    // 1563 ticks of 1011 frames reach the last row; the render ends with that block of 884.
    EXPECT_EQ(frames, 1580592);
    // The buffer holds two interleaved channels, so 2 x frames values are scanned for the peak and
    // the mean square.
    float peak = 0;
    double sum = 0;
    for (int i = 0; i < 2 * frames; ++i) {
        peak = std::max(peak, std::fabs(buffer[i]));
        sum += double(buffer[i]) * buffer[i];
    }
    EXPECT_LT(peak, 0.99f) << "the mix stays below the clamp";
    // An RMS above 0.01 means the song is above -40 dB on average.
    EXPECT_GT(std::sqrt(sum / (2.0 * frames)), 0.01) << "the song is not silent";
    memFree(buffer);
}

TEST(ShippedSong, SoundtrackIsNeverSilentBeforeTheFadeAndNeverClips) {
    int size = 0;
    const auto* song = static_cast<const unsigned char*>(findEmbeddedFile("song.bin", &size));
    ASSERT_NE(song, nullptr);
    int frames = 0, stretchedFrames = 0;
    float* rendered = nullptr;
    inBuildTree([&] { rendered = renderModule(song, size, &frames); });
    ASSERT_NE(rendered, nullptr);
    // The rendered buffer is freed as soon as the stretch has produced its own output.
    float* soundtrack = stretchSong(rendered, frames, 8.0f, &stretchedFrames);
    memFree(rendered);
    ASSERT_NE(soundtrack, nullptr);
    ASSERT_EQ(stretchedFrames, 15048000);
    // Every second up to the last-minute fade (326 s) carries music; nothing reaches full scale.
    float peak = 0;
    double quietest = 1.0;
    // Each second spans 2 x 44100 interleaved values. Its RMS is taken separately, so one quiet
    // second can't be hidden by loud ones.
    for (int second = 0; second < 326; ++second) {
        double sum = 0;
        for (int i = 2 * 44100 * second; i < 2 * 44100 * (second + 1); ++i) {
            sum += double(soundtrack[i]) * soundtrack[i];
            peak = std::max(peak, std::fabs(soundtrack[i]));
        }
        quietest = std::min(quietest, std::sqrt(sum / (2 * 44100)));
    }
    // Above -40 dB means the quietest second's RMS is over 0.01. The peak limit of 0.89 is about
    // -1 dB, since 20 log10 0.89 is about -1.01.
    EXPECT_GT(20 * std::log10(quietest), -40.0) << "a second of near silence";
    EXPECT_LT(peak, 0.89f) << "less than 1 dB of headroom";
    memFree(soundtrack);
}
