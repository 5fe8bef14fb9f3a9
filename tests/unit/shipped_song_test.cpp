// The shipped song as built: "song.bin" in the embedded table and the sound bank beside the
// executables agree with each other and have the song's shape.
#include "resources/embedded.h"
#include "tools/bank_format.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

uint32_t u16At(const uint8_t* b) { return b[0] | b[1] << 8; }
uint32_t u32At(const uint8_t* b) { return u16At(b) | u16At(b + 2) << 16; }

}  // namespace

TEST(ShippedSong, RangeTableMatchesTheBuiltBank) {
    int size = 0;
    const uint8_t* song = static_cast<const uint8_t*>(findEmbeddedFile("song.bin", &size));
    ASSERT_NE(song, nullptr);
    ASSERT_EQ(song[0], 209);  // 13 range entries

    std::ifstream in(BINARY_DIR "/drivers/gm.dls", std::ios::binary);
    ASSERT_TRUE(in) << "the build writes drivers/gm.dls beside the executables";
    const std::vector<uint8_t> bank((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bank.size(), kBankBytes);
    std::vector<BankWave> waves;
    std::string error;
    ASSERT_TRUE(readBank(bank.data(), bank.size(), &waves, &error)) << error;
    ASSERT_EQ(waves.size(), 13u);
    for (size_t i = 0; i < 13; ++i) {
        EXPECT_EQ(u32At(song + 1 + 16 * i), waves[i].dataOffset / 2) << i;
        EXPECT_EQ(u32At(song + 5 + 16 * i), waves[i].dataOffset / 2 + waves[i].length) << i;
    }
}

TEST(ShippedSong, ModuleHasTheSongsShape) {
    int size = 0;
    const uint8_t* song = static_cast<const uint8_t*>(findEmbeddedFile("song.bin", &size));
    ASSERT_NE(song, nullptr);
    const uint8_t* m = song + song[0];
    EXPECT_EQ(u32At(m + 60), 276u);
    const uint32_t header[] = {3, 0, 26, 5, 13, 1, 8, 109};  // orders .. tempo
    for (int i = 0; i < 8; ++i) EXPECT_EQ(u16At(m + 64 + 2 * i), header[i]) << i;
    EXPECT_EQ(m[80], 4);
    EXPECT_EQ(m[81], 2);
    EXPECT_EQ(m[82], 3);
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
    for (int i = 0; i < 13; ++i) {
        const uint32_t headerSize = u32At(p);
        EXPECT_EQ(u16At(p + 27), 1u) << "instrument " << i << " has one sample";
        const uint8_t* sample = p + headerSize;
        EXPECT_EQ(u32At(sample), 0u) << "instrument " << i << " carries no sample data";
        EXPECT_TRUE(sample[14] & 0x20) << "instrument " << i << " imports from the bank";
        p = sample + 40;
    }
    EXPECT_EQ(p, song + size);
}
