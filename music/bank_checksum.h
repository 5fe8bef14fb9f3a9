// bank_checksum.h: the fingerprint of one range of the sound bank. The song compiler keeps
// it beside each range of the song's table; the import compares it with the bank it found,
// so that a bank of the right size and form but with other waves (Windows keeps a
// drivers\gm.dls of its own) is told apart instead of playing the wrong sounds.
//
//   bankRangeChecksum(bytes, count)  FNV-1a (32-bit) over `count` bytes; never 0, which
//                                    in a range table means "no fingerprint kept".
#pragma once
#include <cstddef>
#include <cstdint>

inline uint32_t bankRangeChecksum(const unsigned char* bytes, size_t count) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash == 0 ? 1 : hash;
}
