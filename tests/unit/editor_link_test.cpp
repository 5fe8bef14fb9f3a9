// The sync editor link against a scripted editor on a loopback socket: the greeting, the
// GET_TRACK order and bytes, keys set and deleted, the row and pause requests, the rows
// sent while playing, what each kind of editor is sent, the tracks an editor holds no keys
// for, the commands skipped without dropping the link, and every way a connection is
// dropped and made again.
#include "sync/editor_link.h"
#include "sync/sync.h"
#include "tests/capture_stderr.h"
#include "tests/unit/loopback_socket.h"
#include "tests/unit/sync_test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// What the link asked of the transport, and the transport it reads the play head from.
struct Requests {
    std::vector<int32_t> rows;
    std::vector<bool> pauses;
    int saves = 0;
    int keysAtSave = -1;  // the keys of track 1 when the save was asked for
    double playRow = 0.0;
    bool playing = false;
};
Requests g_requests;

const EditorLinkHandlers kHandlers = {
    [](int32_t row) {
        g_requests.rows.push_back(row);
        g_requests.playRow = row;
    },
    [](bool paused) {
        g_requests.pauses.push_back(paused);
        g_requests.playing = !paused;
    },
    [] {
        ++g_requests.saves;
        g_requests.keysAtSave = syncDevice()->tracks[1]->keyCount;
    },
    [](double* row) {
        *row = g_requests.playRow;
        return g_requests.playing;
    },
};

std::string bigEndian(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A command's bytes: its code, then its fields in order. (Appended one by one: GCC 12
// at -O3 warns falsely about a literal put before a string.)
template <typename... Fields>
std::string command(char code, const Fields&... fields) {
    std::string bytes(1, code);
    (bytes += ... += fields);
    return bytes;
}

std::string getTrack(const std::string& name) { return command(2, bigEndian(uint32_t(name.size())), name); }

std::string setKey(uint32_t track, uint32_t row, float value, uint8_t type) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return command(0, bigEndian(track), bigEndian(row), bigEndian(bits), char(type));
}

std::string deleteKey(uint32_t track, uint32_t row) { return command(1, bigEndian(track), bigEndian(row)); }

class EditorLinkTest : public ::testing::Test {
protected:
    // Tracks bound as the show binds them: "bright" twice, so it is asked for once.
    float bright = 0, cameraFov = 0, brightAgain = 0, scene = 0;
    EditorLink link{};
    int listener = -1;
    int editor = -1;  // the scripted editor's end of the connection

    void SetUp() override {
        setSyncTestFiles({
            {"sync_bright.track", trackBytes({{0, 1.0f, 1}, {64, 3.0f, 0}})},
            {"sync_cam_fov.track", trackBytes({{0, 45.0f, 0}, {464, 60.0f, 0}})},
            {"sync_scene_idx.track", trackBytes({{0, 6.0f, 0}})},
        });
        initSyncFrom(lookUpSyncTestFile);
        syncPlaybackFlag = 1;
        bindSyncVariables({{"bright", &bright, 0}, {"cam_fov", &cameraFov, 0}, {"bright", &brightAgain, 0},
                           {"scene_idx", &scene, 0}});
        g_requests = {};

        uint16_t port = 0;
        listener = listenOnLoopback(&port);
        ASSERT_GE(listener, 0);
        ASSERT_TRUE(openEditorLink(&link, "127.0.0.1", port, kind, syncDevice(), kHandlers));
    }
    EditorKind kind = kEditorKindQt;

    // Makes the link again for another kind of editor (before the first connection).
    void useKind(EditorKind other) {
        kind = other;
        const uint16_t port = uint16_t(std::atoi(std::strrchr(link.name, ':') + 1));
        ASSERT_TRUE(openEditorLink(&link, "127.0.0.1", port, kind, syncDevice(), kHandlers));
    }

    void TearDown() override {
        closeEditorLink(&link);
        if (editor >= 0) closeSocket(editor);
        if (listener >= 0) closeSocket(listener);
        shutdownSync();
        syncPlaybackFlag = 0;
    }

