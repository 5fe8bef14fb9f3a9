/*
 * Turns sprite authoring text into a SpriteSet, packs its frames into 32-bit words over 2 x 2
 * texel blocks, and writes those words out as C++ source. parseSpriteText fills texels frame by
 * frame, and packSpriteSet reads them back with the same frame, row and column index. Every parse
 * error goes through fail, which writes "file:line: what" and returns false.
 */
#include "tools/sprite_text.h"

#include <cstdio>
#include <sstream>

namespace {

bool fail(const std::string& fileName, int line, const std::string& what, std::string* error) {
    *error = fileName + ":" + std::to_string(line) + ": " + what;
    return false;
}

}  // namespace

bool parseSpriteText(const std::string& text, const std::string& fileName, SpriteSet* set, std::string* error) {
    *set = SpriteSet{};
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    int frame = -1;  // the frame being read; -1 before the header
    int row = 0;
    bool header = false;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (!header) {
            char extra = 0;
            // A count of exactly 3 means the trailing %c matched nothing, so any text after N
            // rejects the line; N stops at 8 because each frame takes four bits of a word.
            if (std::sscanf(line.c_str(), "sprite %d %d %d %c", &set->width, &set->height, &set->frameCount, &extra) != 3 ||
                set->width <= 0 || set->height <= 0 || set->frameCount <= 0 || set->frameCount > kMaxPackedFrames)
                return fail(fileName, lineNumber, "expected \"sprite W H N\" with N from 1 to 8", error);
            header = true;
            set->texels.assign(size_t(set->width) * size_t(set->height) * size_t(set->frameCount), 0);
            continue;
        }
        // A "frame K" line is due before the first row and after every full frame; with H = 2 the
        // order is header, frame 0, two rows, frame 1.
        if (frame < 0 || row == set->height) {
            if (line != "frame " + std::to_string(frame + 1))
                return fail(fileName, lineNumber, "expected \"frame " + std::to_string(frame + 1) + "\"", error);
            // The name is checked first, so with N = 3 a "frame 3" line matches the name but fails
            // here.
            if (frame + 1 >= set->frameCount) return fail(fileName, lineNumber, "more frames than the header says", error);
            ++frame;
            row = 0;
            continue;
        }
        if (int(line.size()) != set->width)
            return fail(fileName, lineNumber, "a row of " + std::to_string(set->width) + " texels expected", error);
        for (int x = 0; x < set->width; ++x) {
            if (line[size_t(x)] != '#' && line[size_t(x)] != '.')
                return fail(fileName, lineNumber, "texels are '#' or '.'", error);
            // With W = 4 and H = 3, frame 1, row 2, x 1 lands at (1 * 3 + 2) * 4 + 1 = 21.
            const size_t at = (size_t(frame) * size_t(set->height) + size_t(row)) * size_t(set->width) + size_t(x);
            set->texels[at] = line[size_t(x)] == '#';
        }
        ++row;
    }
    if (!header) return fail(fileName, lineNumber, "no \"sprite W H N\" line", error);
    // Catches text that stops after a frame line or partway through a frame's rows.
    if (frame + 1 != set->frameCount || row != set->height)
        return fail(fileName, lineNumber, "the text ends inside the frames", error);
    return true;
}

std::vector<uint32_t> packSpriteSet(const SpriteSet& set) {
    // Rounds up: W = 5 gives 3 blocks, and the last block's right column reads as clear through
    // texel.
    const int blocksAcross = (set.width + 1) / 2;
    const int blockRows = (set.height + 1) / 2;
    std::vector<uint32_t> words(size_t(blocksAcross) * size_t(blockRows), 0);
    auto texel = [&](int frame, int x, int y) {
        if (x >= set.width || y >= set.height) return 0u;
        return uint32_t(set.texels[(size_t(frame) * size_t(set.height) + size_t(y)) * size_t(set.width) + size_t(x)]);
    };
    for (int r = 0; r < blockRows; ++r)
        for (int c = 0; c < blocksAcross; ++c) {
            uint32_t word = 0;
            for (int k = 0; k < set.frameCount; ++k) {
                const uint32_t nibble = texel(k, 2 * c, 2 * r) | texel(k, 2 * c + 1, 2 * r) << 1 |
                                        texel(k, 2 * c, 2 * r + 1) << 2 | texel(k, 2 * c + 1, 2 * r + 1) << 3;
                // Frame 2 with nibble 0b0101 adds 0x500 to the word.
                word |= nibble << (4 * k);
            }
            words[size_t(r) * size_t(blocksAcross) + size_t(c)] = word;
        }
    return words;
}

std::string spriteSetSource(const std::string& name, const std::vector<uint32_t>& words) {
    std::string out = "extern const uint32_t " + name + "[" + std::to_string(words.size()) + "] = {";
    char number[16];
    for (size_t i = 0; i < words.size(); ++i) {
        // "0x", eight hex digits, a comma and the terminator need 12 of the 16 bytes.
        std::snprintf(number, sizeof(number), "0x%08X,", words[i]);
        // Each run of eight words starts on a new indented line.
        out += (i % 8 == 0 ? "\n    " : " ") + std::string(number);
    }
    return out + "\n};\n";
}
