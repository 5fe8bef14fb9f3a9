// The director's free camera and the camera keys it writes: which table key a view goes
// into, the texts written (comments kept, only the key's line and the new track keys
// changed, read back as the same bits), the refusal when no key is free, the camera
// table's text format, and the flying.
#include "programs/director_camera.h"
#include "sync/track_text.h"
#include "tests/unit/sync_test_files.h"
#include "view/camera_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

// Reads the whole file in binary, so line ends are compared byte for byte; a file that cannot be
// opened reads as an empty string.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes in binary, truncating; the temporary stream is closed at the end of the statement, so the
// file is complete before anything reads it.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The shipped camera text: the table as built, with its comments.
std::string shippedCameraText() { return readText(std::string(SOURCE_DIR) + "/resources/camera/keys.txt"); }

// The track has no name and points into keys without copying them, so keys must outlive every use
// of the track.
SyncTrack trackOf(std::vector<TrackKey>* keys) { return SyncTrack{nullptr, keys->data(), int32_t(keys->size())}; }

// Fractional eye coordinates and field of view, so the bitwise comparisons below catch any value
// that is not carried through exactly.
const FreeView kView{Vec3(1.5f, -2.0f, 300.25f), Vec3(0.6f, 0.0f, 0.8f), Vec3(0, 1, 0), 52.5f};

}  // namespace

// A shot is the stretch that starts at one key of the camera index track; its key number is the
// key's value, truncated.
TEST(DirectorCamera, AViewGoesIntoTheKeyItsShotAloneUsesElseTheLowestFreeOne) {
    const uint8_t none[kCameraKeyCount] = {};
    uint8_t sixteen[kCameraKeyCount] = {};
    sixteen[16] = 1;  // a scene's own view
    uint8_t lastOwn[kCameraKeyCount] = {};
    // In the last case the track uses keys 0 to 31, so marking 32 as a scene's own leaves none of
    // the 33 keys free.
    lastOwn[32] = 1;
    const auto keysSelecting = [](int first, int last) {
        std::vector<TrackKey> keys;
        // One step key per row k selecting key k, so every key from first to last is in use.
        for (int k = first; k <= last; ++k) keys.push_back({k, float(k), kKeyStep});
        return keys;
    };
    // In the truncation case row 0's 0.9 and row 8's 1.0 truncate to keys 0 and 1, so the lowest
    // free key is 2; the row 8 shot started before row 100, so it is not updated.
    const struct {
        const char* what;
        std::vector<TrackKey> cameraIndex;
        int32_t row;
        const uint8_t* own;
        int expected;
    } cases[] = {
        {"a shot that starts on the row and alone uses its key: updated", {{0, 7, kKeyStep}, {100, 9, kKeyStep}}, 100, none, 9},
        {"a shot that started before the row: a free key", {{0, 7, kKeyStep}, {100, 9, kKeyStep}}, 150, none, 0},
        {"a key another shot uses too: a free key", {{0, 7, kKeyStep}, {100, 7, kKeyStep}}, 100, none, 0},
        {"a scene's own key is never written", {{0, 16, kKeyStep}}, 0, sixteen, 0},
        {"the lowest key nothing uses", keysSelecting(0, 15), 100, sixteen, 17},
        {"an index selects its truncation", {{0, 0.9f, kKeyLinear}, {8, 1.0f, kKeyStep}}, 100, none, 2},
        {"no track: the lowest key", {}, 0, sixteen, 0},
        {"every key taken: none", keysSelecting(0, 31), 100, lastOwn, -1},
    };
    // The keys are copied per case because trackOf keeps a pointer into them and the case's vector
    // is const.
    for (const auto& c : cases) {
        std::vector<TrackKey> keys = c.cameraIndex;
        const SyncTrack track = trackOf(&keys);
        EXPECT_EQ(chooseCameraKey(&track, c.row, c.own), c.expected) << c.what;
    }
}