    // Polls the link (at a fixed clock) until `done` holds; gives up after a few seconds.
    template <typename Done>
    bool pollUntil(Done done, double now = 0.0) {
        for (int i = 0; i < 3000; ++i) {
            pollEditorLink(&link, now);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The editor reads exactly `count` bytes, polling the link meanwhile.
    std::string editorReads(size_t count, double now = 0.0) {
        std::string got;
        pollUntil(
            [&] {
                char buffer[4096];
                while (got.size() < count && socketReadable(editor)) {
                    const long n = socketRead(editor, buffer, std::min(sizeof buffer, count - got.size()));
                    if (n <= 0) return true;
                    got.append(buffer, size_t(n));
                }
                return got.size() >= count;
            },
            now);
        return got;
    }

    // Bytes the editor received without waiting for more.
    std::string editorPending() {
        std::string got;
        char buffer[256];
        while (socketReadable(editor)) {
            const long n = socketRead(editor, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, size_t(n));
        }
        return got;
    }

    void editorSends(const std::string& bytes) { ASSERT_EQ(socketWrite(editor, bytes.data(), bytes.size()), long(bytes.size())); }

    // The link connects, greets, and asks for the three tracks.
    void connectEditor(double now = 0.0) {
        pollEditorLink(&link, now);
        ASSERT_TRUE(pollUntil([&] { return socketReadable(listener); }, now));
        if (editor >= 0) closeSocket(editor);
        editor = acceptConnection(listener);
        ASSERT_GE(editor, 0);
        ASSERT_EQ(editorReads(19, now), "hello, synctracker!");
        EXPECT_FALSE(editorConnected(&link));
        editorSends("hello, demo!");
        const std::string tracks = getTrack("bright") + getTrack("cam_fov") + getTrack("scene_idx");
        ASSERT_EQ(editorReads(tracks.size(), now), tracks);
        EXPECT_TRUE(editorConnected(&link));
    }

    const SyncTrack* track(int index) { return syncDevice()->tracks[index]; }
};

}  // namespace

TEST_F(EditorLinkTest, GreetsThenAsksForEveryBoundTrackOnceInBindingOrder) {
    connectEditor();
    pollEditorLink(&link, 0);
    EXPECT_EQ(editorPending(), "");  // nothing more: the shared track is asked for once
}

TEST_F(EditorLinkTest, FirstSetKeyReplacesTheShowsKeysAndTheVariableTakesItAtItsRow) {
    connectEditor();
    updateSyncVariables(2.0);  // row 16
    EXPECT_EQ(cameraFov, 45.0f);
    editorSends(setKey(1, 16, 33.5f, kKeyLinear) + setKey(1, 48, 37.5f, kKeyStep));
    ASSERT_TRUE(pollUntil([&] { return track(1)->keyCount == 2; }));
    updateSyncVariables(2.0);
    EXPECT_EQ(cameraFov, 33.5f);
    updateSyncVariables(4.0);  // row 32: halfway along the linear key
    EXPECT_EQ(cameraFov, 35.5f);
    updateSyncVariables(100.0);  // the show's key at row 464 is gone
    EXPECT_EQ(cameraFov, 37.5f);
    EXPECT_EQ(bright, 3.0f);  // other tracks keep the show's keys
    EXPECT_EQ(brightAgain, 3.0f);

    editorSends(setKey(1, 16, 20.0f, kKeyStep));  // a later key on the row replaces it
    ASSERT_TRUE(pollUntil([&] { return track(1)->keys[0].value == 20.0f; }));
    EXPECT_EQ(track(1)->keyCount, 2);
}

TEST_F(EditorLinkTest, ManyKeysAtOnceAreAllTakenInOneFrame) {
    connectEditor();
    std::string keys;
    for (uint32_t row = 0; row < 1000; ++row) keys += setKey(1, row, float(row), kKeyStep);  // 14,000 bytes
    editorSends(keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the bytes are on the loopback socket before the frame polls
    pollEditorLink(&link, 0);
    EXPECT_EQ(track(1)->keyCount, 1000);
}

TEST_F(EditorLinkTest, DeleteKeyRemovesTheKeyOnItsRow) {
    connectEditor();
    editorSends(deleteKey(0, 64));  // before any SET_KEY: one of the show's keys
    ASSERT_TRUE(pollUntil([&] { return track(0)->keyCount == 1; }));
    updateSyncVariables(20.0);
    EXPECT_EQ(bright, 1.0f);
    editorSends(setKey(2, 0, 4.0f, kKeyStep) + setKey(2, 8, 2.0f, kKeyStep) + deleteKey(2, 0));
    ASSERT_TRUE(pollUntil([&] { return track(2)->keyCount == 1 && track(2)->keys[0].row == 8; }));
    updateSyncVariables(0.0);
    EXPECT_EQ(scene, 2.0f);
}

TEST_F(EditorLinkTest, SetRowPauseAndSaveReachTheTransport) {
    connectEditor();
    editorSends(command(3, bigEndian(464), '\x04', '\x01', '\x04', '\x00', '\x05'));  // row, pause, play, save
    ASSERT_TRUE(pollUntil([&] { return g_requests.saves == 1; }));
    EXPECT_EQ(g_requests.rows, std::vector<int32_t>{464});
    EXPECT_EQ(g_requests.pauses, (std::vector<bool>{true, false}));
}

TEST_F(EditorLinkTest, SendsTheRowWhenTheWholeRowChangesWhilePlaying) {
    connectEditor();
    g_requests.playing = true;
    g_requests.playRow = 10.25;
    EXPECT_EQ(editorReads(5), command(3, bigEndian(10)));
    g_requests.playRow = 10.9;
    pollEditorLink(&link, 0);
    g_requests.playRow = 11.0;
    EXPECT_EQ(editorReads(5), command(3, bigEndian(11)));
    g_requests.playing = false;  // paused: the editor moves the rows
    g_requests.playRow = 12.0;
    pollEditorLink(&link, 0);
    EXPECT_EQ(editorPending(), "");
}

TEST_F(EditorLinkTest, TheRowSentIsTheOneTheEditorsCommandsLeftNotAnEchoOfTheOldOne) {
    connectEditor();
    g_requests.playing = true;
    g_requests.playRow = 10.25;
    EXPECT_EQ(editorReads(5), command(3, bigEndian(10)));
    editorSends(command(3, bigEndian(464)));  // the editor moves the play head while the show plays
    ASSERT_TRUE(pollUntil([&] { return !g_requests.rows.empty(); }));
    pollEditorLink(&link, 0);
    EXPECT_EQ(editorPending(), "");  // neither row 10 back nor 464 echoed
    g_requests.playRow = 465.5;
    EXPECT_EQ(editorReads(5), command(3, bigEndian(465)));
    editorSends(command(4, '\x01') + command(3, bigEndian(600)));  // paused and moved in one segment
    ASSERT_TRUE(pollUntil([&] { return g_requests.rows.size() == 2; }));
    pollEditorLink(&link, 0);
    EXPECT_EQ(editorPending(), "");
}

TEST_F(EditorLinkTest, CommandsThatArriveWithTheCloseAreAppliedBeforeTheLinkDrops) {
    connectEditor();
    const std::string log = captureStandardError([&] {
        editorSends(setKey(1, 8, 2.5f, kKeyStep) + "\x05");  // SAVE_TRACKS
        closeSocket(editor);
        editor = -1;
        pollUntil([&] { return !editorConnected(&link); });
    });
    EXPECT_EQ(g_requests.saves, 1);
    EXPECT_EQ(g_requests.keysAtSave, 1);  // the key came before the save, the link still stood
    ASSERT_EQ(track(1)->keyCount, 1);
    EXPECT_EQ(track(1)->keys[0].value, 2.5f);
    EXPECT_NE(log.find("the editor closed the connection"), std::string::npos) << log;
}

TEST_F(EditorLinkTest, ACommandThatCannotBeAppliedIsSkippedWithOneLineAndTheLinkStays) {
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {setKey(0, 0, 1.0f, 4), "key type"},  // editors read any interpolation from a document
        {setKey(0, 0, NAN, 0), "not a finite number"},
        {setKey(0, 0, INFINITY, 0), "not a finite number"},
        {setKey(3, 0, 1.0f, 0), "a track it was not given"},
        {setKey(0, 0x80000000u, 1.0f, 0), "beyond the last row"},
        {deleteKey(7, 0), "a track it was not given"},
        {command(3, bigEndian(0x80000000u)), "beyond the last row"},
    };
    connectEditor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const int keysBefore = track(0)->keyCount;
        const std::string log = captureStandardError([&] {
            editorSends(c.bytes + setKey(2, 8, 5.0f, kKeyStep));  // and a good key after it
            pollUntil([&] { return track(2)->keyCount == 1 && track(2)->keys[0].row == 8; });
        });
        EXPECT_TRUE(editorConnected(&link));
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(track(0)->keyCount, keysBefore);
        EXPECT_TRUE(g_requests.rows.empty());
        editorSends(deleteKey(2, 8));
        ASSERT_TRUE(pollUntil([&] { return track(2)->keyCount == 0; }));
    }
}

