// The director's files: track texts written back over their own lines so that the track
// compiler turns them into the director's keys, what a save reports and leaves behind,
// texts reloaded when they change (not the director's own writes; refused with file and
// line when they cannot be parsed), the editor document with its groups and bookmarks,
// and the folder watch that notices a save once the file holds still.
#include "programs/director_files.h"
#include "sync/track_text.h"
#include "tests/capture_stderr.h"
#include "tests/unit/sync_test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace {

// Three keys around a header, a blank line, trailing comments and a comment-only continuation
// line, so a save can show which lines it keeps and which go with their key.
const std::string kBrightText =
    "# bright: the glow.\n"
    "# a second header line\n"
    "\n"
    "0    1 linear   # dawn\n"
    "64   3 step     # noon\n"
    "                # (continued)\n"
    "128  2 step     # dusk\n";

// Reads in binary so line ends are compared exactly; a missing file reads as empty.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes in binary, truncating; the stream is closed at the end of the statement.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A parse error fails the calling test and prints its message; the keys are returned either way.
std::vector<TextTrackKey> compile(const std::string& text) {
    std::vector<TextTrackKey> keys;
    std::string error;
    EXPECT_TRUE(parseTrackText(text, "t.txt", &keys, &error)) << error;
    return keys;
}

// Re-encodes the device's current keys in the track file format, so they compare byte for byte
// with a compiled text; each key's type is narrowed to int8_t, as TextTrackKey holds it.
std::string deviceTrackBytes(const SyncTrack* track) {
    std::vector<TextTrackKey> keys;
    for (int32_t k = 0; k < track->keyCount; ++k)
        keys.push_back({track->keys[k].row, track->keys[k].value, int8_t(track->keys[k].type)});
    return encodeTrackFile(keys);
}

// Each test gets a temporary folder holding bright.txt and a device serving the same text compiled
// as sync_bright.track; bright is got first, so it is tracks[0].
class DirectorFiles : public ::testing::Test {
protected:
    std::string dir;
    SyncDevice* device = nullptr;

    // The random number in the folder name keeps runs that happen at the same time apart.
    void SetUp() override {
        const std::string name = "vesmarika_director_" + std::to_string(std::random_device{}());
        dir = (std::filesystem::temp_directory_path() / name).string();
        std::filesystem::create_directories(dir);
        writeText(dir + "/bright.txt", kBrightText);
        setSyncTestFiles({{"sync_bright.track", encodeTrackFile(compile(kBrightText))}});
        device = createSyncDevice("sync", lookUpSyncTestFile);
        getTrack(device, "bright");
    }
    void TearDown() override {
        destroySyncDevice(device);
        std::filesystem::remove_all(dir);
    }
    SyncTrack* bright() { return device->tracks[0]; }
};

}  // namespace

// Row 64 is rewritten in place and keeps its "# noon"; deleting row 128 drops its line with "#
// dusk", while the comment-only line stays; row 200 is added at the end. One step above 0.1f is
// written as 0.10000001 so that it reads back as the same float.
TEST_F(DirectorFiles, SavedTextsKeepTheirLinesAndCompileToTheDirectorsKeys) {
    ASSERT_TRUE(setTrackKey(bright(), {64, 3.25f, kKeySmooth}));  // changed on its row
    ASSERT_TRUE(deleteTrackKey(bright(), 128));
    ASSERT_TRUE(setTrackKey(bright(), {200, std::nextafter(0.1f, 1.0f), kKeyLinear}));  // new
    // cam_fov has no text, so the save creates cam_fov.txt and counts it as the second text
    // written.
    getTrack(device, "cam_fov");  // a track with no text yet
    ASSERT_TRUE(setTrackKey(device->tracks[1], {8, -45.0f, kKeyRamp}));

    OwnTexts own;
    EXPECT_EQ(saveTrackTexts(device, dir, nullptr, &own).written, 2);
    const std::string saved = readText(dir + "/bright.txt");
    EXPECT_EQ(saved,
              "# bright: the glow.\n"
              "# a second header line\n"
              "\n"
              "0    1 linear   # dawn\n"
              "64 3.25 smooth   # noon\n"
              "                # (continued)\n"
              "200 0.10000001 linear\n");
    EXPECT_EQ(encodeTrackFile(compile(saved)), deviceTrackBytes(bright()));
    EXPECT_EQ(encodeTrackFile(compile(readText(dir + "/cam_fov.txt"))), deviceTrackBytes(device->tracks[1]));

    // Both texts are recorded in own after the first save, and the second save finds nothing to
    // write.
    EXPECT_EQ(saveTrackTexts(device, dir, nullptr, &own).written, 0);  // nothing changed: nothing written
    EXPECT_EQ(own.size(), 2u);
}

