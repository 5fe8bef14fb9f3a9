// music_test_support.h: plays hand-built modules tick by tick for the music tests.
#pragma once
#include "music/mixer.h"
#include "music/module.h"
#include "music/module_loader.h"
#include "music/sequencer.h"
#include "tools/generators/xm_song_writer.h"
#include "capture_stderr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

// A loaded and started module; freed at the end of the scope.
struct PlayedSong {
    Module* m = nullptr;
    explicit PlayedSong(const XmSong& song) {
        m = loadSong(writeSong(song));
        EXPECT_NE(m, nullptr);
        if (!m) return;
        EXPECT_TRUE(initMixer(44100));
        EXPECT_TRUE(startModule(m));
    }
    ~PlayedSong() { freeModule(m); }
    PlayedSong(const PlayedSong&) = delete;
    PlayedSong& operator=(const PlayedSong&) = delete;
    void tick() { processTick(m); }
    Channel& channel(int i) { return modulePlayer.channels[i]; }
};

// One channel, one pattern, one looped 16-bit instrument: the base of the effect tests.
inline XmSong oneChannelSong(int rows, int16_t speed) {
    XmSong song;
    song.speed = speed;
    song.patterns.emplace_back(rows, 1);
    XmInstrument ins = simpleInstrument(std::vector<int16_t>(1000, 1000), 0x11);
    ins.samples[0].loopLengthBytes = 2000;
    song.instruments.push_back(ins);
    return song;
}

