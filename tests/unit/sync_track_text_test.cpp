// The track compiler's text format: keys, comments and the bytes of the track file, and
// the rejection of malformed lines with the file and line named.
#include "sync/track_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The text mixes CRLF and LF endings, a comment line, a blank line, leading spaces, a tab
// separator, runs of spaces, a trailing comment, an exponent, a value with no leading digit, and a
// last line without a newline. Only the key lines count, so four keys come back, typed linear 1,
// smooth 2 and ramp 3.
TEST(TrackText, ParsesKeysCommentsBlankLinesTabsAndCrLf) {
    const std::string text =
        "# a comment line\r\n"
        "\r\n"
        "0 1.5 step\r\n"
        "  276\t-0.25   linear   # trailing comment\n"
        "464 1e3 smooth\n"
        "465 .5 ramp";
    std::vector<TextTrackKey> keys;
    std::string error = "stale";
    ASSERT_TRUE(parseTrackText(text, "t.txt", &keys, &error)) << error;
    EXPECT_EQ(error, "");
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[1].row, 276);
    EXPECT_EQ(keys[1].value, -0.25f);
    EXPECT_EQ(keys[1].type, 1);
    EXPECT_EQ(keys[2].value, 1000.0f);
    EXPECT_EQ(keys[2].type, 2);
    EXPECT_EQ(keys[3].value, 0.5f);
    EXPECT_EQ(keys[3].type, 3);
}

// The length 22 (a 4-byte count plus 9 bytes for each of the two keys) must be given because the
// bytes hold zeros, which would end a C string. The row 0x01020304 has four different bytes, so a
// wrong byte order would show.
TEST(TrackText, EncodesCountThenNineBytesPerKeyLittleEndian) {
    // An empty key list still writes its 4-byte zero count.
    EXPECT_EQ(encodeTrackFile({}), std::string(4, '\0'));
    const std::string bytes = encodeTrackFile({{276, 1.0f, 1}, {0x01020304, -2.0f, 3}});
    const std::string expected("\x02\x00\x00\x00"
                               "\x14\x01\x00\x00" "\x00\x00\x80\x3F" "\x01"
                               "\x04\x03\x02\x01" "\x00\x00\x00\xC0" "\x03",
                               22);
    EXPECT_EQ(bytes, expected);
}

TEST(TrackText, CommentOnlyTextHasNoKeys) {
    // The vector starts with one key, so an empty result proves that parsing replaces the output
    // instead of appending to it.
    std::vector<TextTrackKey> keys{{1, 1.0f, 0}};
    std::string error;
    ASSERT_TRUE(parseTrackText("# fog stays off\n\n", "fog_exp.txt", &keys, &error));
    EXPECT_TRUE(keys.empty());
}

TEST(TrackText, MalformedLinesAreRejectedNamingFileAndLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 1 step\n-5 1 step", "f.txt:2: negative row -5"},
        {"1.5 1 step", "f.txt:1: bad row 1.5"},
        {"12x 1 step", "f.txt:1: bad row 12x"},
        {"3000000000 1 step", "f.txt:1: bad row 3000000000"},
        {"# c\n0 abc step", "f.txt:2: bad value abc"},
        {"0 1.0.0 step", "f.txt:1: bad value 1.0.0"},
        {"0 nan step", "f.txt:1: bad value nan"},
        {"0 inf step", "f.txt:1: bad value inf"},
        {"0 1e40 step", "f.txt:1: bad value 1e40"},
        {"0 0x10 step", "f.txt:1: bad value 0x10"},
        {"0 1 wobble", "f.txt:1: unknown type wobble"},
        {"0 1 Step", "f.txt:1: unknown type Step"},
        {"0 1", "f.txt:1: expected \"row value type\", found 2 fields"},
        {"0 1 step 4", "f.txt:1: expected \"row value type\", found 4 fields"},
        {"5 1 step\n\n3 1 step", "f.txt:3: row 3 is out of order after row 5"},
        {"5 1 step\n5 2 step", "f.txt:2: row 5 repeats after row 5"},
    };
    for (const auto& c : cases) {
        std::vector<TextTrackKey> keys;
        std::string error;
        EXPECT_FALSE(parseTrackText(c.text, "f.txt", &keys, &error)) << c.text;
        // Only the prefix is compared, so the message may go on after the expected text.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.text;
        EXPECT_TRUE(keys.empty()) << c.text;
    }
}

// Round, tiny and huge values: digits, sign and point only (an editor's number reader may
// stop at an exponent and take 2e+01 for 2), the same float bits back through the
// compiler's parser and through a reader that takes only those characters.
TEST(TrackText, ValuesAreWrittenAsTheShortestPlainDecimalThatReadsBackAsTheSameBits) {
    // FLT_MAX written without an exponent has 39 integer digits, so only its round trip is
    // checked. The next float above 1 needs "1.0000001" to tell it apart from 1.
    const struct {
        float value;
        const char* text;  // null: only the round trip is checked
    } cases[] = {
        {20.0f, "20"},
        {100.0f, "100"},
        {250.0f, "250"},
        {-30.0f, "-30"},
        {1e6f, "1000000"},
        {1e-4f, "0.0001"},
        {1e-5f, "0.00001"},
        {123456.789f, "123456.79"},
        {45.0f, "45"},
        {0.1f, "0.1"},
        {-0.0f, "-0"},
        {std::nextafter(1.0f, 2.0f), "1.0000001"},
        {FLT_MAX, nullptr},
        {-FLT_MAX, nullptr},
        {FLT_MIN, "0.000000000000000000000000000000000000011754944"},
        {1e-7f, "0.0000001"},
    };
    for (const auto& c : cases) {
        const std::string text = formatTrackValue(c.value);
        SCOPED_TRACE(text);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        // npos here means every character is a sign, digit or point.
        const size_t plain = text.find_first_not_of("+-.0123456789");
        EXPECT_EQ(plain, std::string::npos);  // a plain reader takes all of it
        // substr(0, npos) takes the whole string.
        const float plainRead = std::strtof(text.substr(0, plain).c_str(), nullptr);
        // The bits are compared with memcmp because float equality treats -0 and 0 as equal, and
        // "-0" must read back as -0.
        EXPECT_EQ(std::memcmp(&plainRead, &c.value, sizeof plainRead), 0);
        std::vector<TextTrackKey> keys;
        std::string error;
        ASSERT_TRUE(parseTrackText("0 " + text + " step\n", "t.txt", &keys, &error)) << error;
        // "step" is type 0. The parsed key must encode to the same bytes as a key built directly
        // from the value.
        EXPECT_EQ(encodeTrackFile(keys), encodeTrackFile({{0, c.value, 0}}));
    }
}
