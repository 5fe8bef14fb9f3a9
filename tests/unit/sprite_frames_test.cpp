// The sprite frames: the authoring text, the packed bit layout, the round trip through the
// decoder the show uses, and the shipped walk cycles as the build packed them.
#include "passes/sprite_frames.h"
#include "shipped_sprites.h"
#include "tools/generators/sprite_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a valid text with the header "sprite W H N", then each frame numbered from 0, with
// `height` rows of `width` copies of `fill`.
std::string frameText(int width, int height, int frames, char fill) {
    std::string text = "sprite " + std::to_string(width) + " " + std::to_string(height) + " " +
                       std::to_string(frames) + "\n";
    for (int k = 0; k < frames; ++k) {
        text += "frame " + std::to_string(k) + "\n";
        for (int y = 0; y < height; ++y) text += std::string(size_t(width), fill) + "\n";
    }
    return text;
}

SpriteSet parsed(const std::string& text) {
    SpriteSet set;
    std::string error;
    EXPECT_TRUE(parseSpriteText(text, "s.txt", &set, &error)) << error;
    return set;
}

// Texels are stored frame by frame, each frame top row first, one byte per texel, with 1 for a set
// texel.
uint8_t texelOf(const SpriteSet& set, int frame, int x, int yFromTop) {
    return set.texels[(size_t(frame) * size_t(set.height) + size_t(yFromTop)) * size_t(set.width) + size_t(x)];
}

// Every frame of `set` against the decoder's image of `words` (bottom row first there).
void expectDecodesTo(const uint32_t* words, const SpriteSet& set) {
    // The decoder writes kSpriteWidth texels per row, bottom row first, as 0 or 255, so row y from
    // the top is row height - 1 - y there.
    std::vector<uint8_t> texels(size_t(kSpriteWidth) * size_t(set.height));
    for (int k = 0; k < set.frameCount; ++k) {
        decodeSpriteFrame(words, set.height, k, texels.data());
        for (int y = 0; y < set.height; ++y)
            for (int x = 0; x < kSpriteWidth; ++x)
                ASSERT_EQ(texels[size_t(set.height - 1 - y) * kSpriteWidth + size_t(x)], texelOf(set, k, x, y) * 255)
                    << "frame " << k << " texel " << x << "," << y << " from the top";
    }
}

}  // namespace

TEST(SpriteText, EachTexelHasItsBitInTheBlockWord) {
    // Texels are packed in 2 × 2 blocks, one word per block for all eight frames, at bit frame × 4
    // + 2 × (row in block) + (column in block). At 64 × 4 there are 32 blocks per block row and 64
    // words. Frame 3 at x 63, y 2 lies in block row 1, block 31, so it is word 32 + 31, bit 12 + 1
    // = 13.
    const struct {
        int frame, x, yFromTop;
        size_t word;
        uint32_t bit;
    } cases[] = {
        {0, 0, 0, 0, 1u << 0},           // upper left
        {0, 1, 0, 0, 1u << 1},           // upper right
        {0, 0, 1, 0, 1u << 2},           // lower left
        {0, 1, 1, 0, 1u << 3},           // lower right
        {7, 1, 1, 0, 1u << 31},          // frame 7's lower right
        {3, 63, 2, 32 + 31, 1u << 13},   // second block row, last block, frame 3 upper right
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh, all-clear set with exactly one texel set, so every other
        // word must be 0.
        SpriteSet set = parsed(frameText(64, 4, 8, '.'));
        set.texels[(size_t(c.frame) * 4 + size_t(c.yFromTop)) * 64 + size_t(c.x)] = 1;
        const std::vector<uint32_t> words = packSpriteSet(set);
        ASSERT_EQ(words.size(), 64u);
        for (size_t i = 0; i < words.size(); ++i)
            EXPECT_EQ(words[i], i == c.word ? c.bit : 0u) << "frame " << c.frame << " texel " << c.x << "," << c.yFromTop;
    }
}

TEST(SpriteText, PackingRoundTripsThroughTheDecoder) {
    SpriteSet set = parsed(frameText(64, 10, 8, '.'));
    // A linear congruential sequence gives repeatable random texels, and bit 28 of each state
    // becomes the texel.
    uint32_t state = 12345;
    for (uint8_t& t : set.texels) {
        state = state * 1664525u + 1013904223u;
        t = (state >> 28) & 1;
    }
    expectDecodesTo(packSpriteSet(set).data(), set);
}