// which holds one entry per device track, in device order: bright's 0 leaves its text untouched,
// cam_fov's 1 has it written.
TEST_F(DirectorFiles, ASaveWritesOnlyTheTracksItIsGiven) {
    getTrack(device, "cam_fov");
    ASSERT_TRUE(setTrackKey(bright(), {64, 9.0f, kKeyStep}));
    ASSERT_TRUE(setTrackKey(device->tracks[1], {8, 1.0f, kKeyStep}));
    const uint8_t which[] = {0, 1};  // the editor never held bright's keys
    OwnTexts own;
    EXPECT_EQ(saveTrackTexts(device, dir, which, &own).written, 1);
    EXPECT_EQ(readText(dir + "/bright.txt"), kBrightText);
    EXPECT_TRUE(std::filesystem::exists(dir + "/cam_fov.txt"));
}

// Each way a text can fail to be saved: named in the report with the reason, the others
// still written, nothing left beside.
TEST_F(DirectorFiles, ASaveReportsEachTextSkippedAndWhyAndLeavesNothingBeside) {
    // Each case spoils bright.txt before the save; skipped is compared as a prefix, so the folder
    // case only needs the file name because the rest of its reason comes from the system.
    const struct {
        const char* name;
        std::function<void(const std::string&)> spoil;
        std::string skipped;  // the report's entry; its start where the reason is the system's
    } cases[] = {
        {"a text that does not parse", [](const std::string& d) { writeText(d + "/bright.txt", "0 1 step\n0 2 step\n"); },
         "bright.txt: it does not parse"},
        {"a folder in the text's place", [](const std::string& d) {
             // A folder where the text should be makes the write fail.
             std::filesystem::remove(d + "/bright.txt");
             std::filesystem::create_directory(d + "/bright.txt");
         },
         "bright.txt: "},
    };
    getTrack(device, "cam_fov");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(dir);
        ASSERT_TRUE(setTrackKey(bright(), {64, 9.0f, kKeyStep}));
        // Each case gives cam_fov a different value, 29 then 12 (the lengths of the two prefixes),
        // so it changes every time and is written again, keeping written at 1.
        ASSERT_TRUE(setTrackKey(device->tracks[1], {8, float(c.skipped.size()), kKeyStep}));
        OwnTexts own;
        SaveReport report;
        // Standard error is captured so the skipped text can be checked to log exactly one line.
        const std::string log = captureStandardError([&] { report = saveTrackTexts(device, dir, nullptr, &own); });
        EXPECT_EQ(report.written, 1);  // cam_fov
        ASSERT_EQ(report.skipped.size(), 1u);
        EXPECT_EQ(report.skipped[0].rfind(c.skipped, 0), 0u) << report.skipped[0];
        EXPECT_GT(report.skipped[0].size(), std::string("bright.txt: ").size());
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        // A failed save must leave no .partial file anywhere in the folder.
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
        // remove_all also takes away the folder of the second case before the text is restored for
        // the next one.
        std::filesystem::remove_all(dir + "/bright.txt");
        writeText(dir + "/bright.txt", kBrightText);
    }
}

// A text the director wrote, recorded in own, is no change even after the device gained a key at
// row 72 that the text lacks; another program's text is read, with its one key put in keys.
// trackOfText gives the track a path is bound to, or -1.
TEST_F(DirectorFiles, TheDirectorsOwnWriteIsNoNewsAndAnotherOneIs) {
    ASSERT_TRUE(setTrackKey(bright(), {64, 9.0f, kKeyStep}));
    OwnTexts own;
    ASSERT_EQ(saveTrackTexts(device, dir, nullptr, &own).written, 1);
    ASSERT_TRUE(setTrackKey(bright(), {72, 4.0f, kKeyStep}));  // the editor set a key meanwhile
    std::vector<TrackKey> keys;
    EXPECT_FALSE(changedTrackText(device, dir + "/bright.txt", own, &keys));  // which the saved text lacks
    writeText(dir + "/bright.txt", "0 5 step\n");  // another program's write
    ASSERT_TRUE(changedTrackText(device, dir + "/bright.txt", own, &keys));
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(trackOfText(device, dir + "/bright.txt"), 0);
    EXPECT_EQ(trackOfText(device, dir + "/unbound.txt"), -1);
}

