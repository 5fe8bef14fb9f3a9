// Fuzzes the track-text parser, which the director runs on files while they are being
// edited: the input is one text. A text that parses must write back (over its own lines)
// into a text that parses to the very same keys and track file bytes.
#include "sync/track_text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<TextTrackKey> keys;
    std::string error;
    TrackTextLayout layout;
    if (!parseTrackText(text, "fuzz.txt", &keys, &error, &layout)) {
        if (error.rfind("fuzz.txt:", 0) != 0 || !keys.empty()) __builtin_trap();
        return 0;
    }
    std::vector<TextTrackKey> again;
    if (!parseTrackText(formatTrackText(layout, keys), "again.txt", &again, &error)) __builtin_trap();
    if (encodeTrackFile(again) != encodeTrackFile(keys)) __builtin_trap();
    return 0;
}
