// The camera rig (the tracks' key by truncation, offsets that move the eye but not the aim,
// a camera set by hand, a scene's own key) and the bytes of the Common block image.
#include "view/camera.h"
#include "view/frame_state.h"
#include "view/render_size.h"
#include "view/show_variables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Every test starts from one state: camera keys built, frame state cleared, a free camera at (1,
// 2, 3) aiming at the origin with fov 70, 1280/720 aspect and planes 0.1 to 5000, and the show
// variables cleared. The "unchanged" checks below compare against these values.
class Camera : public ::testing::Test {
protected:
    void SetUp() override {
        buildCameraKeys();
        // The frame state is cleared before the free camera is set, because useFreeCamera writes
        // the eye, fov, aspect and planes into it (AFreeCameraIsKeptAsSet reads them back);
        // clearing it afterwards would undo them.
        frameState = {};
        useFreeCamera(FreeCamera{.eye = Vec3(1, 2, 3), .target = Vec3(0, 0, 0), .up = Vec3(0, 1, 0),
                                 .fov = 70, .aspect = 1280.0f / 720.0f, .nearPlane = 0.1f, .farPlane = 5000});
        showVariables = {};
    }
};

// Gives the unit vector from one point towards another, used to check that an offset moves the eye
// along the viewing direction.
Vec3 direction(const Vec3& from, const Vec3& to) {
    Vec3 f = to - from;
    normalize(f);
    return f;
}

// Reads a float at a byte offset in the Common image. Going through memcpy avoids reading a float
// through a misaligned or type-punned byte pointer.
float floatAt(size_t offset) {
    float v;
    std::memcpy(&v, frameState.common + offset, sizeof v);
    return v;
}

// A matrix is 16 floats of 4 bytes, so it takes 64 bytes. They are compared exactly, in the
// matrix's own index order.
void expectMatrixAt(size_t offset, const Mat4& m) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(floatAt(offset + 4 * size_t(i)), m[i]) << "offset " << offset << " element " << i;
}

}  // namespace

TEST_F(Camera, KeyIndexTruncatesTowardZero) {
    const struct {
        float value;
        int key;
    } cases[] = {{7.9f, 7}, {-0.5f, 0}, {0, 0}, {32.99f, 32}, {-1.5f, -1}, {33, -1}, {-1, -1}, {NAN, -1}, {1e10f, -1}};
    for (const auto& c : cases) EXPECT_EQ(cameraKeyIndex(c.value), c.key) << c.value;
}

TEST_F(Camera, TheTracksCameraIsCamIdxsKeyWithTheOffsets) {
    const Vec3 offset(3, -4, 5);
    const struct {
        float index;
        int key;  // -1: no key, the camera stays as set
    } cases[] = {{7.9f, 7}, {-0.5f, 0}, {32, 32}, {-1.5f, -1}, {33, -1}, {NAN, -1}};
    showVariables.cameraOffset = offset;
    for (const auto& c : cases) {
        showVariables.cameraIndex = c.index;
        const FrameCamera camera = trackCamera();
        // With no key the offsets are not checked, since nothing will use them.
        if (c.key < 0) {
            EXPECT_EQ(camera.key, nullptr) << c.index;
            continue;
        }
        EXPECT_EQ(camera.key, &cameraKeys[c.key]) << c.index;
        EXPECT_EQ(camera.offset.x, offset.x);
        EXPECT_EQ(camera.offset.y, offset.y);
        EXPECT_EQ(camera.offset.z, offset.z);
    }
    // keyCamera refuses the same out-of-range keys that cameraKeyIndex does.
    for (int key : {-1, 33, 1000}) EXPECT_EQ(keyCamera(key).key, nullptr) << key;
}

TEST_F(Camera, WithoutAKeyEverythingStaysUnchanged) {
    for (float index : {-1.5f, 33.0f}) {
        showVariables.cameraIndex = index;
        frameState.camera = trackCamera();
        // The matrices start all zero, so any write by updateCamera would show in element 0.
        Mat4 view = kZeroMatrix, projection = kZeroMatrix;
        EXPECT_FALSE(updateCamera(&view, &projection));
        EXPECT_EQ(view[0], 0.0f);
        EXPECT_EQ(projection[0], 0.0f);
        EXPECT_EQ(frameState.eye.x, 1.0f);
        EXPECT_EQ(frameState.eye.z, 3.0f);
    }
}