// Names with a path separator, a leading dot or no letters at all are refused; the device still
// takes them as tracks with keys, but no file is written, so the folder holds only bright.txt.
// Mixed case and underscores are allowed.
TEST_F(DirectorFiles, OnlyPlainTrackNamesBecomeFiles) {
    for (const char* name : {"../escape", "a/b", ".hidden", ""}) {
        EXPECT_FALSE(isPlainTrackName(name)) << name;
        setTrackKey(getTrack(device, name), {0, 1.0f, kKeyStep});
    }
    EXPECT_TRUE(isPlainTrackName("lens_hlYOff"));
    OwnTexts own;
    EXPECT_EQ(saveTrackTexts(device, dir, nullptr, &own).written, 0);  // bright as it was; the others are never written
    EXPECT_FALSE(std::filesystem::exists(dir + "/../escape.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// The first look only records the folder. A look happens once kWatchSeconds have passed since the
// last one, and a file is reported only when it has not changed since the previous look: the
// half-written text changes at kWatchSeconds and again at 2 kWatchSeconds, holds still until 3
// kWatchSeconds and is reported there, once.
TEST_F(DirectorFiles, AChangedTextIsSeenOnceItHeldStillForTwoLooksAndABadOneChangesNothing) {
    FileWatch watch;
    watchFolder(&watch, dir, ".txt");
    EXPECT_TRUE(changedFiles(&watch, 0.0).empty());
    writeText(dir + "/bright.txt", "0 7");  // half written
    EXPECT_TRUE(changedFiles(&watch, 0.1).empty());  // not before the next look
    EXPECT_TRUE(changedFiles(&watch, kWatchSeconds).empty());  // it changed since the last look
    writeText(dir + "/bright.txt", "0 7 step\n");
    EXPECT_TRUE(changedFiles(&watch, 2 * kWatchSeconds).empty());
    const std::vector<std::string> changed = changedFiles(&watch, 3 * kWatchSeconds);
    ASSERT_EQ(changed, std::vector<std::string>{dir + "/bright.txt"});
    EXPECT_TRUE(changedFiles(&watch, 4 * kWatchSeconds).empty());
    // The reloaded text has one step key of 7 at row 0, so row 100 reads 7.
    EXPECT_TRUE(reloadTrackText(device, changed[0]));
    EXPECT_EQ(getTrackValue(bright(), 100.0), 7.0);

    writeText(dir + "/bright.txt", "0 8 step\n4 9 step\n2 1 step\n");
    const std::string log = captureStandardError([&] { EXPECT_FALSE(reloadTrackText(device, dir + "/bright.txt")); });
    EXPECT_EQ(log, dir + "/bright.txt:3: row 2 is out of order after row 4\r\n");
    EXPECT_EQ(getTrackValue(bright(), 100.0), 7.0);
    writeText(dir + "/unbound.txt", "0 1 step\n");
    EXPECT_FALSE(reloadTrackText(device, dir + "/unbound.txt"));
    EXPECT_EQ(device->trackCount, 1);
}

// Tracks come in device order with names escaped, and cam_ written as cam:, while scene_idx keeps
// its name; keys are listed by row even when set out of order; linear is interpolation 1 and step
// is 0; the bookmarks hold row 0 and the given 100 and 464, each once and in order.
TEST_F(DirectorFiles, TheEditorDocumentListsEveryKeyInGroupsWithTheCutsAsBookmarks) {
    getTrack(device, "a&\"b");
    setTrackKey(getTrack(device, "scene_idx"), {464, 0.0f, kKeyStep});
    setTrackKey(getTrack(device, "scene_idx"), {0, 6.0f, kKeyStep});
    setTrackKey(getTrack(device, "cam_fov"), {0, 20.0f, kKeyLinear});
    getTrack(device, "cam_idx");
    const std::string document = editorDocument(device, 2688, {100, 464});
    EXPECT_EQ(document,
              "<sync rows=\"2688\">\n<tracks>\n"
              "<track name=\"bright\">\n"
              "<key row=\"0\" value=\"1\" interpolation=\"1\"/>\n"
              "<key row=\"64\" value=\"3\" interpolation=\"0\"/>\n"
              "<key row=\"128\" value=\"2\" interpolation=\"0\"/>\n"
              "</track>\n"
              "<track name=\"a&amp;&quot;b\">\n</track>\n"
              "<track name=\"scene_idx\">\n"
              "<key row=\"0\" value=\"6\" interpolation=\"0\"/>\n"
              "<key row=\"464\" value=\"0\" interpolation=\"0\"/>\n"
              "</track>\n"
              "<track name=\"cam:fov\">\n"
              "<key row=\"0\" value=\"20\" interpolation=\"1\"/>\n"
              "</track>\n"
              "<track name=\"cam:idx\">\n</track>\n"
              "</tracks>\n<bookmarks>\n"
              "<bookmark row=\"0\"/>\n<bookmark row=\"100\"/>\n<bookmark row=\"464\"/>\n"
              "</bookmarks>\n</sync>\n");
    // Reading bookmarks back takes each row in order; a space before "/>" is accepted, and a
    // bookmark with no row is left out.
    EXPECT_EQ(documentBookmarks(document), (std::vector<int32_t>{0, 100, 464}));
    EXPECT_EQ(documentBookmarks("<bookmarks><bookmark row=\"7\" /><bookmark name=\"x\"/></bookmarks>"),
              std::vector<int32_t>{7});
}
