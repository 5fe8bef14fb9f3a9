// fingerprint.h: a 32-bit fingerprint of a run of bytes. The song compiler keeps one beside
// each range of the song's bank table; the import compares it with the bank it found, so
// that a bank of the right size and form but with other waves (Windows keeps a
// drivers\gm.dls of its own) is told apart instead of playing the wrong sounds. The
// soundtrack program prints the one of the song render, to compare renders across builds.
//
//   fingerprintBytes(bytes, count)  FNV-1a (32-bit) over `count` bytes; never 0, which
//                                   in a range table means "no fingerprint kept".
#pragma once
#include <cstddef>
#include <cstdint>

inline uint32_t fingerprintBytes(const unsigned char* bytes, size_t count) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash == 0 ? 1 : hash;
}