TEST_F(Camera, WithoutOffsetsTheViewIsTheKeysLookAt) {
    frameState.camera = keyCamera(7);
    Mat4 view, projection;
    ASSERT_TRUE(updateCamera(&view, &projection));
    const CameraKey& key = cameraKeys[7];
    const Mat4 expected = lookAt(key.position, key.target, key.up, Vec3(0.0f));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(view[i], expected[i]);
    EXPECT_EQ(frameState.eye.x, key.position.x);
    EXPECT_EQ(frameState.eye.y, key.position.y);
    EXPECT_EQ(frameState.eye.z, key.position.z);
    // The projection still comes from the fixture's fov, aspect and planes; choosing a key changes
    // only the view.
    const Mat4 p = perspective(70, 1280.0f / 720.0f, 0.1f, 5000);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(projection[i], p[i]);
}

TEST_F(Camera, OffsetsMoveTheEyeButNotTheAim) {
    const struct {
        int key;
        Vec3 offset;
    } cases[] = {{7, {0, 0, -80000}}, {13, {25, -4, 3}}, {30, {-100, 60, 0}}};
    for (const auto& c : cases) {
        frameState.camera = keyCamera(c.key);
        Mat4 still, moved, projection;
        ASSERT_TRUE(updateCamera(&still, &projection));
        frameState.camera = keyCamera(c.key, c.offset);
        ASSERT_TRUE(updateCamera(&moved, &projection));

        // Same rotation part: the viewing direction is the key's.
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row) EXPECT_EQ(moved.at(row, column), still.at(row, column));

        // Seen from the camera, the eye moved right by x, up by y and forward (-Z) by z, and
        // the view maps the moved eye to the origin.
        const CameraKey& key = cameraKeys[c.key];
        // Both eyes are put through the unmoved view, so their difference is the move in camera
        // space. Forward is -Z there, so a z offset of +3 shows as -3.
        const Vec3 shift = transformPoint(still, frameState.eye) - transformPoint(still, key.position);
        // A relative error of about 1e-6 over magnitudes near 100000 gives an absolute tolerance
        // of 0.1.
        const float tolerance = 1e-6f * 100000;
        EXPECT_NEAR(shift.x, c.offset.x, tolerance);
        EXPECT_NEAR(shift.y, c.offset.y, tolerance);
        EXPECT_NEAR(shift.z, -c.offset.z, tolerance);
        const Vec3 origin = transformPoint(moved, frameState.eye);
        EXPECT_NEAR(origin.x, 0, 0.05f);
        EXPECT_NEAR(origin.y, 0, 0.05f);
        EXPECT_NEAR(origin.z, 0, 0.05f);
        EXPECT_EQ(frameState.target.x, key.target.x);
        EXPECT_EQ(frameState.target.z, key.target.z);
    }
    // Key 7 with cam_zoff -80000: 80000 units back along the viewing direction.
    frameState.camera = keyCamera(7, Vec3(0, 0, -80000));
    Mat4 view, projection;
    ASSERT_TRUE(updateCamera(&view, &projection));
    const CameraKey& key = cameraKeys[7];
    // The eye is expected 80000 units (within 1) from the key's position, and the dot product with
    // the unit forward direction over 80000 is expected to be 1. Together these put the eye
    // straight behind the key, away from its target.
    const Vec3 back = key.position - frameState.eye;
    EXPECT_NEAR(std::sqrt(back.x * back.x + back.y * back.y + back.z * back.z), 80000, 1);
    const Vec3 f = direction(key.position, key.target);
    EXPECT_NEAR((back.x * f.x + back.y * f.y + back.z * f.z) / 80000, 1, 1e-5);
}