// Each test gets a temporary folder holding the shipped camera text and a text per camera key
// track, plus a device serving the compiled form of the same texts, so texts and device keys start
// equal.
class CameraKeyTexts : public ::testing::Test {
protected:
    std::string dir;
    SyncDevice* device = nullptr;
    CameraKey savedKeys[kCameraKeyCount];

    void SetUp() override {
        // cameraKeys is a shared table that buildCameraKeys and the writes change; it is saved
        // here and restored in TearDown so the tests do not leak into one another.
        std::memcpy(savedKeys, cameraKeys, sizeof savedKeys);
        buildCameraKeys();
        // A random number in the folder name keeps runs that happen at the same time from sharing
        // a folder.
        dir = (std::filesystem::temp_directory_path() / ("vesmarika_camera_" + std::to_string(std::random_device{}()))).string();
        std::filesystem::create_directories(dir + "/tracks");
        std::filesystem::create_directories(dir + "/camera");
        writeText(dir + "/camera/keys.txt", shippedCameraText());
        std::map<std::string, std::string> files;
        for (const char* name : kCameraKeyTracks) {
            // Each text: a header comment, a step key at row 0 selecting 7 with a trailing
            // comment, and a linear key at row 200 selecting 9.
            const std::string text = std::string("# ") + name + ": a header\n0 7 step   # the first shot\n200 9 linear\n";
            writeText(dir + "/tracks/" + name + ".txt", text);
            std::vector<TextTrackKey> keys;
            std::string error;
            parseTrackText(text, name, &keys, &error);
            // The compiled bytes are served under the name sync_<track>.track, the name the device
            // built with the "sync" prefix looks up.
            files[std::string("sync_") + name + ".track"] = encodeTrackFile(keys);
        }
        setSyncTestFiles(files);
        device = createSyncDevice("sync", lookUpSyncTestFile);
        // Getting each track in kCameraKeyTracks order makes device->tracks follow that order, so
        // tracks[0] is the index track counted below.
        for (const char* name : kCameraKeyTracks) getTrack(device, name);
    }
    // The device is destroyed before the folder it was reading from is removed, and the shared key
    // table is restored last.
    void TearDown() override {
        destroySyncDevice(device);
        std::filesystem::remove_all(dir);
        std::memcpy(cameraKeys, savedKeys, sizeof savedKeys);
    }
};

