// The compiled show tracks in the embedded table: every one of the 47 names is present,
// with exactly its key count and so sized 4 + 9 * keys, within its row span, sorted, of
// known types; and the tracks with fixed content hold exactly that content.
#include "resources/embedded.h"
#include "sync/sync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The expected key count, plus inclusive row bounds that every key of the track must lie within.
struct ShippedTrack {
    const char* name;
    int keys;  // exactly
    int firstRow, lastRow;
};

const ShippedTrack kShippedTracks[] = {
    {"bl_cnt", 15, 0, 2296},        {"bl_lumi", 30, 0, 2336},      {"bl_off", 22, 0, 2296},
    {"bl_thr", 20, 0, 2296},        {"bomb_t", 3, 1592, 2174},     {"bright", 28, 0, 2560},
    {"bump_h", 3, 0, 656},          {"bump_sz", 3, 0, 656},        {"cam_fov", 16, 0, 2296},
    {"cam_idx", 22, 0, 2296},       {"cam_xoff", 27, 0, 2296},     {"cam_yoff", 32, 0, 2342},
    {"cam_zoff", 28, 0, 2592},      {"choco", 5, 464, 2248},       {"chr_abb", 16, 0, 2296},
    {"coast_sun_x", 12, 0, 2358},   {"dof_coc", 16, 464, 2248},    {"dof_n", 12, 0, 2248},
    {"dof_plane", 10, 464, 2104},   {"dof_scale", 8, 464, 2104},   {"fog_exp", 0, 0, 0},
    {"lens_ghN", 8, 0, 2248},       {"lens_ghpow", 10, 0, 2174},   {"lens_ghstep", 3, 0, 560},
    {"lens_ghW", 15, 0, 2248},      {"lens_haloStep", 12, 0, 2104}, {"lens_hlAtt", 3, 0, 1472},
    {"lens_hlBias", 3, 0, 1472},    {"lens_hlN", 4, 0, 1592},      {"lens_hlStScale", 3, 0, 1472},
    {"lens_hlW", 4, 0, 1472},       {"lens_hlYOff", 3, 0, 1472},   {"lens_hlYWeight", 2, 0, 1472},
    {"pp_grade", 14, 0, 2447},      {"scene_idx", 14, 0, 2296},    {"ship_off", 1, 2114, 2114},
    {"ship_off_y", 4, 473, 1935},   {"ship_off_z", 3, 560, 1935},  {"ship_rot_x", 3, 560, 1935},
    {"ship_rot_y", 3, 560, 1935},   {"ship_rot_z", 1, 560, 560},   {"silo_door", 6, 1472, 2104},
    {"slh_x", 4, 560, 2104},        {"slh_z", 4, 560, 2104},       {"time", 2, 0, 2599},
    {"txt_fade", 10, 0, 2480},      {"txt_idx", 3, 0, 2296},
};

class ShippedTracks : public ::testing::Test {
protected:
    void SetUp() override { initSync(); }
    void TearDown() override { shutdownSync(); }
    // The track comes from the device that initSync created in SetUp.
    const SyncTrack* track(const char* name) { return getTrack(syncDevice(), name); }
};

}  // namespace

TEST_F(ShippedTracks, EveryTrackIsEmbeddedWithItsKeyCountWithinItsRowSpan) {
    // Guards the table itself, so a dropped or duplicated entry fails here.
    ASSERT_EQ(std::size(kShippedTracks), 47u);
    for (const ShippedTrack& shipped : kShippedTracks) {
        const std::string file = std::string("sync_") + shipped.name + ".track";
        int size = -1;
        ASSERT_NE(findEmbeddedFile(file.c_str(), &size), nullptr) << file;
        const SyncTrack* t = track(shipped.name);
        // A track file is a 4-byte key count followed by 9 bytes per key, as the size check
        // requires.
        EXPECT_EQ(size, 4 + 9 * shipped.keys) << file;
        EXPECT_EQ(t->keyCount, shipped.keys) << file;
        for (int k = 0; k < t->keyCount; ++k) {
            EXPECT_GE(t->keys[k].row, shipped.firstRow) << file << " key " << k;
            EXPECT_LE(t->keys[k].row, shipped.lastRow) << file << " key " << k;
            // Keys must use one of the known types from kKeyStep to kKeyRamp.
            EXPECT_TRUE(t->keys[k].type >= kKeyStep && t->keys[k].type <= kKeyRamp) << file << " key " << k;
            if (k > 0) {
                // Rows must strictly increase, so no two keys share a row.
                EXPECT_LT(t->keys[k - 1].row, t->keys[k].row) << file << " key " << k;
            }
        }
    }
}

TEST_F(ShippedTracks, NoOtherTrackFilesAreEmbedded) {
    int trackFiles = 0;
    for (int i = 0; i < embeddedFileCount; ++i) {
        const std::string name = embeddedFiles[i].name;
        // The size check keeps substr valid. Only files named sync_ … .track are counted.
        if (name.rfind("sync_", 0) == 0 && name.size() > 6 && name.substr(name.size() - 6) == ".track") ++trackFiles;
    }
    // Along with the first test, this means the 47 listed tracks are the only track files
    // embedded.
    EXPECT_EQ(trackFiles, 47);
}

TEST_F(ShippedTracks, FixedContent) {
    int size = -1;
    const unsigned char* fog = findEmbeddedFile("sync_fog_exp.track", &size);
    ASSERT_EQ(size, 4);
    // fog_exp holds only a zero key count, so it loads as a track with no keys.
    EXPECT_EQ(std::memcmp(fog, "\0\0\0\0", 4), 0);

    const struct {
        int row;
        float value;
    } scenes[] = {{0, 6},    {464, 0},  {656, 6},  {792, 3},  {858, 3},  {976, 4},  {1137, 2},
                  {1592, 4}, {1640, 3}, {1716, 6}, {1786, 0}, {1936, 0}, {2104, 4}, {2296, 6}};
    // scene_idx must hold exactly these 14 step keys, rows and values alike.
    const SyncTrack* sceneIdx = track("scene_idx");
    ASSERT_EQ(sceneIdx->keyCount, 14);
    for (int k = 0; k < 14; ++k) {
        EXPECT_EQ(sceneIdx->keys[k].row, scenes[k].row);
        EXPECT_EQ(sceneIdx->keys[k].value, scenes[k].value);
        EXPECT_EQ(sceneIdx->keys[k].type, kKeyStep);
    }

    const SyncTrack* time = track("time");
    EXPECT_EQ(getTrackValue(time, 0.0), 0.0);
    // time runs linearly from 0 at row 0 to 324 at row 2599, so row 1299.5, halfway, gives 162.
    // Past the last key the value stays at 324.
    EXPECT_DOUBLE_EQ(getTrackValue(time, 1299.5), 162.0);
    EXPECT_EQ(getTrackValue(time, 2599.0), 324.0);
    EXPECT_EQ(getTrackValue(time, 2688.0), 324.0);
}
