// The voice mixer: sizes at 44,100 Hz, tempo, frequency and volume laws, the partner
// hand-over, stepping through loops, and the output block's clamping.
#include "music_test_support.h"

#include "music/song_source.h"

#include <vector>

namespace {

TEST(MusicMixer, SizesAt44100AndTempo) {
    // Clearing the stream callbacks makes initMixer fail, so a mixer cannot start without a full
    // callback set; the set is restored before the real start.
    setStreamCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(initMixer(44100));
    memoryStreamCallbacks();
    ASSERT_TRUE(initMixer(44100));
    // At 44,100 Hz a block is 884 frames, and the ring holds 100 of them: 100 × 884 = 88,400
    // frames.
    EXPECT_EQ(modulePlayer.blockLength, 884);
    EXPECT_EQ(modulePlayer.ringFrames, 88400);
    EXPECT_EQ(modulePlayer.ringBlocks, 100);
    EXPECT_EQ(modulePlayer.rampLength, 128);
    // Each voice records its own index in the pool and starts at a step of exactly one sample per
    // frame.
    EXPECT_EQ(modulePlayer.voices[37].index, 37);
    EXPECT_EQ(modulePlayer.voices[37].stepInteger, 1u);
    EXPECT_FALSE(startModule(nullptr));
    Module m{};
    // Each pair follows floor(5 × 44100 / (2 bpm)): 220500 / 218 = 1011.47 → 1011, 220500 / 510 =
    // 432.35 → 432, 220500 / 64 = 3445.3 → 3445, 220500 / 250 = 882.
    for (auto [bpm, perTick] : {std::pair{109, 1011}, {255, 432}, {32, 3445}, {125, 882}}) {
        setTempo(&m, bpm);
        EXPECT_EQ(m.samplesPerTick, perTick) << bpm;
        EXPECT_EQ(m.tempo, bpm);
    }
}

// A tick lasts floor(5 rate / (2 bpm)) frames: the largest n with 2 bpm n <= 5 rate.
TEST(MusicMixer, EveryTempoGivesTheWholeFramesOfATick) {
    memoryStreamCallbacks();
    for (int32_t rate : {44100, 48000, 22050}) {
        ASSERT_TRUE(initMixer(rate));
        Module m{};
        for (int32_t bpm = 1; bpm <= 255; ++bpm) {
            setTempo(&m, bpm);
            const int64_t n = m.samplesPerTick;
            // The two checks together pin n to exactly one value: this bound keeps n from being
            // too large, and the next keeps it from being too small.
            EXPECT_LE(2 * bpm * n, 5 * int64_t(rate)) << rate << " bpm " << bpm;
            EXPECT_GT(2 * bpm * (n + 1), 5 * int64_t(rate)) << rate << " bpm " << bpm;
        }
    }
    // Re-initialising at 44,100 Hz leaves the mixer at the rate the later tests' sizes assume.
    ASSERT_TRUE(initMixer(44100));
}

TEST(MusicMixer, FrequencyLaw) {
    struct Case {
        bool linear;
        int32_t period, delta, frequency;
        uint32_t stepInteger, stepFraction;
    };
    // The step is frequency × 2^32 / 44100 in 32.32 form, e.g. 8363 → 814485521. In linear mode,
    // 4608 with delta 768 plays like 3840. In Amiga mode, 856 with delta 856 plays like 1712.
    // 11245500 is 255 × 44100, so the step caps at 255.0.
    const Case cases[] = {
        {true, 4608, 0, 8363, 0, 814485521},  {true, 3840, 0, 16726, 0, 1628971042},
        {true, 4608, 768, 16726, 0, 1628971042},  // a positive delta raises the pitch
        {false, 1712, 0, 8362, 0, 814388129}, {false, 856, 856, 8362, 0, 814388129},
        {true, 30000, 0, 100, 0, 9739154},    // below 100 Hz plays at 100 Hz
        {true, -90000, 0, 11245500, 255, 0},  // steps stop below 256 samples a frame
    };
    memoryStreamCallbacks();
    ASSERT_TRUE(initMixer(44100));
    for (const Case& c : cases) {
        // voiceFrequency is compared only inside the clamps; the two clamped cases are checked
        // through the resulting step alone.
        if (c.frequency > 100 && c.frequency < 11245500) {
            EXPECT_EQ(voiceFrequency(c.period, c.delta, c.linear), c.frequency) << c.period;
        }
        Module m{};
        // Bit 0 of the module flags selects the linear frequency table; zero selects Amiga
        // periods.
        m.flags = c.linear ? 1 : 0;
        Channel ch{};
        ch.voice = &modulePlayer.voices[0];
        ch.period = c.period;
        ch.periodDelta = c.delta;
        // Only the frequency flag is set, so updateVoice recomputes the step and leaves the gains
        // as they are.
        ch.flags = kFlagFrequency;
        updateVoice(&ch, &emptySample, &m);
        EXPECT_EQ(ch.voice->stepInteger, c.stepInteger) << c.period;
        EXPECT_EQ(ch.voice->stepFraction, c.stepFraction) << c.period;
    }
}

TEST(MusicMixer, VolumeAndPanningLaw) {
    struct Case {
        int32_t volume, pan, panEnvelope;
        int32_t level, left, right;
    };
    // Full channel volume gives level 127 and 128 gives 255. Pan 0 puts everything on the right
    // target and 255 everything on the left. A panning envelope value of 32 leaves the pan where
    // it is.
    const Case cases[] = {
        {64, 128, 32, 127, 63, 63}, {64, 0, 32, 127, 0, 127},  {64, 255, 32, 127, 127, 0},
        {128, 255, 32, 255, 255, 0},  // volume above 64 is used as it is
        {64, 128, 64, 127, 127, 0},   // the panning envelope swings the centre by up to 128
        {64, 192, 0, 127, 63, 63},    // and less towards the sides
    };
    memoryStreamCallbacks();
    ASSERT_TRUE(initMixer(44100));
    Module m{};
    m.globalVolume = 64;
    for (const Case& c : cases) {
        Channel ch{};
        ch.voice = &modulePlayer.voices[1];
        ch.volume = c.volume;
        ch.pan = c.pan;
        ch.volumeEnvelope.value = 64;
        ch.panningEnvelope.value = c.panEnvelope;
        // The fade and envelope values are at their full settings, so the level depends only on
        // channel and global volume.
        ch.fadeVolume = 65536;
        ch.flags = kFlagVolume | kFlagPanning;
        updateVoice(&ch, &emptySample, &m);
        EXPECT_EQ(ch.voice->volume, c.level) << c.volume << " " << c.pan;
        EXPECT_EQ(ch.voice->leftTarget, c.left) << c.volume << " " << c.pan;
        EXPECT_EQ(ch.voice->rightTarget, c.right) << c.volume << " " << c.pan;
    }
}

// A looped sample of constant value on one voice at step 1.0, no ramp.
struct VoiceRig {
    Sample sample{};
    std::vector<int16_t> data;
    Voice* v;
    VoiceRig(uint32_t length, uint32_t loopStart, uint32_t loopLength, uint8_t mode, int16_t value = 100)
        : data(length + 8, value) {
        memoryStreamCallbacks();
        initMixer(44100);
        for (uint32_t i = length; i < length + 8; ++i) data[i] = 0;
        sample.data = data.data();
        sample.length = length;
        sample.loopStart = loopStart;
        sample.loopLength = loopLength;
        sample.loopMode = mode;
        v = &modulePlayer.voices[2];
        modulePlayer.channels[2].voice = v;  // owned: it keeps playing even when silent
        v->sample = &sample;
        // A step of 1.0 in 32.32 form: the position advances by one whole sample per frame.
        v->stepInteger = 1;
        v->stepFraction = 0;
        v->direction = kDirectionForward;
    }
};

TEST(MusicMixer, NoLoopStopsAfterItsLength) {
    VoiceRig rig(1000, 0, 1000, kLoopNone);
    std::vector<float> span(2 * 1000);
    // After 999 frames the position is 999, still inside the 1000-value sample.
    mixVoices(span.data(), 999);
    EXPECT_NE(rig.v->sample, nullptr);
    // The thousandth step reaches the length. With no loop, the voice drops its sample and resets
    // its position to 0.
    mixVoices(span.data(), 1);
    EXPECT_EQ(rig.v->sample, nullptr);
    EXPECT_EQ(rig.v->position, 0u);
}

TEST(MusicMixer, LoopsTurnAtTheirEnds) {
    struct Case {
        uint8_t mode;
        uint32_t start, step;  // step in whole samples
        int frames;
        uint32_t position;
        int direction;
    };
    // The loop spans 100 to 150. Forward from 149, one step reaches 150 and wraps to 100. A step
    // of 120 gives 269, which is 119 past the end, and 100 + 119 mod 50 = 119. Ping-pong from 149
    // turns back at 150 to 149. After 51 frames it has walked down to 99 and mirrored up to 100.
    const Case cases[] = {
        {kLoopForward, 149, 1, 1, 100, kDirectionForward},
        {kLoopForward, 140, 1, 60, 150 - 50 + 50 - 50, kDirectionForward},  // 140 + 60 = 200 -> 100
        {kLoopForward, 149, 120, 1, 119, kDirectionForward},                // 269: wrapped three times
        {kLoopPingPong, 149, 1, 1, 149, kDirectionBackward},
        {kLoopPingPong, 149, 1, 51, 100, kDirectionForward},  // back down to the start and up again
        {kLoopPingPong, 149, 120, 1, 130, kDirectionBackward},  // 269: several mirrors
    };
    for (const Case& c : cases) {
        VoiceRig rig(1000, 100, 50, c.mode);
        rig.v->position = c.start;
        rig.v->stepInteger = c.step;
        std::vector<float> span(size_t(2 * c.frames));
        mixVoices(span.data(), c.frames);
        EXPECT_EQ(rig.v->position, c.position) << int(c.mode) << " " << c.start << " " << c.frames;
        EXPECT_EQ(rig.v->direction, c.direction) << int(c.mode) << " " << c.start << " " << c.frames;
        EXPECT_NE(rig.v->sample, nullptr);
    }
}

// A ping-pong loop mirrors the 32.32 position alike at both ends: 2 end 2^32 - 1 - p
// going forward, 2 start 2^32 - 1 - p going backward; nothing lies before sample 0.
TEST(MusicMixer, PingPongMirrorsAtBothEnds) {
    struct Case {
        uint32_t loopStart, loopLength;
        uint64_t position, step;
        int direction;
        uint64_t want;
        int wantDirection;
    };
    constexpr uint64_t kOne = uint64_t(1) << 32;
    const Case cases[] = {
        {100, 50, 149 * kOne, kOne, kDirectionForward, 2 * 150 * kOne - 1 - 150 * kOne, kDirectionBackward},
        {100, 50, 101 * kOne, kOne, kDirectionBackward, 2 * 100 * kOne - 1 - 100 * kOne, kDirectionForward},
        {100, 50, 100 * kOne + kOne / 2, 3 * kOne / 4, kDirectionBackward,
         2 * 100 * kOne - 1 - (99 * kOne + 3 * kOne / 4), kDirectionForward},
        {0, 50, kOne, kOne, kDirectionBackward, 0, kDirectionForward},  // held at the first value
    };
    for (const Case& c : cases) {
        VoiceRig rig(1000, c.loopStart, c.loopLength, kLoopPingPong);
        rig.v->position = uint32_t(c.position >> 32);
        rig.v->positionFraction = uint32_t(c.position);
        rig.v->stepInteger = uint32_t(c.step >> 32);
        rig.v->stepFraction = uint32_t(c.step);
        rig.v->direction = c.direction;
        std::vector<float> span(2);
        mixVoices(span.data(), 1);
        EXPECT_EQ(uint64_t(rig.v->position) << 32 | rig.v->positionFraction, c.want) << c.position;
        EXPECT_EQ(rig.v->direction, c.wantDirection) << c.position;
        std::vector<float> more(2 * 200);
        mixVoices(more.data(), 200);  // keeps turning inside the loop and the data
        // Two hundred further frames must keep mirroring inside the loop and never run past its
        // end.
        EXPECT_LT(rig.v->position, c.loopStart + c.loopLength) << c.position;
    }
}

// The mixer works four frames at a time; every frame must still follow the one-frame
// rule: t from the fraction's upper 31 bits, linear interpolation, the lowest fraction
// bit cleared before each step, ramped gains summed frame by frame.
TEST(MusicMixer, EveryFrameFollowsTheFrameRule) {
    struct Case {
        uint32_t stepInteger, stepFraction;
        int direction;
        bool ramp;
    };
    const Case cases[] = {{1, 0x6F3A0C01u, kDirectionForward, false}, {0, 0x2468ACE1u, kDirectionForward, true},
                          {2, 0x13579BDFu, kDirectionBackward, false}, {0, 0x9ABCDEF1u, kDirectionBackward, true}};
    for (const Case& c : cases) {
        VoiceRig rig(20000, 0, 20000, kLoopPingPong);
        // Every value differs from its neighbours, so any error in which pair is interpolated, or
        // in the weight t, changes the output.
        for (size_t i = 0; i < rig.data.size(); ++i) rig.data[i] = int16_t((i * 7919 + 13) % 65536 - 32768);
        Voice& v = *rig.v;
        v.position = 9000;
        // An odd fraction, like the odd step fractions above, makes the low-bit clearing before
        // each step visible in the final position.
        v.positionFraction = 0x12345677u;
        v.stepInteger = c.stepInteger;
        v.stepFraction = c.stepFraction;
        v.direction = c.direction;
        v.leftTarget = v.lastLeftTarget = 200;
        v.rightTarget = v.lastRightTarget = 31;
        // A current gain of target × 256 means no ramp; a current gain of 0 makes the voice ramp
        // up from silence.
        v.leftCurrent = c.ramp ? 0 : 200 * 256;
        v.rightCurrent = c.ramp ? 0 : 31 * 256;
        const int frames = 103;
        // The reference: one frame at a time.
        std::vector<float> want(2 * frames, 0.5f);
        uint64_t position = uint64_t(v.position) << 32 | v.positionFraction;
        const uint64_t step = uint64_t(c.stepInteger) << 32 | c.stepFraction;
        float left = c.ramp ? 0.0f : 200.0f / 255.0f, right = c.ramp ? 0.0f : 31.0f / 255.0f;
        // A ramp reaches the target gain over 128 frames, so the gain grows by a 128th of target /
        // 255 each frame.
        const float leftStep = 200.0f * (1.0f / 255.0f) * (1.0f / 128.0f);
        const float rightStep = 31.0f * (1.0f / 255.0f) * (1.0f / 128.0f);
        for (int k = 0; k < frames; ++k) {
            const uint32_t i = uint32_t(position >> 32);
            const float t = float(uint32_t(position) >> 1) * (1.0f / 2147483648.0f);
            const float a = rig.data[i];
            const float x = a + t * (float(rig.data[i + 1]) - a);
            want[size_t(2 * k)] += x * left;
            want[size_t(2 * k + 1)] += x * right;
            if (c.ramp) {
                left += leftStep;
                right += rightStep;
            }
            position &= ~uint64_t(1);
            position = c.direction == kDirectionBackward ? position - step : position + step;
        }
        std::vector<float> got(2 * frames, 0.5f);
        mixVoices(got.data(), frames);
        // Exact equality: the four-frame path must do the same float operations in the same order
        // as this reference.
        EXPECT_EQ(got, want) << c.stepInteger << " " << c.direction << " " << c.ramp;
        EXPECT_EQ(uint64_t(v.position) << 32 | v.positionFraction, position);
    }
}

TEST(MusicMixer, GainsAndInterpolation) {
    VoiceRig rig(1000, 0, 1000, kLoopNone, 0);
    rig.data[0] = 0;
    rig.data[1] = 1000;
    rig.v->stepInteger = 0;
    // Frame 0 sits at sample 0 with t = 0 and gives 0. Frame 1 has t = 0.5 and gives 500 at gain
    // 255/255 on the left and 500 × 51 / 255 = 100 on the right.
    rig.v->stepFraction = 0x80000000u;  // half a sample a frame
    rig.v->leftTarget = rig.v->lastLeftTarget = 255;
    rig.v->rightTarget = rig.v->lastRightTarget = 51;
    rig.v->leftCurrent = 255 * 256;
    rig.v->rightCurrent = 51 * 256;
    float span[4] = {};
    mixVoices(span, 2);
    EXPECT_FLOAT_EQ(span[0], 0.0f);
    EXPECT_FLOAT_EQ(span[2], 500.0f);
    EXPECT_FLOAT_EQ(span[3], 100.0f);
}

TEST(MusicMixer, RampStartsEveryNoteFromSilence) {
    VoiceRig rig(100000, 0, 100000, kLoopNone, 1000);
    rig.v->leftTarget = 255;
    rig.v->rightTarget = 0;
    std::vector<float> span(2 * 200);
    // Halfway through the 128-frame ramp, at frame 64, the left output is about 500. At frame 128
    // it reaches the full 1000, and the ramp counter is spent.
    mixVoices(span.data(), 200);
    EXPECT_FLOAT_EQ(span[0], 0.0f);
    EXPECT_NEAR(span[2 * 64], 500.0f, 1.0f);
    EXPECT_NEAR(span[2 * 128], 1000.0f, 0.01f);
    EXPECT_EQ(rig.v->rampRemaining, 0);
    EXPECT_EQ(rig.v->leftCurrent, 255 * 256);
}

TEST(MusicMixer, TriggerHandsTheOldNoteToThePartner) {
    // With one row per tick, each tick triggers the next row's note.
    XmSong song = oneChannelSong(4, 1);
    song.patterns[0].cells[0] = {49, 1, 0, 0, 0};
    song.patterns[0].cells[1] = {49, 1, 0, 0, 0};
    song.patterns[0].cells[2] = {49, 1, 0, 0, 0};
    PlayedSong played(song);
    played.tick();
    Voice* first = played.channel(0).voice;
    EXPECT_EQ(first->index, 0);
    std::vector<float> span(2 * 400);
    mixVoices(span.data(), 400);
    // The second note takes voice 32, the first voice's partner. The old voice gets a zero target
    // so it fades out instead of cutting off.
    played.tick();
    Voice* second = played.channel(0).voice;
    EXPECT_EQ(second->index, 32);
    EXPECT_EQ(first->leftTarget, 0);
    EXPECT_EQ(first->volume, 0);
    EXPECT_NE(first->sample, nullptr);  // still sounding while it ramps down
    EXPECT_EQ(second->position, 0u);
    EXPECT_EQ(second->leftCurrent, 0);
    // One ramp length of 128 frames takes the old voice to silence and the new one to its full
    // gain.
    mixVoices(span.data(), 128);
    EXPECT_EQ(first->leftCurrent, 0);
    EXPECT_EQ(second->leftCurrent, second->leftTarget * 256);
    mixVoices(span.data(), 1);
    EXPECT_EQ(first->sample, nullptr);  // silent and no channel's: released
    // The third note goes back to voice 0, so a channel alternates between a voice and its
    // partner.
    played.tick();
    EXPECT_EQ(played.channel(0).voice->index, 0);  // and back again
}

TEST(MusicMixer, RenderBlockClampsAndScales) {
    memoryStreamCallbacks();
    ASSERT_TRUE(initMixer(44100));
    XmSong song = oneChannelSong(1, 1);
    Module* m = loadSong(writeSong(song));
    ASSERT_TRUE(startModule(m));
    // Stopping the module means renderBlock runs no ticks, and only the two voices set up below
    // are heard.
    stopModule(m);  // no ticks: only the voices below play
    // Both are static because the mixer's voices keep pointing at them after the loop moves on.
    static Sample loud{};
    static std::vector<int16_t> data;
    for (int16_t value : {int16_t(20000), int16_t(-20000)}) {
        data.assign(2000, value);
        loud.data = data.data();
        // A length of 1990 outlasts the 884-frame block, so the voices sound for the whole block.
        loud.length = loud.loopLength = 1990;
        loud.loopMode = kLoopNone;
        for (int i = 0; i < 2; ++i) {
            Voice& v = modulePlayer.voices[i];
            v.sample = &loud;
            v.stepInteger = 1;
            v.leftTarget = v.lastLeftTarget = 255;
            v.leftCurrent = 255 * 256;  // no ramp
        }
        const RenderedBlock block = renderBlock();
        EXPECT_EQ(block.count, 884);
        // Two voices at 20000 sum past the 16-bit range and are clamped, then scaled by 1/32768.
        // The positive sum ends at 32767 / 32768 and the negative one at exactly −1. The right
        // channel stays 0 because no right gain was set.
        EXPECT_FLOAT_EQ(block.frames[0], value > 0 ? 32767.0f / 32768.0f : -1.0f);
        EXPECT_FLOAT_EQ(block.frames[1], 0.0f);
    }
    freeModule(m);
}

}  // namespace
