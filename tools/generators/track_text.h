// track_text.h: the authoring text of a sync track and its binary track file.
//
// One key a line: "row value type", row a non-negative integer, value a finite decimal
// number, type one of step, linear, smooth, ramp. Fields are separated by blanks or tabs;
// '#' starts a comment that runs to the end of the line; blank lines are allowed. Rows
// must rise strictly from line to line.
//
//   parseTrackText(text, fileName, &keys, &error)  the keys of the text, or false with
//       error = "<fileName>:<line>: <what is wrong>" for the first bad line.
//   encodeTrackFile(keys)  the track file: int32 count, then per key int32 row,
//       float32 value and int8 type, little-endian, 4 + 9 * count bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TextTrackKey {
    int32_t row;
    float value;
    int8_t type;  // 0 step, 1 linear, 2 smooth, 3 ramp
};

bool parseTrackText(const std::string& text, const std::string& fileName, std::vector<TextTrackKey>* keys,
                    std::string* error);
std::string encodeTrackFile(const std::vector<TextTrackKey>& keys);
