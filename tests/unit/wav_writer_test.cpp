// The WAV writer: a float stereo file with the header fields a player reads.
#include "music/wav_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

// Reads a little-endian 32-bit field; u16At below does the same for 16 bits.
uint32_t u32At(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t u16At(const std::vector<unsigned char>& b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }

}  // namespace

TEST(WavWriter, FloatStereoFile) {
    const float samples[6] = {0.5f, -0.25f, 1.0f, 0.0f, -1.0f, 0.125f};
    char path[] = "/tmp/vesmarika_wav_XXXXXX";
    // mkstemp creates an empty file and fills in the XXXXXX. Only its descriptor is closed, so the
    // writer overwrites an existing file.
    close(mkstemp(path));
    // 3 frames of 2 channels at 44100 Hz.
    ASSERT_TRUE(writeFloatWav(path, samples, 3, 2, 44100));
    std::vector<unsigned char> b(200);
    std::FILE* f = std::fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    b.resize(std::fread(b.data(), 1, b.size(), f));
    std::fclose(f);
    std::remove(path);

    // The 58-byte header is RIFF (12), fmt with its 18-byte body (26), fact (12) and the data
    // chunk head (8). The 24 data bytes are 3 frames × 2 channels × 4 bytes. A file longer than
    // this would show up here, since the buffer holds 200.
    ASSERT_EQ(b.size(), 58u + 24u);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(u32At(b, 4), b.size() - 8);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u32At(b, 16), 18u);
    EXPECT_EQ(u16At(b, 20), 3u);  // IEEE float
    EXPECT_EQ(u16At(b, 22), 2u);
    EXPECT_EQ(u32At(b, 24), 44100u);
    // The byte rate is 44100 × 2 channels × 4 bytes = 352800, and the block size on the next line
    // is 2 × 4 = 8.
    EXPECT_EQ(u32At(b, 28), 352800u);
    EXPECT_EQ(u16At(b, 32), 8u);
    EXPECT_EQ(u16At(b, 34), 32u);
    EXPECT_EQ(std::memcmp(b.data() + 38, "fact", 4), 0);
    // The fact chunk counts frames (3), not samples (6).
    EXPECT_EQ(u32At(b, 46), 3u);
    EXPECT_EQ(std::memcmp(b.data() + 50, "data", 4), 0);
    EXPECT_EQ(u32At(b, 54), 24u);
    EXPECT_EQ(std::memcmp(b.data() + 58, samples, 24), 0);
}

TEST(WavWriter, UnwritablePathFails) {
    const float samples[2] = {0.0f, 0.0f};
    EXPECT_FALSE(writeFloatWav("/nonexistent-dir/x.wav", samples, 1, 2, 44100));
}