TEST_F(EditorLinkTest, AnUnframableCommandOrTheEndOfTheConnectionDropsTheLinkWithOneLineAndItConnectsAgainASecondLater) {
    struct Case {
        std::string bytes;
        bool closeAfter;
        const char* message;
    };
    const Case cases[] = {
        {"\x09", false, "unknown command 9"},
        {"\x02", false, "unknown command 2"},  // GET_TRACK goes the other way
        {"\x03\x00\x00", true, "closed in the middle of a command"},
        {"", true, "the editor closed the connection"},
    };
    double now = 0.0;
    connectEditor(now);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const int keysBefore = track(0)->keyCount;
        const std::string log = captureStandardError([&] {
            if (!c.bytes.empty()) editorSends(c.bytes);
            if (c.closeAfter) {
                closeSocket(editor);
                editor = -1;
            }
            pollUntil([&] { return !editorConnected(&link); }, now);
        });
        EXPECT_FALSE(editorConnected(&link));
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(track(0)->keyCount, keysBefore);  // the show goes on with the keys it has

        pollEditorLink(&link, now + 0.5);  // not before a second has passed
        EXPECT_EQ(link.state, kEditorWaiting);
        now += 1.0;
        connectEditor(now);
    }
}

TEST_F(EditorLinkTest, AGreetingNotAnsweredInTwoSecondsIsGivenUpSaidOnceAndTriedAgain) {
    const std::string log = captureStandardError([&] {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const double start = 3.0 * attempt;
            pollEditorLink(&link, start);
            ASSERT_TRUE(pollUntil([&] { return socketReadable(listener); }, start));
            if (editor >= 0) closeSocket(editor);
            editor = acceptConnection(listener);
            ASSERT_EQ(editorReads(19, start), "hello, synctracker!");  // and never answered
            pollEditorLink(&link, start + kEditorAnswerSeconds - 0.01);
            EXPECT_EQ(link.state, kEditorGreeting);
            pollEditorLink(&link, start + kEditorAnswerSeconds);
            EXPECT_EQ(link.state, kEditorWaiting);
        }
    });
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("no answer to the greeting from 127.0.0.1:"), std::string::npos) << log;
    connectEditor(6.0);  // an editor that answers is connected as before
}

