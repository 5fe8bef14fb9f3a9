// The whole-song render, its buffer growth, the clock conversions and the bank import.
#include "music/fingerprint.h"
#include "music/song_player.h"
#include "music/song_source.h"
#include "music_test_support.h"
#include "resources/embedded.h"
#include "runtime/runtime.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(MusicClock, DeviceUnitsToSeconds) {
    struct Case {
        uint32_t unit, count;
        double seconds;
    };
    const Case cases[] = {{kPositionSamples, 88200, 2.0}, {kPositionBytes, 352800, 1.0},
                          {kPositionMilliseconds, 1500, 1.5}, {8, 1500, 0.0}, {kPositionSamples, 0, 0.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(devicePositionSeconds(c.unit, c.count), c.seconds) << c.unit;
}

TEST(MusicRender, BufferGrowsByTenSecondsWhenABlockOverflows) {
    const int64_t block = 884 * 8;
    EXPECT_EQ(kSongStepBytes, 441000 * 8);
    EXPECT_EQ(grownSongCapacity(kSongStepBytes, 497 * block, block), kSongStepBytes);  // the 498th fits
    EXPECT_EQ(grownSongCapacity(kSongStepBytes, 498 * block, block), 7056000);         // the 499th does not
    EXPECT_EQ(grownSongCapacity(7056000, 498 * block, block), 7056000);
}

// A song of silence: the render's length depends only on its rows, speed and tempo.
XmSong silentSong(int rows, int16_t speed) {
    XmSong song;
    song.speed = speed;
    song.tempo = 125;  // 882 frames a tick
    song.patterns.emplace_back(rows, 1);
    return song;
}

TEST(MusicRender, EndsWithTheBlockThatRunsPastTheLastOrder) {
    struct Case {
        int rows;
        int16_t speed;
        int frames;
    };
    // The loop is counted on tick 0 of the last row: tick 6 at frame 5292 lies in block 5
    // (6 blocks); tick 567 at frame 500094 in block 565 (566 blocks, past the first 10 s).
    const Case cases[] = {{4, 2, 6 * 884}, {64, 9, 566 * 884}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = writeSong(silentSong(c.rows, c.speed));
        int frames = -1;
        float* buffer = renderModule(bytes.data(), int(bytes.size()), &frames);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(buffer[2 * frames - 1], 0.0f);
        memFree(buffer);
    }
}

// The shipped song: rows 0..19 of its first pattern, then 255 and 164 rows, at speeds
// 3 to 8 and tempo 109; the render ends with the block in which it runs past its end.
TEST(MusicRender, ShippedSongLength) {
    int size = 0;
    const unsigned char* bytes = findEmbeddedFile("song.bin", &size);
    ASSERT_NE(bytes, nullptr);
    int frames = 0;
    float* buffer = renderModule(bytes, size, &frames);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(frames, 1580592);
    memFree(buffer);
}

TEST(MusicRender, RefusedContainersGiveNoBuffer) {
    XmSong song = silentSong(4, 2);
    song.channels = 40;
    const std::vector<uint8_t> refused = writeSong(song);
    const std::vector<uint8_t> headerPastTheEnd{200, 1, 2};
    int frames = 77;
    EXPECT_EQ(renderModule(refused.data(), int(refused.size()), &frames), nullptr);
    EXPECT_EQ(renderModule(headerPastTheEnd.data(), 3, &frames), nullptr);
    EXPECT_EQ(renderModule(nullptr, 0, &frames), nullptr);
    EXPECT_EQ(frames, 77);
}

TEST(MusicRender, ASongThatNeverEndsStopsAtTheLimit) {
    XmSong song = silentSong(4, 1);
    song.patterns[0].cells[3] = {0, 0, 0, 0xB, 0};  // back to the start on every pass
    const std::vector<uint8_t> bytes = writeSong(song);
    int frames = 0;
    float* buffer = nullptr;
    const std::string printed =
        captureStandardError([&] { buffer = renderModule(bytes.data(), int(bytes.size()), &frames); });
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(frames, (kMaxSongSeconds * kSongRate + 883) / 884 * 884);
    EXPECT_NE(printed.find("does not end within 120 seconds"), std::string::npos) << printed;
    memFree(buffer);
}

// Runs `work` in a fresh temporary directory, optionally holding a bank file.
template <typename F>
void inDirectory(const std::vector<uint8_t>* bank, const char* bankName, F work) {
    namespace fs = std::filesystem;
    const fs::path previous = fs::current_path();
    static int made = 0;  // unique within the process; the process id keeps test processes apart
    const fs::path dir = fs::temp_directory_path() /
                         ("vesmarika_bank_" + std::to_string(getpid()) + "_" + std::to_string(made++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (bank) {
        fs::create_directories((dir / bankName).parent_path());
        std::ofstream(dir / bankName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bank->data()), std::streamsize(bank->size()));
    }
    fs::current_path(dir);
    work();
    fs::current_path(previous);
    fs::remove_all(dir);
}

// Instruments: 0 flagged, 1 no samples, 2 unflagged, 3 flag on its second sample only,
// 4 flagged (no loop). Ranges go to 0 and 4, in order.
XmSong importSong() {
    XmSong song = silentSong(1, 1);
    XmInstrument flagged = simpleInstrument({}, 0x31);
    flagged.samples[0].lengthBytes = 0;
    flagged.samples[0].loopStartBytes = 4;
    flagged.samples[0].loopLengthBytes = 8;  // ends one value past the 5 imported ones
    song.instruments.push_back(flagged);
    song.instruments.push_back(XmInstrument{});
    song.instruments.push_back(simpleInstrument({5, 6}));
    XmInstrument second = simpleInstrument({5, 6});
    second.samples.push_back(flagged.samples[0]);
    song.instruments.push_back(second);
    song.instruments.push_back(simpleInstrument({}, 0x30));
    song.ranges = {{10, 15}, {100, 107}};
    return song;
}

// A bank file of `size` bytes: a RIFF header of form `form` whose size field says
// `declared`, then 16-bit bank sample k = k (a RIFF header needs 12 bytes).
std::vector<uint8_t> bankFile(size_t size, const char* form = "DLS ", uint32_t declared = kGmBankBytes - 8) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i & 1 ? i >> 9 : i >> 1);
    if (size >= 12) {
        std::memcpy(bytes.data(), "RIFF", 4);
        for (size_t k = 0; k < 4; ++k) bytes[4 + k] = uint8_t(declared >> (8 * k));
        std::memcpy(bytes.data() + 8, form, 4);
    }
    return bytes;
}