TEST_F(CameraKeyTexts, AWrittenKeyChangesOnlyItsLineAndTheTracksRowAndReadsBackAsTheView) {
    const uint8_t own[kCameraKeyCount] = {};
    OwnTexts written;
    const CameraKeyWrite write = writeCameraKey(device, dir, 100, kView, own, &written);
    ASSERT_EQ(write.key, 0) << write.why;  // the shot started at row 0: the lowest free key
    // A written key touches five tracks, and each of the five texts is reported as written.
    EXPECT_EQ(write.tracks.size(), 5u);
    EXPECT_EQ(write.report.written, 5);

    // The camera text: every line as it was but key 0's; the keys are the view's bits.
    const std::string shipped = shippedCameraText(), text = readText(dir + "/camera/keys.txt");
    const CameraKey expected = freeViewKey(kView);
    // Finds the shipped line that starts with "0 ", key 0's line, and builds the expected file by
    // replacing just that line with the formatted key; every other byte, comments included, must
    // be unchanged.
    std::string line0;
    for (std::istringstream lines(shipped); std::getline(lines, line0);)
        if (line0.rfind("0 ", 0) == 0) break;
    std::string rewritten = shipped;
    rewritten.replace(rewritten.find(line0), line0.size(), formatCameraKey(0, expected));
    EXPECT_EQ(text, rewritten);
    CameraKey parsed[kCameraKeyCount];
    std::string error;
    ASSERT_TRUE(parseCameraText(text, "keys.txt", parsed, &error)) << error;
    // The text reads back the exact bits of freeViewKey(kView), and the shared cameraKeys table
    // now equals the whole parsed table.
    EXPECT_EQ(std::memcmp(&parsed[0], &expected, sizeof expected), 0);
    EXPECT_EQ(std::memcmp(parsed, cameraKeys, sizeof parsed), 0);
    // The director's own write is no news to its folder watch; another one is.
    const std::string path = cameraTextPath(dir);
    EXPECT_FALSE(changedCameraText(path, written, parsed));
    writeText(path, shipped);
    EXPECT_TRUE(changedCameraText(path, written, parsed));
    EXPECT_EQ(std::memcmp(parsed, shippedCameraKeys, sizeof parsed), 0);
    writeText(path, text);

    // The tracks: a step key on the row, between the text's own lines and comments.
    const float values[] = {0.0f, 0.0f, 0.0f, 0.0f, kView.fov};
    for (size_t i = 0; i < 5; ++i) {
        const char* name = kCameraKeyTracks[i];
        // The new key goes in as its own "100 <value> step" line between row 0 and row 200, with
        // the header and the trailing comment kept.
        EXPECT_EQ(readText(dir + "/tracks/" + name + ".txt"), std::string("# ") + name + ": a header\n0 7 step   # the first shot\n" +
                                                                    "100 " + formatTrackValue(values[i]) + " step\n200 9 linear\n")
            << name;
        const SyncTrack* track = device->tracks[write.tracks[i]];
        // Equal exactly, not near, because a step key holds its value unchanged.
        EXPECT_EQ(getTrackValue(track, 100.0), values[i]) << name;
        EXPECT_EQ(getTrackValue(track, 199.9), values[i]) << name;  // a step key holds to the next
    }

    // Written again on the same row: its shot alone uses key 0, which is updated.
    const FreeView moved{kView.eye + Vec3(1, 0, 0), kView.forward, kView.up, 40.0f};
    EXPECT_EQ(writeCameraKey(device, dir, 100, moved, own, &written).key, 0);
}

// Either refusal must leave everything as it was: no own texts recorded, the camera file as
// written, the shared keys equal to the shipped ones, and the index track with its two keys.
TEST_F(CameraKeyTexts, NothingIsWrittenWhenNoKeyIsFreeOrTheCameraTextDoesNotParse) {
    uint8_t allOwn[kCameraKeyCount];
    std::memset(allOwn, 1, sizeof allOwn);
    const uint8_t none[kCameraKeyCount] = {};
    const struct {
        const char* what;
        const uint8_t* own;
        std::string cameraText;
        const char* why;
    } cases[] = {
        {"every key taken", allOwn, shippedCameraText(), "all 33 keys are taken"},
        {"a camera text that does not parse", none, "0 1 2 3\n", "keys.txt:1: expected"},
    };
    for (const auto& c : cases) {
        // Writing each case's text replaces the fixture's copy, so the every-key case starts from
        // the shipped text and the other from a four-field line.
        writeText(dir + "/camera/keys.txt", c.cameraText);
        OwnTexts written;
        const CameraKeyWrite write = writeCameraKey(device, dir, 100, kView, c.own, &written);
        EXPECT_EQ(write.key, -1) << c.what;
        EXPECT_NE(write.why.find(c.why), std::string::npos) << c.what << ": " << write.why;
        EXPECT_TRUE(written.empty()) << c.what;
        EXPECT_EQ(readText(dir + "/camera/keys.txt"), c.cameraText) << c.what;
        EXPECT_EQ(std::memcmp(cameraKeys, shippedCameraKeys, sizeof cameraKeys), 0) << c.what;
        EXPECT_EQ(device->tracks[0]->keyCount, 2) << c.what;  // cam_idx as it was
    }
}