TEST_F(EditorLinkTest, AConnectionNotMadeInTwoSecondsIsGivenUpSaidOnceAndTriedAgain) {
    closeSocket(listener);
    uint16_t port = 0;
    listener = listenOnLoopback(&port, 0);  // never accepts: once its queue is full, connections hang
    ASSERT_GE(listener, 0);
    ASSERT_TRUE(openEditorLink(&link, "127.0.0.1", port, kind, syncDevice(), kHandlers));
    int fillers[2];
    for (int& filler : fillers) filler = plat_tcp_connect(link.address);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string log = captureStandardError([&] {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const double start = 3.0 * attempt;
            pollEditorLink(&link, start);
            EXPECT_EQ(link.state, kEditorConnecting);
            pollEditorLink(&link, start + kEditorAnswerSeconds - 0.01);
            EXPECT_EQ(link.state, kEditorConnecting);
            pollEditorLink(&link, start + kEditorAnswerSeconds);
            EXPECT_EQ(link.state, kEditorWaiting);
        }
    });
    for (const int filler : fillers) plat_tcp_close(filler);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("no connection in time to 127.0.0.1:"), std::string::npos) << log;
}

TEST_F(EditorLinkTest, NobodyListeningIsSaidOnceAndTriedEverySecond) {
    closeSocket(listener);
    listener = -1;
    const std::string log = captureStandardError([&] {
        for (double now = 0; now < 3.5; now += 0.25) {
            pollUntil([&] { return link.state == kEditorWaiting; }, now);
        }
    });
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("no editor at 127.0.0.1:"), std::string::npos) << log;
    EXPECT_FALSE(editorConnected(&link));
}