// A scene's own key (not one of the table's) is looked through like a table key, and the
// tracks' index and offsets do not matter then.
TEST_F(Camera, ASceneKeyIsLookedThroughWhateverTheTracksSay) {
    // The field order follows the lookAt call below: position, up, then a target 0.4 units along
    // -x and 0.9 along +z from the position.
    const CameraKey own{{700, 250, -1800}, {0, 1, 0}, {699.6f, 250, -1799.1f}};
    const struct {
        float index;
        Vec3 offset;
    } cases[] = {{7, {0, 0, -80000}}, {-5, {1, 2, 3}}, {40, {0, 0, 0}}};
    for (const auto& c : cases) {
        showVariables.cameraIndex = c.index;
        showVariables.cameraOffset = c.offset;
        frameState.camera = FrameCamera{&own, Vec3(0.0f)};
        Mat4 view, projection;
        ASSERT_TRUE(updateCamera(&view, &projection));
        const Mat4 expected = lookAt(own.position, own.target, own.up, Vec3(0.0f));
        for (int i = 0; i < 16; ++i) EXPECT_EQ(view[i], expected[i]) << c.index;
        EXPECT_EQ(frameState.eye.x, own.position.x);
        EXPECT_EQ(frameState.eye.y, own.position.y);
        EXPECT_EQ(frameState.eye.z, own.position.z);
        EXPECT_EQ(frameState.target.z, own.target.z);
    }
}

TEST_F(Camera, AFreeCameraIsKeptAsSet) {
    // Key 12 is set in both the frame state and the tracks, so the checks below show that
    // useFreeCamera drops the key. updateCamera then reports false and leaves the free camera's
    // values in place.
    frameState.camera = keyCamera(12);
    showVariables.cameraIndex = 12;
    useFreeCamera(FreeCamera{.eye = Vec3(0, 0, 60), .target = Vec3(0, 0, 0), .up = Vec3(0, 1, 0),
                             .fov = 60, .aspect = 1, .nearPlane = 2, .farPlane = 300});
    EXPECT_EQ(frameState.camera.key, nullptr);
    Mat4 view = kZeroMatrix, projection = kZeroMatrix;
    EXPECT_FALSE(updateCamera(&view, &projection));
    EXPECT_EQ(frameState.eye.z, 60.0f);
    EXPECT_EQ(frameState.fov, 60.0f);
    EXPECT_EQ(frameState.aspect, 1.0f);
    EXPECT_EQ(frameState.nearPlane, 2.0f);
    EXPECT_EQ(frameState.farPlane, 300.0f);
}

TEST_F(Camera, CommonImageLayout) {
    renderWidth = 1280;
    renderHeight = 720;
    // A nonzero offset moves the eye off key 12's position; the check after the float table
    // confirms this.
    frameState.camera = keyCamera(12, Vec3(3, 4, 5));
    showVariables.choco = 0.75f;
    frameState.sunDirection = Vec3(0.5f, -0.25f, 2);
    frameState.showTime = 123.5f;
    frameState.realTime = 130.25f;
    Mat4 view, projection;
    ASSERT_TRUE(updateCamera(&view, &projection));
    writeCommonImage(view, projection);

    // World to clip is projection times view; its inverse fills the sixth matrix slot, ending at
    // byte 383.
    const Mat4 worldToClip = multiply(projection, view);
    expectMatrixAt(0, projection);
    expectMatrixAt(64, inverse(projection));
    expectMatrixAt(128, view);
    expectMatrixAt(192, inverse(view));
    expectMatrixAt(256, worldToClip);
    expectMatrixAt(320, inverse(worldToClip));
    const struct {
        size_t offset;
        float value;
    } floats[] = {
        {384, frameState.eye.x}, {388, frameState.eye.y}, {392, frameState.eye.z}, {396, 1},
        {400, 0}, {404, 0}, {408, 0}, {412, 1},
        {416, 0.5f}, {420, -0.25f}, {424, 2}, {428, 1},
        {432, 1280}, {436, 720}, {440, 123.5f}, {444, 130.25f},
        {448, 70}, {452, 0.75f}, {456, 1},
    };
    for (const auto& f : floats) EXPECT_EQ(floatAt(f.offset), f.value) << "offset " << f.offset;
    EXPECT_NE(frameState.eye.x, cameraKeys[12].position.x);  // the offsets moved it
    // Every byte from kCommonReserved up to kCommonBytes must still be zero after the write.
    for (size_t i = kCommonReserved; i < kCommonBytes; ++i) EXPECT_EQ(frameState.common[i], 0) << "byte " << i;
}
