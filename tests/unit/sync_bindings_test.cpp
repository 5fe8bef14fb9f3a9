// Sync variables: bindings sharing tracks, the playback-flag gate, the clock-less time
// of -1, the binding capacity and the scene switch of the shipped scene_idx track.
#include "sync/sync.h"
#include "tests/unit/sync_test_files.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Installs two in-memory tracks. coast_sun_x is linear from 45 at row 0 to 20 at row 464. bright
// holds -1 from row 8 until row 64.
class SyncBindings : public ::testing::Test {
protected:
    void SetUp() override {
        setSyncTestFiles({
            {"sync_coast_sun_x.track", trackBytes({{0, 45.0f, 1}, {464, 20.0f, 0}})},
            {"sync_bright.track", trackBytes({{8, -1.0f, 2}, {64, 0.0f, 0}})},
        });
        initSyncFrom(lookUpSyncTestFile);
        // The playback flag is global. It is set only after initialisation, and TearDown sets it
        // back to 0 so later tests start with it off.
        syncPlaybackFlag = 1;
    }
    void TearDown() override {
        shutdownSync();
        syncPlaybackFlag = 0;
    }
};

}  // namespace

TEST_F(SyncBindings, TwoBindingsShareOneTrackLoadedOnceAndGetTheSameValue) {
    float coastSun = 0.0f, shipSun = 0.0f;
    bindSyncVariable("coast_sun_x", &coastSun);
    bindSyncVariable("coast_sun_x", &shipSun);
    EXPECT_EQ(syncBindingCount(), 2);
    EXPECT_EQ(syncDevice()->trackCount, 1);
    EXPECT_EQ(syncTestFiles().lookups["sync_coast_sun_x.track"], 1);

    // Time 29 s maps to row 232, 8 rows per second. That is halfway through 0–464, so 45 + 0.5·(20
    // - 45) = 32.5.
    updateSyncVariables(29.0);  // row 232, halfway from 45 to 20
    EXPECT_FLOAT_EQ(coastSun, 32.5f);
    EXPECT_EQ(shipSun, coastSun);
}

TEST_F(SyncBindings, VariablesKeepTheirValuesUntilTheFlagIsOne) {
    float sun = 7.0f;
    bindSyncVariable("coast_sun_x", &sun);
    EXPECT_EQ(sun, 7.0f);  // binding writes nothing
    // Only a flag of exactly 1 enables writes; 0, 2 and -1 all leave the variable alone.
    for (int flag : {0, 2, -1}) {
        syncPlaybackFlag = flag;
        updateSyncVariables(29.0);
        EXPECT_EQ(sun, 7.0f) << flag;
    }
    syncPlaybackFlag = 1;
    updateSyncVariables(29.0);
    EXPECT_FLOAT_EQ(sun, 32.5f);
}

TEST_F(SyncBindings, UnreadableClockGivesFirstKeyValuesAndMissingTracksGiveZero) {
    float sun = 7.0f, bright = 7.0f, fog = 7.0f;
    bindSyncVariable("coast_sun_x", &sun);
    bindSyncVariable("bright", &bright);
    bindSyncVariable("fog_exp", &fog);  // not in the table
    // Rows before a track's first key take that key's value. A missing track has no keys and
    // evaluates to 0.
    updateSyncVariables(-1.0);        // row -8
    EXPECT_EQ(sun, 45.0f);
    EXPECT_EQ(bright, -1.0f);
    EXPECT_EQ(fog, 0.0f);
    updateSyncVariables(0.0);  // row 0 lies before bright's first key at row 8
    EXPECT_EQ(sun, 45.0f);
    EXPECT_EQ(bright, -1.0f);
}

TEST_F(SyncBindings, ATableSetsTheStartValuesAndBindsInItsOrder) {
    float sun = 7.0f, bright = 7.0f;
    // Each table entry gives a name, a variable and the start value written at bind time.
    const SyncBinding table[] = {{"coast_sun_x", &sun, 1.5f}, {"bright", &bright, -2.0f}};
    const int before = syncBindingCount();
    bindSyncVariables(table);
    EXPECT_EQ(sun, 1.5f);  // until the first update
    EXPECT_EQ(bright, -2.0f);
    EXPECT_EQ(syncBindingCount(), before + 2);
    updateSyncVariables(-1.0);  // row -8: both tracks' first values
    EXPECT_EQ(sun, 45.0f);
    EXPECT_EQ(bright, -1.0f);
}

TEST_F(SyncBindings, BindingsBeyondTheCapacityAreRefused) {
    float variables[kMaxSyncBindings + 1] = {};
    // Binds kMaxSyncBindings + 1 variables; the last one must be refused.
    for (float& v : variables) bindSyncVariable("coast_sun_x", &v);
    EXPECT_EQ(syncBindingCount(), kMaxSyncBindings);
    variables[kMaxSyncBindings] = 7.0f;
    // Time 0 is row 0, so bound variables take the first key, 45. The refused variable keeps 7.
    updateSyncVariables(0.0);
    EXPECT_EQ(variables[kMaxSyncBindings - 1], 45.0f);
    EXPECT_EQ(variables[kMaxSyncBindings], 7.0f);
}

TEST_F(SyncBindings, NothingIsWrittenAfterShutdown) {
    float sun = 7.0f;
    bindSyncVariable("coast_sun_x", &sun);
    shutdownSync();
    EXPECT_EQ(syncDevice(), nullptr);
    EXPECT_EQ(syncBindingCount(), 0);
    updateSyncVariables(29.0);
    EXPECT_EQ(sun, 7.0f);
}

// Uses the embedded tracks. 58 s × 8 rows per second is exactly row 464, where the step key
// switches scene_idx from 6 to 0. Any time just below 58 s stays on 6.
TEST(SyncShippedTracks, SceneSwitchesFromCoastToShipExactlyAtRow464) {
    initSync();
    syncPlaybackFlag = 1;
    float scene = -1.0f;
    bindSyncVariable("scene_idx", &scene);
    updateSyncVariables(-1.0);
    EXPECT_EQ(scene, 6.0f);
    updateSyncVariables(std::nextafter(58.0, 0.0));
    EXPECT_EQ(scene, 6.0f);
    updateSyncVariables(58.0);
    EXPECT_EQ(scene, 0.0f);
    shutdownSync();
    syncPlaybackFlag = 0;
}
