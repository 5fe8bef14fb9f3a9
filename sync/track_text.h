// track_text.h: the authoring text of a sync track and its binary track file.
//
// One key a line: "row value type", row a non-negative integer, value a finite decimal
// number, type one of step, linear, smooth, ramp. Fields are separated by blanks or tabs;
// '#' starts a comment that runs to the end of the line; blank lines are allowed. Rows
// must rise strictly from line to line.
//
//   parseTrackText(text, fileName, &keys, &error)  the keys of the text, or false with
//       error = "<fileName>:<line>: <what is wrong>" for the first bad line.
//   parseTrackText(text, fileName, &keys, &error, &layout)  the same, and the text's own
//       lines: the header (every line before the first key) and per key its line, its
//       comment and the comment or blank lines that follow it.
//   encodeTrackFile(keys)  the track file: int32 count, then per key int32 row,
//       float32 value and int8 type, little-endian, 4 + 9 * count bytes.
//   formatTrackText(layout, keys)  the text of `keys` written back over a parsed text:
//       its header kept; a key that stands unchanged on a row of the text keeps its line
//       as written, a changed one on such a row keeps that line's comment; the lines that
//       followed a key of the text follow the key on its row. Parsing the result gives
//       `keys` exactly.
//   formatTrackValue(value)  the shortest plain decimal (digits, sign and point, never an
//       exponent) that parses back to the same float bits (for finite values).
//   parseTrackValue(word, &value)  reads a finite decimal number (digits, sign, point and
//       an exponent; no hexadecimal, "inf" or "nan"); false for anything else.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TextTrackKey {
    int32_t row;
    float value;
    int8_t type;  // 0 step, 1 linear, 2 smooth, 3 ramp
};

struct TrackTextLine {
    TextTrackKey key;
    std::string line;     // the key's line as written, without its line feed
    std::string comment;  // from its '#' to the end of the line; empty without one
    std::string after;    // comment and blank lines up to the next key, line feeds kept
};

struct TrackTextLayout {
    std::string header;  // the lines before the first key, line feeds kept
    std::vector<TrackTextLine> lines;
};

bool parseTrackText(const std::string& text, const std::string& fileName, std::vector<TextTrackKey>* keys,
                    std::string* error, TrackTextLayout* layout = nullptr);
std::string encodeTrackFile(const std::vector<TextTrackKey>& keys);
std::string formatTrackText(const TrackTextLayout& layout, const std::vector<TextTrackKey>& keys);
std::string formatTrackValue(float value);
bool parseTrackValue(const std::string& word, float* value);