TEST(CameraText, ABadTextIsRefusedWithItsLine) {
    const std::string shipped = shippedCameraText();
    std::string twoKeysSwapped = shipped;
    // Relabels the line that starts with "1" and two spaces as key 2, so the parse finds 2 where
    // it expects 1.
    twoKeysSwapped.replace(twoKeysSwapped.find("\n1  "), 4, "\n2  ");
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"# only a comment\n", "t.txt:2: 0 keys, expected 33"},
        {"0  1 2 3  0 1 0  1 2 4e\n", "t.txt:1: bad value 4e"},
        {"0  1 2 3  0 1 0  1 2\n", "t.txt:1: expected \"K px py pz ux uy uz tx ty tz\", found 9 fields"},
        {twoKeysSwapped, ": expected key 1, found 2"},
        {shipped + "33  0 0 0  0 1 0  0 0 1\n", ": more than 33 keys"},
    };
    for (const auto& c : cases) {
        CameraKey keys[kCameraKeyCount];
        std::string error;
        EXPECT_FALSE(parseCameraText(c.text, "t.txt", keys, &error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// From a view at the origin looking along +z with +y up: a quarter turn right faces -x; looking up
// 0.5 tilts forward to (0, sin 0.5, cos 0.5); a half turn up is held 0.02 short of straight up; a
// quarter roll moves up to -x; a move of (1, 2, 3) along right, up and forward ends at (-1, 2, 3).
TEST(FreeCamera, TurnsRollsAndMovesAlongItsOwnAxesAndStopsShortOfThePoles) {
    const float quarter = float(M_PI / 2);
    const struct {
        const char* what;
        FreeMotion motion;
        Vec3 eye, forward, up;
    } cases[] = {
        {"a turn right", {Vec3(0.0f), quarter, 0, 0}, Vec3(0, 0, 0), Vec3(-1, 0, 0), Vec3(0, 1, 0)},
        {"a look up", {Vec3(0.0f), 0, 0.5f, 0}, Vec3(0, 0, 0), Vec3(0, std::sin(0.5f), std::cos(0.5f)), Vec3(0, 1, 0)},
        {"past straight up: held short of it", {Vec3(0.0f), 0, 2 * quarter, 0}, Vec3(0, 0, 0), Vec3(0, std::cos(0.02f), std::sin(0.02f)), Vec3(0, 1, 0)},
        {"a roll clockwise", {Vec3(0.0f), 0, 0, quarter}, Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0)},
        {"right, up and forward", {Vec3(1, 2, 3), 0, 0, 0}, Vec3(-1, 2, 3), Vec3(0, 0, 1), Vec3(0, 1, 0)},
    };
    for (const auto& c : cases) {
        // A fresh view for each case, so the motions do not add up across cases.
        FreeView view{Vec3(0.0f), Vec3(0, 0, 1), Vec3(0, 1, 0), 60};
        moveFreeView(&view, c.motion);
        const Vec3 got[] = {view.eye, view.forward, view.up}, want[] = {c.eye, c.forward, c.up};
        for (int v = 0; v < 3; ++v) {
            EXPECT_NEAR(got[v].x, want[v].x, 1e-5f) << c.what << " vector " << v;
            EXPECT_NEAR(got[v].y, want[v].y, 1e-5f) << c.what << " vector " << v;
            EXPECT_NEAR(got[v].z, want[v].z, 1e-5f) << c.what << " vector " << v;
        }
    }
}

// The free view starts at the eye the rig places with the offsets, bit for bit; the key written
// from that view must give nearly the rig's matrix, within 2e-3 times one plus the entry's size,
// so an entry of 500 may differ by about 1.
TEST(FreeCamera, StartsFromTheViewTheRigGivesAKeyAndItsOffsets) {
    const CameraKey& key = shippedCameraKeys[12];
    const Vec3 offset(30, -4, 500);
    const FreeView view = freeViewOf(key, offset, 45);
    const CameraBasis basis = cameraBasis(key.position, key.target, key.up);
    const Mat4 rig = lookAt(key.position, key.target, key.up, offset);
    const CameraKey free = freeViewKey(view);
    const Mat4 shown = viewMatrix(cameraBasis(free.position, free.target, free.up), free.position);
    const Vec3 eye = moveAlong(basis, key.position, offset);
    EXPECT_EQ(std::memcmp(&view.eye, &eye, sizeof eye), 0);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(shown[i], rig[i], 2e-3f * (1.0f + std::fabs(rig[i]))) << i;
}