// An editor started without the show's document: one line at connection names the tracks
// it holds no keys for; the show keeps playing those keys, a save leaves their texts alone
// and the first key typed there replaces the show's keys with a line.
TEST_F(EditorLinkTest, TracksTheEditorHoldsNoKeysForAreNamedKeptAndNotSaved) {
    const struct {
        std::string answer;  // the editor's keys right after the GET_TRACKs
        const char* line;
    } cases[] = {
        {"", "the editor holds no keys for any track: open the document `--export-editor` wrote"},
        {setKey(0, 0, 2.0f, kKeyStep), "the editor holds no keys for 2 tracks (cam_fov, scene_idx)"},
    };
    double now = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        connectEditor(now);
        const std::string log = captureStandardError([&] {
            editorSends(c.answer);
            pollUntil([&] { return c.answer.empty() || editorHoldsTrack(&link, 0); }, now);
            pollEditorLink(&link, now + kEditorAnswerSeconds - 0.01);
            pollEditorLink(&link, now + kEditorAnswerSeconds);
            pollEditorLink(&link, now + kEditorAnswerSeconds + 1.0);
        });
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(editorHoldsTrack(&link, 0), !c.answer.empty());
        EXPECT_FALSE(editorHoldsTrack(&link, 1));
        updateSyncVariables(0.0);
        EXPECT_EQ(cameraFov, 45.0f);  // the show's keys, not 0

        const std::string typed = captureStandardError([&] {
            editorSends(setKey(1, 16, 30.0f, kKeyStep));  // the first key typed in the empty column
            pollUntil([&] { return editorHoldsTrack(&link, 1); }, now + kEditorAnswerSeconds + 2.0);
        });
        EXPECT_NE(typed.find("cam_fov: the editor held no keys here; its first key replaces the show's 2"),
                  std::string::npos)
            << typed;
        EXPECT_EQ(track(1)->keyCount, 1);
        closeSocket(editor);
        editor = -1;
        captureStandardError([&] { pollUntil([&] { return !editorConnected(&link); }, now); });
        EXPECT_FALSE(editorHoldsTrack(&link, 1));  // nothing is held without a link
        replaceTrackKeys(syncDevice()->tracks[1], std::vector<TrackKey>{{0, 45.0f, 0}, {464, 60.0f, 0}}.data(), 2);
        replaceTrackKeys(syncDevice()->tracks[0], std::vector<TrackKey>{{0, 1.0f, 1}, {64, 3.0f, 0}}.data(), 2);
        now += 10.0;
    }
}

// The Qt editor answers each GET_TRACK with PAUSE 1, SET_ROW and every key of the track, in
// one segment, and reads nothing from the show but SET_ROW. The C editor takes PAUSE as
// its code byte alone, which toggles it, and SET_KEY (the director's camera keys).
TEST_F(EditorLinkTest, EachKindOfEditorIsSentOnlyWhatItReads) {
    const struct {
        EditorKind kind;
        std::string pauseToPlay, playToPause;
    } cases[] = {
        {kEditorKindQt, "", ""},
        {kEditorKindC, "\x04", "\x04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        if (editor >= 0) {
            closeSocket(editor);
            editor = -1;
            captureStandardError([&] { pollUntil([&] { return !editorConnected(&link); }); });
        }
        useKind(c.kind);
        g_requests = {};
        connectEditor(20.0 * int(c.kind));
        std::string answer;
        for (uint32_t t = 0; t < 3; ++t) {
            answer += command(4, '\x01') + command(3, bigEndian(0));
            for (uint32_t row = 0; row < 4; ++row) answer += setKey(t, row * 8, float(row), kKeyLinear);
        }
        editorSends(answer);
        ASSERT_TRUE(pollUntil([&] { return track(2)->keyCount == 4; }));
        EXPECT_EQ(track(0)->keyCount, 4);
        EXPECT_EQ(g_requests.pauses, std::vector<bool>(3, true));

        tellEditorPaused(&link, true);  // the editor said paused: nothing to tell
        tellEditorPaused(&link, false);
        tellEditorPaused(&link, false);  // the second time it knows
        tellEditorPaused(&link, true);
        EXPECT_EQ(editorReads(c.pauseToPlay.size() + c.playToPause.size()), c.pauseToPlay + c.playToPause);
        const bool takesKeys = c.kind == kEditorKindC;
        EXPECT_EQ(tellEditorKey(&link, 1, {16, 2.5f, kKeyStep}), takesKeys);
        EXPECT_FALSE(tellEditorKey(&link, 3, {16, 2.5f, kKeyStep}));  // a track it was never asked for
        const std::string key = takesKeys ? setKey(1, 16, 2.5f, kKeyStep) : "";
        EXPECT_EQ(editorReads(key.size()), key);
        pollEditorLink(&link, 0);
        EXPECT_EQ(editorPending(), "");
    }
}

TEST(EditorTrackNames, ATrackSharingItsPrefixWithAnotherGoesToTheEditorAsGroupAndName) {
    setSyncTestFiles({});
    SyncDevice* device = createSyncDevice("sync", lookUpSyncTestFile);
    const char* const names[][2] = {
        {"cam_fov", "cam:fov"}, {"cam_idx", "cam:idx"}, {"ship_off", "ship:off"}, {"ship_off_y", "ship:off_y"},
        {"bomb_t", "bomb_t"},   {"choco", "choco"},     {"cam_", "cam_"},         {"_x", "_x"},
    };
    for (const auto& name : names) getTrack(device, name[0]);
    for (int32_t i = 0; i < device->trackCount; ++i) {
        char out[kTrackPathCapacity];
        editorTrackName(device, i, out, sizeof out);
        EXPECT_STREQ(out, names[i][1]);
    }
    destroySyncDevice(device);
}
