// music_timing_song.h: a 36-second, 26-channel module for timing the song render: 13
// instruments of one looped 16-bit sample each (a few harmonics, 8,000 to 20,000 values),
// volume envelopes with sustain, a note on every channel every 8 rows, vibrato on some.
#pragma once
#include "tools/generators/xm_song_writer.h"

#include <cmath>

inline XmSong timingSong() {
    constexpr int kChannels = 26;
    XmSong song;
    song.channels = kChannels;
    song.speed = 8;
    song.tempo = 109;  // 1011 frames a tick: 196 rows are 35.96 seconds
    song.orders = {0, 1, 2};
    const int rows[3] = {64, 64, 68};
    for (int p = 0; p < 3; ++p) {
        XmPattern pattern(rows[p], kChannels);
        for (int r = 0; r < rows[p]; r += 8)
            for (int c = 0; c < kChannels; ++c) {
                const uint8_t note = uint8_t(25 + (c * 7 + r / 8 * 5 + p * 3) % 48);
                pattern.at(r, c, kChannels) = {note, uint8_t(1 + (c + p) % 13), 0x30, uint8_t(c % 3 == 0 ? 4 : 0),
                                               uint8_t(c % 3 == 0 ? 0x23 : 0)};
            }
        song.patterns.push_back(pattern);
    }
    for (int i = 0; i < 13; ++i) {
        const int length = 8000 + i * 1000;
        std::vector<int16_t> values(static_cast<size_t>(length));
        for (int k = 0; k < length; ++k) {
            const double x = 2.0 * 3.14159265 * k / (40.0 + i);
            values[size_t(k)] = int16_t(9000 * std::sin(x) + 3000 * std::sin(3 * x) + 1500 * std::sin(7 * x));
        }
        XmInstrument ins = simpleInstrument(values, 0x11);
        ins.samples[0].loopStartBytes = uint32_t(length);       // the second half loops
        ins.samples[0].loopLengthBytes = uint32_t(length);
        ins.samples[0].relativeNote = int8_t(i % 5);
        ins.volume.points = {{0, 0}, {20, 64}, {60, 40}, {200, 20}};
        ins.volume.type = kEnvelopeOn | kEnvelopeSustain;
        ins.volume.sustain = 2;
        ins.fadeout = 256;
        ins.vibratoType = 0;
        ins.vibratoDepth = 4;
        ins.vibratoRate = 20;
        song.instruments.push_back(ins);
    }
    return song;
}
