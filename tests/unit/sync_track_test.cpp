// The track store: name encoding, file names, loading of complete, short and hostile
// files, and evaluation with the four interpolation types.
#include "sync/track.h"
#include "tests/unit/sync_test_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives the four native-order bytes of value, for writing key counts by hand, including ones no
// valid file would have.
std::string int32Bytes(int32_t value) {
    std::string bytes(4, '\0');
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// Each load replaces the file table with a single sync_t.track and creates a new device with base
// name "sync". Tests that load more than once must destroy the device and null the pointer
// themselves before TearDown runs.
class TrackStore : public ::testing::Test {
protected:
    void TearDown() override { destroySyncDevice(device); }
    SyncTrack* load(const std::string& bytes) {
        setSyncTestFiles({{"sync_t.track", bytes}});
        device = createSyncDevice("sync", lookUpSyncTestFile);
        return getTrack(device, "t");
    }
    SyncDevice* device = nullptr;
};

}  // namespace

TEST(TrackNames, EncodingKeepsNameCharactersAndEscapesTheRest) {
    const std::string letters300(300, 'a');
    const struct {
        std::string in, out;
    } cases[] = {
        {"cam_fov", "cam_fov"},
        {"x.y_Z9", "x.y_Z9"},
        {"a b", "a-20b"},
        {"a/b", "a-2Fb"},
        {"\xff-", "-FF-2D"},
        {letters300, letters300.substr(0, 259)},
        {std::string(258, 'a') + " b", std::string(258, 'a')},     // "-20" no longer fits
        {std::string(256, 'a') + "/b", std::string(256, 'a') + "-2F"},  // fits exactly, then full
        {"", ""},
    };
    // Letters, digits, '.' and '_' are kept. Every other byte, '-' included, becomes '-' plus two
    // uppercase hex digits, read as unsigned. Output stops at 259 characters, and an escape that
    // does not fit whole ends the name. So 258 'a's cannot take "-20", while 256 'a's take "-2F"
    // exactly, leaving no room for 'b'.
    for (const auto& c : cases) EXPECT_EQ(encodeTrackName(c.in.c_str()), c.out) << c.in;
}

TEST(TrackNames, FileNameIsBaseUnderscoreEncodedNameDotTrackCutTo259) {
    SyncDevice* device = createSyncDevice("sync", lookUpSyncTestFile);
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(trackFileName(device, "cam_fov"), "sync_cam_fov.track");
    EXPECT_STREQ(trackFileName(device, "lens_ghN"), "sync_lens_ghN.track");
    EXPECT_STREQ(trackFileName(device, "a b"), "sync_a-20b.track");
    const std::string longName(300, 'q');
    // "sync_" uses 5 of the 259 characters, so 254 of the name remain and ".track" is cut off
    // entirely.
    EXPECT_EQ(trackFileName(device, longName.c_str()), "sync_" + longName.substr(0, 254));
    destroySyncDevice(device);

    device = createSyncDevice("my sync", lookUpSyncTestFile);
    // The base name is encoded the same way as a track name.
    EXPECT_STREQ(device->baseName, "my-20sync");
    EXPECT_STREQ(trackFileName(device, "x"), "my-20sync_x.track");
    destroySyncDevice(device);
    // Destroying a null device is accepted.
    destroySyncDevice(nullptr);
}

TEST_F(TrackStore, LoadsEveryKeyOfACompleteFile) {
    // The type bytes 0, 1 and 3 load as step, linear and ramp.
    const SyncTrack* track = load(trackBytes({{0, 1.5f, 0}, {276, -2.0f, 1}, {464, 1e6f, 3}}));
    ASSERT_NE(track, nullptr);
    EXPECT_STREQ(track->name, "t");
    ASSERT_EQ(track->keyCount, 3);
    EXPECT_EQ(track->keys[1].row, 276);
    EXPECT_EQ(track->keys[1].value, -2.0f);
    EXPECT_EQ(track->keys[1].type, kKeyLinear);
    EXPECT_EQ(track->keys[2].value, 1e6f);
    EXPECT_EQ(track->keys[2].type, kKeyRamp);
}

TEST_F(TrackStore, TypeByteIsSignExtendedAndUnknownTypesEvaluateToZero) {
    std::string bytes = trackBytes({{0, 4.0f, 0}, {10, 8.0f, 0}});
    // Byte 12 is the first key's type: after the 4-byte count and that key's 4-byte row and 4-byte
    // value.
    bytes[12] = char(0xFF);
    const SyncTrack* track = load(bytes);
    ASSERT_EQ(track->keyCount, 2);
    EXPECT_EQ(track->keys[0].type, -1);
    // Row 5 lies inside the segment of the key with unknown type -1, so it evaluates to 0. The
    // rows outside that segment are unaffected.
    EXPECT_EQ(getTrackValue(track, 5.0), 0.0);
    EXPECT_EQ(getTrackValue(track, -3.0), 4.0);  // outside the segments the type plays no part
    EXPECT_EQ(getTrackValue(track, 10.0), 8.0);
}