TEST(MusicBank, ImportTakesRangesInInstrumentOrder) {
    const std::vector<uint8_t> bank = bankFile(kGmBankBytes);
    inDirectory(&bank, "drivers/etc/gm.dls", [] {
        const std::vector<uint8_t> bytes = writeSong(importSong());
        Module* m = loadSong(bytes);
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(importGmSamples(m, bytes.data()));
        const Sample& a = *m->instruments[0].samples[0];
        EXPECT_EQ(a.length, 5u);
        EXPECT_EQ(a.data[0], 10);
        EXPECT_EQ(a.data[4], 14);
        EXPECT_EQ(a.data[5], 0);  // padding, read at the loop's end
        EXPECT_EQ(a.loopStart, 2u);
        EXPECT_EQ(a.loopLength, 4u);
        EXPECT_EQ(a.loopMode, kLoopForward);
        EXPECT_EQ(m->instruments[2].samples[0]->data[1], 6);  // untouched
        EXPECT_EQ(m->instruments[3].samples[1]->data, nullptr);
        const Sample& e = *m->instruments[4].samples[0];
        EXPECT_EQ(e.length, 7u);
        EXPECT_EQ(e.data[6], 106);
        EXPECT_EQ(e.loopStart, 0u);
        EXPECT_EQ(e.loopLength, 7u);
        freeModule(m);
    });
}

// The bank the ranges point into is a RIFF DLS collection of exactly its size; any other
// file is named in one line with what is wrong, and the instruments play from the zero
// bank, as without a bank.
// The bank line names the file opened: the path as given here, its full name on Windows.
#ifdef _WIN32
const std::string kBankName = "\\drivers\\gm.dls";
#else
const std::string kBankName = "drivers/gm.dls";
#endif

TEST(MusicBank, AcceptsOnlyARiffDlsOfTheExpectedSize) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* problem;  // null: the bank is used
    };
    std::vector<uint8_t> noise(kGmBankBytes);
    uint32_t state = 12345;
    for (uint8_t& b : noise) b = uint8_t((state = state * 214013 + 2531011) >> 16);
    const Case cases[] = {
        {"a DLS collection", bankFile(kGmBankBytes), nullptr},
        {"cut to 100 KB", bankFile(100 * 1024), "102400 bytes"},
        {"random bytes of the right size", noise, "not a RIFF"},
        {"another RIFF form", bankFile(kGmBankBytes, "WAVE"), "not a DLS"},
        {"a RIFF size that does not fit", bankFile(kGmBankBytes, "DLS ", kGmBankBytes + 92), "RIFF size"},
        {"empty", {}, "0 bytes"},
    };
    for (const Case& c : cases) {
        memFill(gmBank, 0x5A, sizeof(gmBank));  // what an earlier load may have left
        bool loaded = false;
        std::string printed;
        inDirectory(&c.bytes, "drivers/gm.dls", [&] { printed = captureStandardError([&] { loaded = loadGmBank(); }); });
        if (!c.problem) {
            EXPECT_TRUE(loaded) << c.what;
            EXPECT_NE(printed.find(kBankName + ": the instruments play from it"), std::string::npos) << printed;
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.what << ": " << printed;
            EXPECT_EQ(std::memcmp(gmBank, c.bytes.data(), kGmBankBytes), 0) << c.what;
            continue;
        }
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_EQ(std::count(std::begin(gmBank), std::end(gmBank), 0), kGmBankBytes / 2) << c.what;
        EXPECT_NE(printed.find("Sound bank "), std::string::npos) << c.what << ": " << printed;
        EXPECT_NE(printed.find(kBankName + ": "), std::string::npos) << c.what << ": " << printed;
        EXPECT_NE(printed.find(c.problem), std::string::npos) << c.what << ": " << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.what << ": " << printed;
    }
    memFill(gmBank, 0, sizeof(gmBank));
}

