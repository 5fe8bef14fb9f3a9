/*
 * Parses, rewrites and encodes the authoring text of a sync track. Parsing walks the text line by
 * line, strips comments, checks each three-field key and its rising row, and records the
 * surrounding lines in a layout. Formatting merges that layout with a possibly edited key list,
 * reusing unchanged lines and carrying comments and the lines after each key forward. Encoding
 * writes the binary layout that the track loader reads.
 */
#include "sync/track_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Indexed by key type 0 to 3, so the order must match the type numbers.
const char* const kTypeNames[] = {"step", "linear", "smooth", "ramp"};

bool parseRow(const std::string& word, int32_t* row) {
    // Accepts digits only, so the signs and leading spaces that strtoll would accept are rejected.
    // An overflow inside strtoll is caught through errno.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    const long long value = std::strtoll(word.c_str(), nullptr, 10);
    if (errno != 0 || value > INT32_MAX) return false;
    *row = int32_t(value);
    return true;
}

int parseType(const std::string& word) {
    for (int type = 0; type < 4; ++type) {
        if (word == kTypeNames[type]) return type;
    }
    return -1;
}

void appendLittleEndian(std::string* out, uint32_t bits) {
    // Writes the low byte first.
    for (int shift = 0; shift < 32; shift += 8) out->push_back(char((bits >> shift) & 0xFF));
}

}  // namespace

bool parseTrackText(const std::string& text, const std::string& fileName, std::vector<TextTrackKey>* keys,
                    std::string* error, TrackTextLayout* layout) {
    keys->clear();
    TrackTextLayout scratch;
    // Without a caller layout, the layout is still built, but into a local that is thrown away.
    if (!layout) layout = &scratch;
    *layout = {};
    std::istringstream lines(text);
    std::string line;
    for (int lineNumber = 1; std::getline(lines, line); ++lineNumber) {
        // Every failure clears the keys and sets an error such as "a.txt:3: bad value x".
        const auto fail = [&](const std::string& what) {
            *error = fileName + ":" + std::to_string(lineNumber) + ": " + what;
            keys->clear();
            return false;
        };
        // Everything from '#' onward is dropped before the line is split into words.
        const size_t hash = line.find('#');
        std::istringstream fields(line.substr(0, hash));
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        if (words.empty()) {
            (layout->lines.empty() ? layout->header : layout->lines.back().after) += line + "\n";
            continue;
        }
        if (words.size() != 3) return fail("expected \"row value type\", found " + std::to_string(words.size()) + " fields");

        TextTrackKey key{};
        // Checked before parseRow so that a negative row gets its own message.
        if (words[0][0] == '-') return fail("negative row " + words[0]);
        if (!parseRow(words[0], &key.row)) return fail("bad row " + words[0]);
        if (!parseTrackValue(words[1], &key.value)) return fail("bad value " + words[1]);
        const int type = parseType(words[2]);
        if (type < 0) return fail("unknown type " + words[2] + " (step, linear, smooth or ramp)");
        key.type = int8_t(type);
        // Rows must rise strictly. An equal row is reported as repeating, and a lower one as out
        // of order.
        if (!keys->empty() && key.row <= keys->back().row) {
            return fail("row " + words[0] + (key.row == keys->back().row ? " repeats" : " is out of order") +
                        " after row " + std::to_string(keys->back().row));
        }
        keys->push_back(key);
        std::string comment = hash == std::string::npos ? "" : line.substr(hash);
        // Drops the carriage return of CRLF text, so a comment moved into a rewritten line does
        // not carry it.
        if (!comment.empty() && comment.back() == '\r') comment.pop_back();
        layout->lines.push_back({key, line, comment, ""});
    }
    error->clear();
    return true;
}

std::string formatTrackValue(float value) {
    // The shortest digits that read back as the same bits, never with an exponent: an
    // editor's number reader may stop at an "e" and take 2e+01 for 2.
    char text[64];  // the smallest subnormal takes 47 characters, the largest float 39
    // Fixed format with no precision gives the shortest digits that round-trip, so 20.0f becomes
    // "20".
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, end.ptr);
}

bool parseTrackValue(const std::string& word, float* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float parsed = std::strtof(word.c_str(), &end);
    // The number must use up the whole word, must not overflow, and must be finite. The character
    // check that follows also rejects hex forms.
    if (*end != 0 || errno == ERANGE || !std::isfinite(parsed)) return false;
    // strtof also takes hexadecimal floats, "inf" and "nan": accept plain decimals only.
    if (word.find_first_not_of("+-.0123456789eE") != std::string::npos) return false;
    *value = parsed;
    return true;
}

std::string formatTrackText(const TrackTextLayout& layout, const std::vector<TextTrackKey>& keys) {
    std::string out = layout.header;
    size_t next = 0;  // layout lines are in row order, as are the keys
    for (const TextTrackKey& key : keys) {
        while (next < layout.lines.size() && layout.lines[next].key.row < key.row) ++next;
        const TrackTextLine* old = next < layout.lines.size() && layout.lines[next].key.row == key.row ? &layout.lines[next] : nullptr;
        // Compares the value bits, so 0 and -0 count as a change.
        if (old && std::memcmp(&old->key.value, &key.value, sizeof key.value) == 0 && old->key.type == key.type) {
            out += old->line + "\n";
        } else {
            // A changed or new key gets a rebuilt line. An old comment is moved over after three
            // spaces.
            out += std::to_string(key.row) + " " + formatTrackValue(key.value) + " " + kTypeNames[key.type];
            if (old && !old->comment.empty()) out += "   " + old->comment;
            out += "\n";
        }
        if (old) out += old->after;
    }
    return out;
}

std::string encodeTrackFile(const std::vector<TextTrackKey>& keys) {
    std::string out;
    // The header takes 4 bytes and each key 9, so 2 keys give 22 bytes.
    out.reserve(4 + 9 * keys.size());
    appendLittleEndian(&out, uint32_t(keys.size()));
    for (const TextTrackKey& key : keys) {
        // The row is written as its raw 32 bits.
        appendLittleEndian(&out, uint32_t(key.row));
        uint32_t bits;
        static_assert(sizeof bits == sizeof key.value);
        std::memcpy(&bits, &key.value, sizeof bits);
        appendLittleEndian(&out, bits);
        out.push_back(char(key.type));
    }
    return out;
}