TEST_F(TrackStore, ShortAndHostileFilesKeepTheCompleteKeysAndStayInsideTheEntry) {
    // The body of two records with the count removed: linear from 1 at row 0 to 2 at row 8. At row
    // 4 this gives 1.5 with both keys, 1.0 with only the first key, and 0 with none.
    const std::string twoKeys = trackBytes({{0, 1.0f, 1}, {8, 2.0f, 0}}).substr(4);
    const struct {
        const char* what;
        std::string bytes;
        int keys;
    } cases[] = {
        {"empty entry", "", 0},
        {"half a count", std::string(2, '\0'), 0},
        {"no keys", int32Bytes(0), 0},
        {"negative count", int32Bytes(-5) + twoKeys, 0},
        {"most negative count", int32Bytes(INT_MIN) + twoKeys, 0},
        {"count larger than the bytes", int32Bytes(1000) + twoKeys, 2},
        {"huge count", int32Bytes(INT_MAX) + twoKeys, 2},
        {"last record cut short", int32Bytes(3) + twoKeys + std::string(5, '\x01'), 2},
        {"more bytes than the count", int32Bytes(1) + twoKeys, 1},
    };
    // The loaded key count is the smaller of the claimed count and the number of whole 9-byte
    // records present. Any count of zero or less gives no keys, and a trailing partial record is
    // dropped.
    for (const auto& c : cases) {
        const SyncTrack* track = load(c.bytes);
        ASSERT_NE(track, nullptr) << c.what;
        EXPECT_EQ(track->keyCount, c.keys) << c.what;
        EXPECT_EQ(getTrackValue(track, 4.0), c.keys == 0 ? 0.0 : c.keys == 1 ? 1.0 : 1.5) << c.what;
        // Each load creates a new device, so the old one is destroyed here. The pointer is nulled
        // so TearDown does not destroy it again.
        destroySyncDevice(device);
        device = nullptr;
    }
}

TEST_F(TrackStore, ManyKeysGrowTheKeyArray) {
    std::vector<TextTrackKey> keys;
    // 1000 keys at even rows with value i. Row 1001 lies halfway between key 500 (row 1000) and
    // key 501, giving 500.5.
    for (int i = 0; i < 1000; ++i) keys.push_back({i * 2, float(i), int8_t(kKeyLinear)});
    const SyncTrack* track = load(trackBytes(keys));
    ASSERT_EQ(track->keyCount, 1000);
    EXPECT_EQ(track->keys[999].row, 1998);
    EXPECT_DOUBLE_EQ(getTrackValue(track, 1001.0), 500.5);
}

TEST_F(TrackStore, MissingFileGivesATrackWithoutKeys) {
    setSyncTestFiles({});
    device = createSyncDevice("sync", lookUpSyncTestFile);
    const SyncTrack* track = getTrack(device, "fog_exp");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->keyCount, 0);
    // A track with no keys evaluates to 0 at every row.
    for (double row : {-8.0, 0.0, 464.0, 1e9}) EXPECT_EQ(getTrackValue(track, row), 0.0);
    // The missing file is looked up only once, even though the track was then evaluated at four
    // rows.
    EXPECT_EQ(syncTestFiles().lookups["sync_fog_exp.track"], 1);
}

TEST_F(TrackStore, SameNameGivesSameTrackAndReadsTheFileOnce) {
    SyncTrack* first = load(trackBytes({{0, 1.0f, 0}}));
    SyncTrack* other = getTrack(device, "u");
    EXPECT_EQ(getTrack(device, "t"), first);
    EXPECT_NE(other, first);
    EXPECT_EQ(getTrack(device, "u"), other);
    EXPECT_EQ(device->trackCount, 2);
    // Repeated getTrack calls return the stored track without reading the file again. "u" has no
    // file but still counts as a track.
    EXPECT_EQ(syncTestFiles().lookups["sync_t.track"], 1);
    EXPECT_EQ(syncTestFiles().lookups["sync_u.track"], 1);
}

TEST_F(TrackStore, EvaluatesBeforeOnBetweenAndAfterKeysWithEachType) {
    const SyncTrack* track = load(trackBytes(
        {{0, 1.0f, kKeyStep}, {10, 3.0f, kKeyLinear}, {20, 5.0f, kKeySmooth}, {30, 1.0f, kKeyRamp}, {40, 9.0f, kKeyStep}}));
    const struct {
        double row, value;
    } cases[] = {
        {-100.0, 1.0}, {-1.0, 1.0}, {0.0, 1.0}, {5.5, 1.0}, {9.999, 1.0},  // before the first key, and step
        {10.0, 3.0},   {12.5, 3.5}, {15.0, 4.0},                             // linear
        {20.0, 5.0},   {22.0, 5.0 + 0.04 * 2.6 * -4.0}, {25.0, 3.0},          // smooth
        {30.0, 1.0},   {35.0, 1.0 + 0.25 * 8.0}, {38.0, 1.0 + 0.64 * 8.0},    // ramp
        {40.0, 9.0},   {40.5, 9.0}, {1e6, 9.0},                              // on and after the last key
    };
    for (const auto& c : cases) EXPECT_NEAR(getTrackValue(track, c.row), c.value, 1e-12) << "row " << c.row;
}

