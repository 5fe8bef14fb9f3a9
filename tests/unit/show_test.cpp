// The composition's pure rules: which scene an index picks, the clamped time step and the
// scene registry's rows.
#include "scenes/scene_registry.h"
#include "scenes/show.h"
#include "scenes/simulation_history.h"
#include "capture_stderr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The index is truncated toward zero, so 6.99 picks scene 6 and -0.5 picks scene 0. Truncated
// values outside 0 to 7 give null and a message. NaN truncates to INT_MIN, which is the
// -2147483648 in its message.
TEST(Show, SceneIndexIsTruncatedAndCheckedAsUnsigned) {
    const struct {
        float index;
        int scene;  // -1: none
        const char* message;
    } cases[] = {
        {6.99f, 6, ""},
        {0, 0, ""},
        {-0.5f, 0, ""},
        {7.5f, 7, ""},
        {8.0f, -1, "renderScene: unknown sceneIndex 8"},
        {-1.0f, -1, "renderScene: unknown sceneIndex -1"},
        {NAN, -1, "renderScene: unknown sceneIndex -2147483648"},
    };
    for (const auto& c : cases) {
        Scene* picked = nullptr;
        const std::string printed = captureStandardError([&] { picked = selectScene(c.index); });
        EXPECT_EQ(picked, c.scene < 0 ? nullptr : sceneTable[c.scene]) << c.index;
        if (*c.message) EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        else EXPECT_EQ(printed, "") << c.index;
    }
}

// The result has bit i set for every scene i the track can pick. A linear or smooth key adds every
// index it passes on the way to the next key: 6 down to 2 gives 2 to 6, 0b1111100, and 1.5 up to 4
// gives 1 to 4, 0b11110. Indices outside the table are dropped, so a ramp from 6.5 to 12 keeps
// only 6 and 7.
TEST(Show, TheScenesATrackCanPickAreItsKeysAndTheValuesBetweenThem) {
    constexpr uint32_t kShipCoastVolcanic = 1u << 0 | 1u << 6 | 1u << 3;
    const struct {
        const char* what;
        std::vector<TrackKey> keys;
        uint32_t scenes;
    } cases[] = {
        {"no keys: the value 0", {}, 1u << 0},
        {"steps pick their values only", {{0, 6, kKeyStep}, {8, 0, kKeyStep}, {16, 3.9f, kKeyStep}}, kShipCoastVolcanic},
        {"a ramp down passes every index between", {{0, 6, kKeyLinear}, {8, 2, kKeyStep}}, 0b1111100},
        {"a smooth key's way up too", {{0, 1.5f, kKeySmooth}, {8, 4, kKeyStep}}, 0b11110},
        {"the last key's type leads nowhere", {{0, 7, kKeyStep}, {8, 5, kKeyLinear}}, 1u << 7 | 1u << 5},
        {"truncation toward zero: -0.5 is scene 0", {{0, -0.5f, kKeyStep}}, 1u << 0},
        {"out of the table: nothing", {{0, -1, kKeyStep}, {8, 8, kKeyStep}}, 0},
        {"a ramp out of the table keeps what lies inside", {{0, 6.5f, kKeyLinear}, {8, 12, kKeyStep}}, 1u << 6 | 1u << 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scenesOfTrack(c.keys.data(), int32_t(c.keys.size())), c.scenes) << c.what;
}

// The step is current minus previous, capped at 0.1. A backward step or a NaN gives 0.
TEST(Show, ShowDeltaIsClampedToATenthOfASecond) {
    const struct {
        float previous, current, delta;
    } cases[] = {
        {10, 10, 0}, {10, 10.05f, 10.05f - 10.0f}, {10, 10.5f, 0.1f}, {10, 9, 0}, {324, 324, 0}, {0, NAN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(clampShowDelta(c.previous, c.current), c.delta) << c.previous << " " << c.current;
}

TEST(Show, TheFirstFrameStepsZeroAndStallsStepATenth) {
    const struct {
        float time, delta;
    } frames[] = {
        {10, 0},          // first frame: the previous time is this one
        {10.05f, 10.05f - 10.0f},
        {12, 0.1f},       // a stall advances the simulations by 0.1 only
        {11, 0},          // a backward jump
        {11, 0},
        {324, 0.1f},
        {324, 0},         // after the time track's last key the clock stands still
    };
    // The clock starts at time 0, yet the first step at time 10 is 0, so the false flag, not the
    // stored time, marks the first frame.
    ShowClock clock = {0, false};
    for (const auto& f : frames) EXPECT_EQ(stepShowClock(&clock, f.time), f.delta) << f.time;
}

// Frame k of a history at F frames a second comes at k / F; a time counts the frames
// strictly before it, so a time on the grid is that frame's own.
TEST(Show, FramesBeforeATimeCountTheGridStrictlyBelowIt) {
    // For example, 104.1 x 30 = 3123 lands exactly on a frame, so 3123 frames lie before it, while
    // 1e-9 lies past frame 0, so one does. 336 x 29.97 = 10069.92 rounds up to 10070.
    const struct {
        double time, framesPerSecond;
        int64_t before;
    } cases[] = {
        {0, 30, 0},         {1e-9, 30, 1},     {104.1, 30, 3123}, {104.1000001, 30, 3124}, {130, 30, 3900},
        {240.5, 1, 241},    {241, 1, 241},     {2.0 / 3.0, 3, 2}, {336, 29.97, 10070},     {0.05, 20, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(showFramesBefore(c.time, c.framesPerSecond), c.before) << c.time << " at " << c.framesPerSecond;
        // The count must bracket the time: the last counted frame comes strictly before it, and
        // the next frame comes at or after it.
        EXPECT_LT(showFrameTime(c.before - 1, c.framesPerSecond), c.time) << c.time;
        EXPECT_GE(showFrameTime(c.before, c.framesPerSecond), c.time) << c.time;
    }
    // Frame 3123 at 30 must give back exactly the double 104.1, with no rounding drift.
    EXPECT_EQ(showFrameTime(3123, 30), 104.1) << "a time typed in decimals is the frame's own time";
}

// Each registered module must name a slot inside the table, claim it only once, have a scene and a
// start-up function, and be found again by its slot.
TEST(Show, TheRegistryPutsEachSceneIntoItsOwnSlotOnce) {
    bool taken[kSceneCount] = {};
    for (int i = 0; i < sceneModuleCount; ++i) {
        const SceneModule& module = sceneModules[i];
        ASSERT_GE(module.tableIndex, 0);
        ASSERT_LT(module.tableIndex, kSceneCount);
        EXPECT_FALSE(taken[module.tableIndex]) << "slot " << module.tableIndex << " registered twice";
        taken[module.tableIndex] = true;
        EXPECT_NE(module.scene, nullptr);
        EXPECT_NE(module.startUp, nullptr);
        EXPECT_EQ(findSceneModule(module.tableIndex), &module);
    }
    EXPECT_NE(findSceneModule(6), nullptr) << "the coast";
    // A slot past the table's end finds no module.
    EXPECT_EQ(findSceneModule(kSceneCount), nullptr);
}
