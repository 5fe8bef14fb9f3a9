// The camera the show's own scenes are seen through. One start-up of the show, a small
// window; each scene drawn once in table order (as the start-up warm-up draws them) while
// the tracks hold a key that none of the scenes bringing their own camera can use, then
// once more in order with an override (what `vesmarika-capture --camera K` sets).
#include "scenes/show.h"
#include "show_start_up.h"
#include "sync/sync.h"
#include "view/camera.h"
#include "view/frame_state.h"
#include "view/show_variables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Kilometres outside the leviathan's hulk and beyond the monument's far plane, and not the
// reminder's own: every scene that brings its own camera replaces it.
constexpr int kFarKey = 3;

Vec3 uploadedEye() {
    float eye[3];
    glBindBuffer(GL_UNIFORM_BUFFER, frameState.commonBuffer);
    glGetBufferSubData(GL_UNIFORM_BUFFER, GLintptr(kCommonCameraPosition), sizeof eye, eye);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    return Vec3(eye[0], eye[1], eye[2]);
}

bool isKeysEye(const Vec3& eye, int key) {
    const Vec3& p = cameraKeys[key].position;
    return eye.x == p.x && eye.y == p.y && eye.z == p.z;
}

}  // namespace

TEST(ShowCamera, AnOverrideWinsOnEverySceneAndNoScenesCameraReachesTheNext) {
    startUpShowForTest(64, 36);
    updateSyncVariables(40.0);
    showVariables.cameraIndex = float(kFarKey);
    showVariables.cameraOffset = Vec3(0.0f);
    const ShowVariables tracks = showVariables;

    // By scene_idx: the reminder (1), the leviathan (5) and the monument (7) bring their own.
    const bool bringsOwn[kSceneCount] = {false, true, false, false, false, true, false, true};
    for (int i = 0; i < kSceneCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(captureConsole([&] { drawScene(*sceneTable[i]); }), "");
        EXPECT_NE(isKeysEye(uploadedEye(), kFarKey), bringsOwn[i]);
        EXPECT_EQ(std::memcmp(&showVariables, &tracks, sizeof tracks), 0) << "the scene wrote the tracks' values";
        EXPECT_EQ(frameState.camera.key, nullptr) << "the scene's camera outlived its frame";
    }

    overrideCamera(keyCamera(kFarKey));
    showVariables.cameraIndex = 16;
    showVariables.cameraOffset = Vec3(5, 6, 7);
    for (int i = 0; i < kSceneCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(captureConsole([&] { drawScene(*sceneTable[i]); }), "");
        EXPECT_TRUE(isKeysEye(uploadedEye(), kFarKey));
    }
    overrideCamera(std::nullopt);
}
