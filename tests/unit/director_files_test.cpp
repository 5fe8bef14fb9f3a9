// The director's files: track texts written back over their own lines so that the track
// compiler turns them into the director's keys, texts reloaded when they change (and
// refused with file and line when they cannot be parsed), the editor document, and the
// folder watch that notices a save.
#include "tests/capture_stderr.h"
#include "tests/unit/sync_test_files.h"
#include "sync/track_text.h"
#include "programs/director_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

const std::string kBrightText =
    "# bright: the glow.\n"
    "# a second header line\n"
    "\n"
    "0    1 linear   # dawn\n"
    "64   3 step     # noon\n"
    "                # (continued)\n"
    "128  2 step     # dusk\n";

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<TextTrackKey> compile(const std::string& text) {
    std::vector<TextTrackKey> keys;
    std::string error;
    EXPECT_TRUE(parseTrackText(text, "t.txt", &keys, &error)) << error;
    return keys;
}

std::string deviceTrackBytes(const SyncTrack* track) {
    std::vector<TextTrackKey> keys;
    for (int32_t k = 0; k < track->keyCount; ++k)
        keys.push_back({track->keys[k].row, track->keys[k].value, int8_t(track->keys[k].type)});
    return encodeTrackFile(keys);
}

class DirectorFiles : public ::testing::Test {
protected:
    std::string dir;
    SyncDevice* device = nullptr;

    void SetUp() override {
        char pattern[] = "/tmp/vesmarika_director_XXXXXX";
        dir = mkdtemp(pattern);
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

TEST_F(DirectorFiles, SavedTextsKeepTheirLinesAndCompileToTheDirectorsKeys) {
    ASSERT_TRUE(setTrackKey(bright(), {64, 3.25f, kKeySmooth}));  // changed on its row
    ASSERT_TRUE(deleteTrackKey(bright(), 128));
    ASSERT_TRUE(setTrackKey(bright(), {200, std::nextafter(0.1f, 1.0f), kKeyLinear}));  // new
    getTrack(device, "cam_fov");  // a track with no text yet
    ASSERT_TRUE(setTrackKey(device->tracks[1], {8, -45.0f, kKeyRamp}));

    EXPECT_EQ(saveTrackTexts(device, dir), 2);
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

    EXPECT_EQ(saveTrackTexts(device, dir), 0);  // nothing changed: nothing written
}

TEST_F(DirectorFiles, OnlyPlainTrackNamesBecomeFiles) {
    for (const char* name : {"../escape", "a/b", ".hidden", ""}) {
        EXPECT_FALSE(isPlainTrackName(name)) << name;
        setTrackKey(getTrack(device, name), {0, 1.0f, kKeyStep});
    }
    EXPECT_TRUE(isPlainTrackName("lens_hlYOff"));
    EXPECT_EQ(saveTrackTexts(device, dir + "/missing"), -1);  // bright cannot be written into a missing folder
    EXPECT_FALSE(std::filesystem::exists(dir + "/../escape.txt"));
    EXPECT_EQ(saveTrackTexts(device, dir), 0);  // bright as it was; the others are never written
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(DirectorFiles, ValuesAreWrittenShortAndReadBackAsTheSameBits) {
    EXPECT_EQ(formatTrackValue(45.0f), "45");
    EXPECT_EQ(formatTrackValue(0.1f), "0.1");
    EXPECT_EQ(formatTrackValue(-0.0f), "-0");
    for (float value : {0.1f, std::nextafter(1.0f, 2.0f), 1e-7f, 3.4e38f, -0.0f, 123456.789f, 1.17549435e-38f}) {
        const std::string text = "0 " + formatTrackValue(value) + " step\n";
        EXPECT_EQ(encodeTrackFile(compile(text)), encodeTrackFile({{0, value, 0}})) << text;
    }
}

TEST_F(DirectorFiles, AChangedTextIsSeenAtTheNextLookAndABadOneChangesNothing) {
    FileWatch watch;
    watchFolder(&watch, dir, ".txt");
    EXPECT_TRUE(changedFiles(&watch, 0.0).empty());
    writeText(dir + "/bright.txt", "0 7 step\n");
    EXPECT_TRUE(changedFiles(&watch, 0.1).empty());  // not before the next look
    const std::vector<std::string> changed = changedFiles(&watch, kWatchSeconds);
    ASSERT_EQ(changed, std::vector<std::string>{dir + "/bright.txt"});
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

TEST_F(DirectorFiles, TheEditorDocumentListsEveryKey) {
    getTrack(device, "a&\"b");
    EXPECT_EQ(editorDocument(device, 2688),
              "<sync rows=\"2688\">\n<tracks>\n"
              "<track name=\"bright\">\n"
              "<key row=\"0\" value=\"1\" interpolation=\"1\"/>\n"
              "<key row=\"64\" value=\"3\" interpolation=\"0\"/>\n"
              "<key row=\"128\" value=\"2\" interpolation=\"0\"/>\n"
              "</track>\n"
              "<track name=\"a&amp;&quot;b\">\n</track>\n"
              "</tracks>\n</sync>\n");
}