// The song keeps a fingerprint of each range: a bank of the right size and form whose waves
// differ there (another vendor's gm.dls) is named in one line and not used; differences
// outside the ranges do not matter, and ranges without a fingerprint are not checked.
TEST(MusicBank, ABankWhoseRangesDifferFromTheSongsFingerprintsIsNotUsed) {
    const std::vector<uint8_t> ours = bankFile(kGmBankBytes);
    const auto fingerprint = [&](int32_t start, int32_t end) {
        return fingerprintBytes(ours.data() + 2 * start, size_t(end - start) * 2);
    };
    XmSong song = importSong();
    song.rangeChecksums = {fingerprint(10, 15), fingerprint(100, 107)};
    std::vector<uint8_t> foreign = ours;
    foreign[2 * 104] ^= 1;  // one bit inside the second range
    std::vector<uint8_t> outside = ours;
    outside[2 * 50] ^= 1;  // between the ranges
    XmSong unchecked = song;
    unchecked.rangeChecksums = {};
    struct Case {
        const char* what;
        const XmSong* song;
        const std::vector<uint8_t>* bank;
        bool used;
    };
    const Case cases[] = {
        {"our bank", &song, &ours, true},
        {"a bank with other waves in a range", &song, &foreign, false},
        {"a bank that differs outside the ranges", &song, &outside, true},
        {"a song without fingerprints", &unchecked, &foreign, true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = writeSong(*c.song);
        inDirectory(c.bank, "drivers/gm.dls", [&] {
            Module* m = loadSong(bytes);
            ASSERT_NE(m, nullptr);
            std::string printed;
            printed = captureStandardError([&] { EXPECT_TRUE(importGmSamples(m, bytes.data())); });
            const Sample& second = *m->instruments[4].samples[0];
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.what << ": " << printed;
            if (c.used) {
                EXPECT_NE(printed.find(kBankName + ": the instruments play from it"), std::string::npos) << printed;
                EXPECT_EQ(second.data[4], int16_t((*c.bank)[2 * 104] | (*c.bank)[2 * 104 + 1] << 8)) << c.what;
            } else {
                EXPECT_NE(printed.find(kBankName + ": not the bank the song was made for"), std::string::npos)
                    << c.what << ": " << printed;
                EXPECT_EQ(std::count(std::begin(gmBank), std::end(gmBank), 0), kGmBankBytes / 2) << c.what;
                EXPECT_EQ(second.data[4], 0) << c.what;
            }
            freeModule(m);
        });
    }
    memFill(gmBank, 0, sizeof(gmBank));
}

TEST(MusicBank, MissingBankLeavesSilenceAndSaysWhy) {
    memFill(gmBank, 0, sizeof(gmBank));  // a missing file leaves the bank as it was
    inDirectory(nullptr, "", [] {
        const std::vector<uint8_t> bytes = writeSong(importSong());
        Module* m = loadSong(bytes);
        ASSERT_NE(m, nullptr);
        bool imported = false;
        const std::string printed = captureStandardError([&] { imported = importGmSamples(m, bytes.data()); });
        EXPECT_TRUE(imported);
        EXPECT_NE(printed.find("Sound bank not found"), std::string::npos) << printed;
        EXPECT_NE(printed.find("drivers/gm.dls"), std::string::npos);
        EXPECT_NE(printed.find("drivers/etc/gm.dls"), std::string::npos);
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
        EXPECT_EQ(m->instruments[0].samples[0]->length, 5u);
        EXPECT_EQ(m->instruments[0].samples[0]->data[0], 0);
        freeModule(m);
    });
}

TEST(MusicBank, MoreFlaggedInstrumentsThanRangesIsRefused) {
    XmSong song = importSong();
    song.ranges.pop_back();
    const std::vector<uint8_t> bytes = writeSong(song);
    Module* m = loadSong(bytes);
    ASSERT_NE(m, nullptr);
    captureStandardError([&] { EXPECT_FALSE(importGmSamples(m, bytes.data())); });
    freeModule(m);
    int frames = 0;
    captureStandardError([&] { EXPECT_EQ(renderModule(bytes.data(), int(bytes.size()), &frames), nullptr); });
}

}  // namespace