TEST(SpriteText, ReadsCommentsAndCrLfAndRejectsMalformedTexts) {
    // Lines starting with ';' are comments, CR LF and LF both end a line, and blank lines are
    // skipped. The two 2 × 1 frames give 1 0 and 0 1.
    SpriteSet set = parsed("; a comment\r\nsprite 2 1 2\r\n\r\nframe 0\r\n#.\r\n; between frames\nframe 1\n.#\n");
    EXPECT_EQ(set.texels, (std::vector<uint8_t>{1, 0, 0, 1}));

    // Each message names the file and the line, counting from 1, and must match in full.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"frame 0\n", "s.txt:1: expected \"sprite W H N\" with N from 1 to 8"},
        {"sprite 64 48 9\n", "s.txt:1: expected \"sprite W H N\" with N from 1 to 8"},
        {"sprite 2 1 1\nframe 1\n##\n", "s.txt:2: expected \"frame 0\""},
        {"sprite 2 1 1\nframe 0\n###\n", "s.txt:3: a row of 2 texels expected"},
        {"sprite 2 1 1\nframe 0\n#x\n", "s.txt:3: texels are '#' or '.'"},
        {"sprite 2 1 1\nframe 0\n##\nframe 1\n##\n", "s.txt:4: more frames than the header says"},
        {"sprite 2 2 1\nframe 0\n##\n", "s.txt:3: the text ends inside the frames"},
        {"; nothing\n", "s.txt:1: no \"sprite W H N\" line"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseSpriteText(c.text, "s.txt", &set, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(SpriteFrames, TheBuildPackedTheShippedWalkCycles) {
    const struct {
        const char* file;
        const uint32_t* words;
        int height;
    } sets[] = {
        {"walk48.txt", spriteWords48, kHorseHeight},
        {"walk56.txt", spriteWords56, kStagHeight},
    };
    for (const auto& s : sets) {
        // Each shipped text must match the words the build packed, frame by frame, through the
        // same decoder.
        const SpriteSet set = shippedSet(s.file);
        ASSERT_EQ(set.width, kSpriteWidth) << s.file;
        ASSERT_EQ(set.height, s.height) << s.file;
        ASSERT_EQ(set.frameCount, kSpriteFramesPerSet) << s.file;
        expectDecodesTo(s.words, set);
    }
}

TEST(SpriteFrames, TheWalkCyclesStandOnFourLegsAndMoveThem) {
    const struct {
        const char* file;
        int framesPlayed;
    } sets[] = {{"walk48.txt", kHorseFramesPlayed}, {"walk56.txt", kStagFramesPlayed}};
    for (const auto& s : sets) {
        const SpriteSet set = shippedSet(s.file);
        for (int k = 0; k < s.framesPlayed; ++k) {
            // A body over the legs: a solid row across most of the middle of the frame...
            int widestRow = 0;
            // The count is of all set texels in the row, not of one unbroken run.
            for (int y = 0; y < set.height; ++y) {
                int run = 0;
                for (int x = 0; x < set.width; ++x) run += texelOf(set, k, x, y);
                widestRow = std::max(widestRow, run);
            }
            EXPECT_GE(widestRow, 24) << s.file << " frame " << k;
            // ...and the feet on the ground line, two texels above the bottom edge, with
            // clear ground between them.
            const int groundRow = set.height - 3;
            int feet = 0;
            // A foot is a set texel whose left neighbour is clear. Starting at x 1 means a set
            // texel at x 0 is never counted.
            for (int x = 1; x < set.width; ++x)
                feet += texelOf(set, k, x, groundRow) && !texelOf(set, k, x - 1, groundRow);
            EXPECT_GE(feet, 2) << s.file << " frame " << k;
            EXPECT_LE(feet, 4) << s.file << " frame " << k;
            // Consecutive frames differ: the legs move.
            int changed = 0;
            // The last played frame is compared with frame 0, so the legs must also move where the
            // cycle wraps.
            const int next = (k + 1) % s.framesPlayed;
            for (int y = 0; y < set.height; ++y)
                for (int x = 0; x < set.width; ++x) changed += texelOf(set, k, x, y) != texelOf(set, next, x, y);
            EXPECT_GT(changed, 20) << s.file << " frames " << k << " and " << next;
        }
    }
}
