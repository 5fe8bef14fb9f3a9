/*
 * Builds the 58-byte header of a 32-bit float WAV file in memory, byte by byte in little-endian
 * order, then writes the header and the samples to one file. Any failure is reported on the
 * console and returns false.
 */
#include "music/wav_writer.h"

#include "runtime/console.h"

#include <bit>
#include <cstdio>

// Samples go to the file straight from memory, so the build requires a little-endian host, which
// is WAV's byte order.
static_assert(std::endian::native == std::endian::little, "WAV samples are written as they lie in memory");

namespace {

constexpr int kHeaderBytes = 58;  // RIFF + 'fmt ' (18) + 'fact' (4) + 'data' headers
constexpr uint16_t kFormatIeeeFloat = 3;

struct HeaderWriter {
    unsigned char bytes[kHeaderBytes];
    int at = 0;
    void tag(const char* text) {
        for (int i = 0; i < 4; ++i) bytes[at++] = uint8_t(text[i]);
    }
    void u16(uint32_t value) {
        for (int i = 0; i < 2; ++i) bytes[at++] = uint8_t(value >> (8 * i));
    }
    void u32(uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at++] = uint8_t(value >> (8 * i));
    }
};

}  // namespace

bool writeFloatWav(const char* path, const float* samples, int64_t frames, int channels, int rate) {
    const int64_t blockBytes = int64_t(channels) * 4;
    const int64_t dataBytes = frames * blockBytes;
    // The check keeps every size field within 32 bits, including the RIFF size of data plus 50
    // header bytes; for example, stereo at 8 bytes a frame allows at most 536870904 frames.
    if (frames < 0 || channels < 1 || rate < 1 || dataBytes > int64_t(UINT32_MAX) - kHeaderBytes) {
        printMessage("%s: the sound does not fit a WAV file", path);
        return false;
    }
    HeaderWriter h;
    h.tag("RIFF");
    // The RIFF size counts everything after the 8 bytes of the RIFF tag and this field.
    h.u32(uint32_t(kHeaderBytes - 8 + dataBytes));
    h.tag("WAVE");
    h.tag("fmt ");
    h.u32(18);
    h.u16(kFormatIeeeFloat);
    h.u16(uint32_t(channels));
    h.u32(uint32_t(rate));
    h.u32(uint32_t(rate * blockBytes));
    h.u16(uint32_t(blockBytes));
    h.u16(32);
    h.u16(0);  // no extension bytes
    h.tag("fact");
    h.u32(4);
    h.u32(uint32_t(frames));
    h.tag("data");
    h.u32(uint32_t(dataBytes));

    std::FILE* file = std::fopen(path, "wb");
    // Short-circuiting stops at the first failed step; the file is still closed after a failed
    // write, and a failed close also counts as failure.
    bool written = file && std::fwrite(h.bytes, 1, kHeaderBytes, file) == size_t(kHeaderBytes) &&
                   std::fwrite(samples, 1, size_t(dataBytes), file) == size_t(dataBytes);
    if (file && std::fclose(file) != 0) written = false;
    if (!written) printMessage("%s: the WAV file could not be written", path);
    return written;
}
