/*
 * Reads and writes the text form of the camera key table. Each line is split into fields and a
 * trailing '#' comment. Key lines are checked in order against their expected number, and the nine
 * floats are mapped onto a key's position, up and target through an index. parseCameraText fills
 * all 33 keys or reports the first problem. formatCameraText walks the same text again and
 * rewrites only lines whose parsed key differs bit for bit from the given one.
 */
#include "view/camera_text.h"

#include "sync/track_text.h"

#include <cstring>
#include <sstream>
#include <vector>

namespace {

constexpr int kFieldsPerLine = 10;  // the key's number and nine values

// The fields of one line before its comment, and the comment.
std::vector<std::string> lineFields(const std::string& line, std::string* comment) {
    // The comment keeps its '#'. With no '#', substr(0, npos) below takes the whole line.
    const size_t hash = line.find('#');
    *comment = hash == std::string::npos ? "" : line.substr(hash);
    // Drops a carriage return from a CRLF line so a rewritten line does not carry it into the
    // middle of the output. In the fields, a carriage return is already whitespace.
    if (!comment->empty() && comment->back() == '\r') comment->pop_back();
    std::istringstream fields(line.substr(0, hash));
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    return words;
}

// Value i (0 to 8) of a key, in the order of its line.
const float* component(const CameraKey& key, int i) {
    // Indices 0–2 are position, 3–5 up and 6–8 target; for example, 7 gives target.y.
    const Vec3& v = i < 3 ? key.position : i < 6 ? key.up : key.target;
    const float* parts[] = {&v.x, &v.y, &v.z};
    return parts[i % 3];
}

float* component(CameraKey* key, int i) { return const_cast<float*>(component(*key, i)); }

bool sameBits(const CameraKey& a, const CameraKey& b) {
    for (int i = 0; i < 9; ++i)
        if (std::memcmp(component(a, i), component(b, i), sizeof(float))) return false;
    return true;
}

// One key line: its number `expected` and nine values; the problem when it is not.
std::string parseKeyLine(const std::vector<std::string>& words, int expected, CameraKey* key) {
    // Returns an empty string on success; on failure, the key may be partly overwritten.
    if (words.size() != kFieldsPerLine)
        return "expected \"K px py pz ux uy uz tx ty tz\", found " + std::to_string(words.size()) + " fields";
    if (words[0] != std::to_string(expected)) return "expected key " + std::to_string(expected) + ", found " + words[0];
    for (int i = 0; i < 9; ++i)
        if (!parseTrackValue(words[size_t(i) + 1], component(key, i))) return "bad value " + words[size_t(i) + 1];
    return "";
}

}  // namespace

bool parseCameraText(const std::string& text, const std::string& fileName, CameraKey keys[kCameraKeyCount],
                     std::string* error) {
    std::istringstream lines(text);
    std::string line, comment;
    int count = 0;
    int lineNumber = 1;
    for (; std::getline(lines, line); ++lineNumber) {
        const std::vector<std::string> words = lineFields(line, &comment);
        if (words.empty()) continue;
        // Any nonblank line after the 33rd is an error.
        std::string problem = count < kCameraKeyCount ? parseKeyLine(words, count, &keys[count])
                                                      : "more than " + std::to_string(kCameraKeyCount) + " keys";
        if (!problem.empty()) {
            *error = fileName + ":" + std::to_string(lineNumber) + ": " + problem;
            return false;
        }
        ++count;
    }
    if (count < kCameraKeyCount) {
        *error = fileName + ":" + std::to_string(lineNumber) + ": " + std::to_string(count) + " keys, expected " +
                 std::to_string(kCameraKeyCount);
        return false;
    }
    error->clear();
    return true;
}

std::string formatCameraKey(int k, const CameraKey& key) {
    std::string out = std::to_string(k);
    for (int i = 0; i < 9; ++i)
        out += (i % 3 == 0 ? "  " : " ") + formatTrackValue(*component(key, i));
    return out;
}

std::string formatCameraText(const std::string& text, const CameraKey keys[kCameraKeyCount]) {
    std::istringstream lines(text);
    std::string out, line, comment;
    int count = 0;
    while (std::getline(lines, line)) {
        const std::vector<std::string> words = lineFields(line, &comment);
        CameraKey old;
        // Only a line that parses as the expected key and differs from keys[count] is rewritten;
        // malformed or unchanged lines are copied as they are.
        if (!words.empty() && count < kCameraKeyCount && parseKeyLine(words, count, &old).empty() &&
            !sameBits(old, keys[count])) {
            out += formatCameraKey(count, keys[count]) + (comment.empty() ? "" : "   " + comment) + "\n";
        } else {
            // Each line gets "\n", so a last line without one gains it.
            out += line + "\n";
        }
        // Every nonblank line counts as a key position, even one that failed to parse.
        if (!words.empty()) ++count;
    }
    return out;
}