TEST_F(TrackStore, NegativeFractionalRowsTruncateTowardZeroAndExtrapolate) {
    for (int type : {kKeyLinear, kKeySmooth, kKeyRamp}) {
        const SyncTrack* track = load(trackBytes({{0, 2.0f, int8_t(type)}, {8, 4.0f, kKeyStep}}));
        // Row -0.5 truncates to 0, so the first key's segment is chosen. t is taken from the
        // untruncated row, giving -0.0625, which extrapolates backwards, e.g. linear gives 2 +
        // (-0.0625)·2 = 1.875.
        const double t = -0.5 / 8.0;
        const double shape = type == kKeyLinear ? t : type == kKeySmooth ? t * t * (3.0 - 2.0 * t) : t * t;
        EXPECT_DOUBLE_EQ(getTrackValue(track, -0.5), 2.0 + shape * 2.0) << type;
        // Row -1 truncates to -1, which is before the first key, so the first value is returned
        // unchanged.
        EXPECT_EQ(getTrackValue(track, -1.0), 2.0) << type;  // row -1 lies before the first key
        destroySyncDevice(device);
        device = nullptr;
    }
}

TEST_F(TrackStore, SegmentFractionUsesTheUntruncatedRow) {
    const SyncTrack* track = load(trackBytes({{276, 0.0f, kKeyLinear}, {464, 1.0f, kKeyStep}}));
    // The segment is chosen by the truncated row 276, but t uses 276.5: 0.5 / (464 - 276).
    EXPECT_DOUBLE_EQ(getTrackValue(track, 276.5), 0.5 / 188.0);
}

TEST_F(TrackStore, DifferenceOfValuesIsTakenInSinglePrecision) {
    const float v0 = 1e8f;  // in float, 0.1 - 1e8 loses the 0.1
    const float v1 = 0.1f;
    const SyncTrack* track = load(trackBytes({{0, v0, kKeyLinear}, {2, v1, kKeyStep}}));
    // In float, 0.1f - 1e8f rounds to -1e8, so the track's result differs from one computed with a
    // double difference.
    const float difference = v1 - v0;
    EXPECT_EQ(getTrackValue(track, 1.0), double(v0) + 0.5 * double(difference));
    EXPECT_NE(getTrackValue(track, 1.0), double(v0) + 0.5 * (double(v1) - double(v0)));
}

TEST_F(TrackStore, RowsBeyondTheIntegerRangeAndNaNStayInsideTheKeys) {
    const SyncTrack* track = load(trackBytes({{0, 1.0f, kKeyLinear}, {8, 2.0f, kKeyStep}}));
    // Rows beyond the integer range clamp to the last or first key. NaN gives the first key's
    // value, and a null track gives 0.
    EXPECT_EQ(getTrackValue(track, 1e300), 2.0);
    EXPECT_EQ(getTrackValue(track, -1e300), 1.0);
    EXPECT_EQ(getTrackValue(track, std::nan("")), 1.0);
    EXPECT_EQ(getTrackValue(nullptr, 3.0), 0.0);
}

// The two key lists are compared index by index. Identical lists give -1. Otherwise the result is
// the row of the key just before the first differing index, or 0 when index 0 differs. A key added
// after the last differs at index 3, so the result is 64. Deleting every key differs at index 0,
// so it gives 0.
TEST(TrackEdits, TheFirstChangedRowIsTheRowOfTheKeyBeforeTheFirstDifference) {
    const std::vector<TrackKey> keys = {{0, 1.0f, kKeyLinear}, {16, 2.0f, kKeyStep}, {64, 3.0f, kKeySmooth}};
    struct Case {
        const char* what;
        std::vector<TrackKey> after;
        int32_t row;
    };
    const Case cases[] = {
        {"the same keys", keys, -1},
        {"a value changed", {{0, 1.0f, kKeyLinear}, {16, 2.5f, kKeyStep}, {64, 3.0f, kKeySmooth}}, 0},
        {"a type changed", {{0, 1.0f, kKeyLinear}, {16, 2.0f, kKeyStep}, {64, 3.0f, kKeyRamp}}, 16},
        {"a key moved", {{0, 1.0f, kKeyLinear}, {16, 2.0f, kKeyStep}, {72, 3.0f, kKeySmooth}}, 16},
        {"a key added after the last", {{0, 1.0f, kKeyLinear}, {16, 2.0f, kKeyStep}, {64, 3.0f, kKeySmooth}, {80, 0.0f, kKeyStep}}, 64},
        {"the last key deleted", {{0, 1.0f, kKeyLinear}, {16, 2.0f, kKeyStep}}, 16},
        {"the first key changed", {{0, 0.5f, kKeyLinear}, {16, 2.0f, kKeyStep}, {64, 3.0f, kKeySmooth}}, 0},
        {"every key deleted", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(firstChangedRow(keys.data(), int32_t(keys.size()), c.after.data(), int32_t(c.after.size())), c.row);
    }
    // Two empty lists are identical, so the result is -1.
    EXPECT_EQ(firstChangedRow(nullptr, 0, nullptr, 0), -1);
}
