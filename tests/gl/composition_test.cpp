// The frame composition with a probe scene: callback order, the targets each step draws
// into, the Common upload between prepare and draw, SDF objects after the draw callback,
// the frame state restored afterwards while the GPU keeps this frame's block, and the
// camera each frame is seen through.
#include "gl_test_context.h"
#include "gpu/program.h"
#include "passes/sdf_object.h"
#include "passes/wires.h"
#include "resources/embedded.h"
#include "runtime/runtime.h"
#include "scenes/show.h"
#include "sdf_test_shape.h"
#include "view/camera.h"
#include "view/frame_state.h"
#include "view/frame_targets.h"
#include "view/show_variables.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// The colour probeDraw clears the G-buffer to. 0.375 is exact in float and in half float, so a
// pixel the sphere leaves uncovered must read back as exactly this value.
constexpr float kDrawSentinel = 0.375f;

// The names of the probe callbacks in the order drawScene or stepSimulations ran them. SetUp
// clears it for each test.
std::vector<std::string> events;
// What the probes found wrong while running inside drawScene. Each test checks that the list is
// empty and prints the first entry.
std::vector<std::string> failures;

// The framebuffer bound to GL_FRAMEBUFFER right now; 0 is the default framebuffer, meaning no
// render target is bound.
GLint boundFramebuffer() {
    GLint name = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    return name;
}

bool viewportIs(int width, int height) {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    return v[0] == 0 && v[1] == 0 && v[2] == width && v[3] == height;
}

// Reads one float back from the Common uniform buffer at a byte offset. This is what shaders see,
// as opposed to the CPU image in frameState.common. It rebinds GL_UNIFORM_BUFFER to 0 afterwards.
float uploadedFloat(size_t offset) {
    float value = 0;
    glBindBuffer(GL_UNIFORM_BUFFER, frameState.commonBuffer);
    glGetBufferSubData(GL_UNIFORM_BUFFER, GLintptr(offset), sizeof value, &value);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    return value;
}

// Reads the 16-float world-to-camera matrix from the uploaded Common buffer, so tests can compare
// the camera a frame used with an expected lookAt.
Mat4 uploadedView() {
    Mat4 view;
    glBindBuffer(GL_UNIFORM_BUFFER, frameState.commonBuffer);
    glGetBufferSubData(GL_UNIFORM_BUFFER, GLintptr(kCommonWorldToCamera), sizeof view.m, view.m);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    return view;
}

// Above the origin and behind it, looking at it: where the start-up puts the camera.
FreeCamera cameraAbove() {
    // The aspect comes from the window, so the projection matches the frame's own aspect.
    const float aspect = float(windowWidth) / float(windowHeight);
    return FreeCamera{.eye = Vec3(0, 120, -160), .target = Vec3(0, 0, 0), .up = Vec3(0, 1, 0),
                      .fov = 70, .aspect = aspect, .nearPlane = 0.1f, .farPlane = 5000};
}

// A scene that brings its own camera when `bringsOwnCamera` is set, as the reminder does.
const CameraKey kOwnView = {{700, 250, -1800}, {0, 1, 0}, {699.6f, 250, -1799.1f}};
// Set per test or per row: whether ownCameraPrepare hands the frame kOwnView.
bool bringsOwnCamera = false;

void ownCameraPrepare() {
    // Puts kOwnView on the frame with a zero offset. The tests then check that this lasts one
    // frame and that frameState.camera.key is null again afterwards.
    if (bringsOwnCamera) frameState.camera = FrameCamera{&kOwnView, Vec3(0.0f)};
}

void check(bool ok, const char* what) {
    if (!ok) failures.push_back(what);
}

// Overrides fov, far plane and sun for this frame only. probeDraw checks that they reached the
// uploaded block, and the tests check that frameState returns to the free camera's 70 and 5000
// afterwards.
void probePrepare() {
    events.push_back("prepare");
    frameState.fov = 33;
    frameState.farPlane = 1000000;
    frameState.sunDirection = Vec3(0, 1, 0);
}

void probeDraw() {
    events.push_back("draw");
    check(boundFramebuffer() == GLint(gbufferTarget.framebuffer), "draw: G-buffer bound");
    check(viewportIs(gbufferTarget.width, gbufferTarget.height), "draw: G-buffer viewport");
    check(uploadedFloat(kCommonFov) == 33, "draw: Common uploaded after prepare");
    // Byte offset + 4 is the sun direction's y component. The prepare callback set (0, 1, 0), so
    // this must read 1.
    check(uploadedFloat(kCommonSunDirection + 4) == 1, "draw: sun direction uploaded");
    // Paint the whole G-buffer: the SDF objects must draw over this afterwards.
    glClearColor(kDrawSentinel, kDrawSentinel, kDrawSentinel, 0);
    // Only colour is cleared. The clear colour goes back to zero so later clears in the frame are
    // unaffected by the sentinel.
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
}

void probeSimulate() {
    events.push_back("simulate");
    // Only meaningful because the test calls unbindRenderTarget before drawScene: a bound target
    // here would mean simulation ran after a target was bound.
    check(boundFramebuffer() == 0, "simulate: before any target is bound (the test unbinds them first)");
}

void probeForward() {
    events.push_back("forward");
    check(boundFramebuffer() == GLint(forwardTarget.framebuffer), "forward: forward target bound");
    check(viewportIs(forwardTarget.width, forwardTarget.height), "forward: its viewport");
}

// Three wires hanging between two posts in front of the camera, 20 steps a frame.
WireEntry threeHangingWires() {
    // Two posts, at x = -60 and x = 60, each running from y 0 to 30. The bundle strings wires
    // between them.
    const WireEndpoints left = {kWireSegment, Vec3(-60, 0, 0), Vec3(-60, 30, 0), 0.0f, 5, nullptr};
    const WireEndpoints right = {kWireSegment, Vec3(60, 0, 0), Vec3(60, 30, 0), 0.0f, 5, nullptr};
    const WireBundle bundle = {left, right, 3, 5.0f};
    WireEntry entry = {};
    // captureConsole keeps the wire build's console output out of the test log.
    captureConsole([&] {
        entry = createWireEntry({.bundles = &bundle,
                                 .bundleCount = 1,
                                 .simulation = {.forceSource = "wires_standard.glsl"},
                                 .fogType = kWireFogBlack,
                                 .iterations = 20});
    });
    return entry;
}

// Each test gets a 160x90 context, a started frame, and a sphere SDF object seen through the free
// camera above it.
class Composition : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGlContext(160, 90);
        buildCameraKeys();
        captureConsole([&] {
            startUpFrame(windowWidth, windowHeight);
            createSdfObject(&sphere, 1, "empty_sdf.glsl", 150, 1.0f, "bounded_sdf_render.glsl");
        });
        // The sphere is created from the empty shape, then rebuilt from testSphereShape's text, so
        // the test does not depend on a shipped shape source.
        buildSdfProgramFromText(&sphere, testSphereShape());
        addInstance(&sphere, makeSdfInstance(Vec3(45.0f), Vec3(0.0f), Vec3(0.0f), 1, Vec3(0.0f)));
        useFreeCamera(cameraAbove());
        showVariables = {};
        // Keeps the free camera set just above rather than a track key. TearDown clears the
        // override with nullopt so it does not reach the next test.
        overrideCamera(kKeepCamera);  // the camera above, which looks at the sphere
        glEnable(GL_DEPTH_TEST);
        events.clear();
        failures.clear();
    }

    void TearDown() override { overrideCamera(std::nullopt); }

    // The G-buffer's albedo, resolved.
    std::vector<float> albedo() {
        // A single-sample RGB16F target, created and destroyed on each call. The G-buffer is
        // blitted into it with GL_NEAREST, then read as 3 floats a pixel, bottom row first.
        RenderTarget resolved = {};
        const TextureFormat format[] = {{GL_RGB16F, GL_RGB, GL_FLOAT, windowWidth, windowHeight}};
        captureConsole([&] {
            createRenderTarget(&resolved, {.width = windowWidth, .height = windowHeight, .formats = format});
        });
        bindRenderTarget(&gbufferTarget, GL_READ_FRAMEBUFFER);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        bindRenderTarget(&resolved, GL_DRAW_FRAMEBUFFER);
        glBlitFramebuffer(0, 0, windowWidth, windowHeight, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        bindRenderTarget(&resolved, GL_READ_FRAMEBUFFER);
        std::vector<float> pixels(size_t(windowWidth * windowHeight * 3));
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_FLOAT, pixels.data());
        unbindRenderTarget();
        destroyRenderTarget(&resolved);
        return pixels;
    }

    SdfObject sphere = {};
};

}  // namespace

TEST_F(Composition, DrawsTheSceneInOrderAndRestoresTheFrameState) {
    // The probes in the Scene's field order, with the sphere as its one SDF object and
    // probeSimulate last.
    Scene probe = {probeDraw, probePrepare, probeForward, nullptr, 0, &sphere, 1, nullptr, probeSimulate};
    unbindRenderTarget();
    drawScene(probe);

    EXPECT_EQ(events, (std::vector<std::string>{"prepare", "simulate", "draw", "forward"}));
    EXPECT_TRUE(failures.empty()) << failures.front();
    // drawScene leaves the default framebuffer bound when it returns.
    EXPECT_EQ(boundFramebuffer(), 0);

    // The sphere sits in the middle of the picture, drawn over the draw callback's paint.
    const std::vector<float> pixels = albedo();
    // The middle pixel's first float. At 160x90 that is ((45 × 160) + 80) × 3 = 21840.
    const size_t centre = size_t((windowHeight / 2) * windowWidth + windowWidth / 2) * 3;
    EXPECT_NEAR(pixels[centre], 0.25f, 1e-3f);
    EXPECT_NEAR(pixels[centre + 2], 0.75f, 1e-3f);
    // Pixel 0 is the bottom-left corner, outside the sphere, so it still holds the draw callback's
    // paint.
    EXPECT_EQ(pixels[0], kDrawSentinel);

    // The frame's overrides are gone; the uploaded block keeps them for the post chain.
    EXPECT_EQ(frameState.fov, 70);
    EXPECT_EQ(frameState.farPlane, 5000);
    EXPECT_EQ(frameState.sunDirection.y, 0);
    float fovInImage;
    // The CPU image of the block is zero at the fov after the frame, while the GPU buffer still
    // holds 33 for the post chain.
    memCopy(&fovInImage, frameState.common + kCommonFov, sizeof fovInImage);
    EXPECT_EQ(fovInImage, 0);
    EXPECT_EQ(uploadedFloat(kCommonFov), 33);
}

TEST_F(Composition, ASceneOverrideLastsOneFrame) {
    Scene probe = {probeDraw, probePrepare, probeForward, nullptr, 0, nullptr, 0, nullptr};
    Scene plain = {sceneDoNothing, sceneDoNothing, sceneDoNothing, nullptr, 0, nullptr, 0, nullptr};
    drawScene(probe);
    // Byte offset + 4 × 10 is element 10 of the projection matrix, which depends on the near and
    // far planes. Comparing it with perspective()[10] shows which far plane each frame used.
    const float farProjection = uploadedFloat(kCommonCameraToClip + 4 * 10);
    drawScene(plain);
    const float nextProjection = uploadedFloat(kCommonCameraToClip + 4 * 10);
    EXPECT_FLOAT_EQ(farProjection, perspective(33, frameState.aspect, 0.1f, 1000000)[10]);
    EXPECT_FLOAT_EQ(nextProjection, perspective(70, frameState.aspect, 0.1f, 5000)[10]);
    EXPECT_EQ(uploadedFloat(kCommonFov), 70);
}

// A wire entry steps by showDelta at showTime before the G-buffer is bound, and its tubes are
// drawn into the G-buffer; a frame with a zero step leaves the wires where they are.
TEST_F(Composition, WireEntriesStepThenDrawTheirTubes) {
    WireEntry entry = threeHangingWires();
    Scene wired = {.wires = &entry, .wireCount = 1};
    // The position buffer's name is the test's sign that a step happened: a zero step must leave
    // it unchanged.
    const GLuint before = entry.wireSet->positionBuffer;

    frameState.showDelta = 0.0f;
    drawScene(wired);
    EXPECT_EQ(entry.wireSet->positionBuffer, before) << "a zero step moves nothing";
    EXPECT_EQ(entry.simulation->smoothedStep, 0.0f);

    frameState.showDelta = 0.05f;
    frameState.showTime = 12.0f;
    drawScene(wired);
    // Starting from a smoothed step of zero, one frame with a showDelta of 0.05 must give 0.4 ×
    // 0.05 = 0.02.
    EXPECT_FLOAT_EQ(entry.simulation->smoothedStep, 0.4f * 0.05f);
    const std::vector<float> pixels = albedo();
    int tubePixels = 0;
    // Counts pixels whose green is within 0.01 of 0.85, taken as tube colour. More than 30 shows
    // the tubes reached the G-buffer.
    for (size_t k = 0; k < pixels.size(); k += 3) tubePixels += std::fabs(pixels[k + 1] - 0.85f) < 1e-2f;
    EXPECT_GT(tubePixels, 30);
}

// A step of the history without drawing runs the frame scene's simulations and nothing
// else, with the frame clocks of its time: the wires step by the clamped change of the
// time track, and no target is bound or cleared.
TEST_F(Composition, AStepWithoutDrawingRunsOnlyTheSimulations) {
    WireEntry entry = threeHangingWires();
    Scene probe = {probeDraw, probePrepare, probeForward, &entry, 1, &sphere, 1, nullptr, probeSimulate};
    // Slot 3 of the scene table is swapped for the probe and restored at the end, so other tests
    // see the real scene.
    Scene* const tableSlot = sceneTable[3];
    sceneTable[3] = &probe;
    overrideScene(3);
    unbindRenderTarget();

    showVariables.time = 20.0f;
    // Two steps 0.05 apart in both the time track and the step time. The second step's showDelta
    // comes from the track's change.
    stepSimulations(20.0);
    showVariables.time = 20.05f;
    stepSimulations(20.05);
    EXPECT_EQ(events, (std::vector<std::string>{"simulate", "simulate"}));
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_FLOAT_EQ(frameState.showDelta, 20.05f - 20.0f);
    EXPECT_FLOAT_EQ(entry.simulation->smoothedStep, 0.4f * (20.05f - 20.0f));
    // The real clock takes the stepped time itself.
    EXPECT_EQ(frameState.realTime, 20.05f);

    overrideScene(-1);
    sceneTable[3] = tableSlot;
}

TEST_F(Composition, NullCallbacksAreSkipped) {
    Scene empty = {nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr};
    drawScene(empty);
    EXPECT_EQ(boundFramebuffer(), 0);
    // With no prepare callback, the free camera's fov 70 is what gets uploaded.
    EXPECT_EQ(uploadedFloat(kCommonFov), 70);
}

TEST_F(Composition, CommonBlockMembersSitAtTheImageOffsets) {
    SourceList* list = newSourceList();
    appendSource(list, copyEmbeddedText("common_uniforms.glsl", nullptr));
    // The vertex shader reads every Common member. An unused uniform may be inactive, and then
    // glGetUniformIndices would report GL_INVALID_INDEX for it.
    appendSource(list,
                 "#ifdef VERTEX\n"
                 "void main() { gl_Position = u_CameraToClip[0] + u_ClipToCamera[0] + u_WorldToCamera[0] +\n"
                 "  u_CameraToWorld[0] + u_WorldToClip[0] + u_ClipToWorld[0] + vec4(u_CameraPosition + u_SunPosition +\n"
                 "  u_SunDirection, u_FOV + u_Choco + u_DesignPixel) + u_ScreenSize; }\n"
                 "#endif\n"
                 "#ifdef FRAGMENT\n"
                 "out vec4 colour; void main() { colour = vec4(1.0); }\n"
                 "#endif\n");
    ShaderProgram program = {};
    buildProgram(&program, list, kProgramVertexFragment);
    ASSERT_TRUE(program.linked);
    const struct {
        const char* name;
        size_t offset;
    } members[] = {
        {"u_CameraToClip", kCommonCameraToClip},   {"u_ClipToCamera", kCommonClipToCamera},
        {"u_WorldToCamera", kCommonWorldToCamera}, {"u_CameraToWorld", kCommonCameraToWorld},
        {"u_WorldToClip", kCommonWorldToClip},     {"u_ClipToWorld", kCommonClipToWorld},
        {"u_CameraPosition", kCommonCameraPosition}, {"u_SunPosition", kCommonSunPosition},
        {"u_SunDirection", kCommonSunDirection},   {"u_ScreenSize", kCommonScreenSize},
        {"u_FOV", kCommonFov},                     {"u_Choco", kCommonChoco},
        {"u_DesignPixel", kCommonDesignPixel},
    };
    for (const auto& m : members) {
        GLuint index = GL_INVALID_INDEX;
        glGetUniformIndices(program.program, 1, &m.name, &index);
        ASSERT_NE(index, GL_INVALID_INDEX) << m.name;
        GLint offset = -1;
        glGetActiveUniformsiv(program.program, 1, &index, GL_UNIFORM_OFFSET, &offset);
        EXPECT_EQ(size_t(offset), m.offset) << m.name;
    }
    const GLuint block = glGetUniformBlockIndex(program.program, "Common");
    GLint binding = -1, size = 0;
    glGetActiveUniformBlockiv(program.program, block, GL_UNIFORM_BLOCK_BINDING, &binding);
    glGetActiveUniformBlockiv(program.program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    // Common must sit at binding 10, and the block must fit in the kCommonBytes the frame uploads.
    EXPECT_EQ(binding, 10);
    EXPECT_LE(size, int(kCommonBytes));  // the uploaded image covers the whole block
}

// Which camera a scene's frame is seen through: an override above everything, else the
// scene's own, else the tracks' key moved by the offsets; no key keeps the camera as set.
TEST_F(Composition, EachFrameIsSeenThroughTheCameraThePrecedenceGives) {
    const Vec3 offset(30, -20, 400);
    const CameraKey& key12 = cameraKeys[12];
    const CameraKey& key20 = cameraKeys[20];
    // In CameraKey order: position, up, target. This is the camera a frame falls back to when
    // nothing else applies.
    const CameraKey above = {cameraAbove().eye, cameraAbove().up, cameraAbove().target};
    const struct {
        const char* name;
        float cameraIndex;
        bool ownCamera;
        std::optional<FrameCamera> override;
        const CameraKey* seen;  // the camera the frame must be seen through
        bool offsetApplies;
    } rows[] = {
        {"the tracks' key and offsets", 12.5f, false, std::nullopt, &key12, true},
        {"no key: the camera as set", -1.5f, false, std::nullopt, &above, false},
        {"index 33: the camera as set", 33, false, std::nullopt, &above, false},
        {"the scene's own over the tracks'", 12, true, std::nullopt, &kOwnView, false},
        {"the scene's own over no key", -1.5f, true, std::nullopt, &kOwnView, false},
        {"an override over the tracks'", 12, false, keyCamera(20), &key20, false},
        {"an override over the scene's own", 12, true, keyCamera(20), &key20, false},
        {"an override that keeps the camera as set", 12, true, kKeepCamera, &above, false},
    };
    Scene scene = {.prepareCallback = ownCameraPrepare};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        useFreeCamera(cameraAbove());
        showVariables.cameraIndex = row.cameraIndex;
        showVariables.cameraOffset = offset;
        bringsOwnCamera = row.ownCamera;
        overrideCamera(row.override);
        // A copy of the tracks' values, to show that drawScene reads showVariables without writing
        // them.
        const ShowVariables tracks = showVariables;
        drawScene(scene);

        const CameraKey& seen = *row.seen;
        const Mat4 expected = lookAt(seen.position, seen.target, seen.up, row.offsetApplies ? offset : Vec3(0.0f));
        const Mat4 view = uploadedView();
        for (int i = 0; i < 16; ++i) EXPECT_EQ(view[i], expected[i]) << "element " << i;
        // The position is compared directly only when no offset moves the eye.
        if (!row.offsetApplies) {
            EXPECT_EQ(uploadedFloat(kCommonCameraPosition), seen.position.x);
            EXPECT_EQ(uploadedFloat(kCommonCameraPosition + 8), seen.position.z);
        }
        EXPECT_EQ(std::memcmp(&showVariables, &tracks, sizeof tracks), 0) << "the tracks' values were written";
        EXPECT_EQ(frameState.camera.key, nullptr) << "the frame's camera outlived the frame";
        // The frame's camera does not change the free camera's eye.
        EXPECT_EQ(frameState.eye.x, cameraAbove().eye.x);
    }
}

// A scene's own camera lasts for its frame: the next scene drawn is seen through the tracks'.
TEST_F(Composition, ASceneCameraDoesNotLeakIntoTheNextScene) {
    // No override, so the second scene falls through to the tracks' key 12 with its offset.
    overrideCamera(std::nullopt);
    showVariables.cameraIndex = 12;
    showVariables.cameraOffset = Vec3(30, -20, 400);
    Scene own = {.prepareCallback = ownCameraPrepare};
    Scene plain = {};
    bringsOwnCamera = true;
    drawScene(own);
    // The first frame was seen from kOwnView, which has x 700.
    EXPECT_EQ(uploadedFloat(kCommonCameraPosition), kOwnView.position.x);
    drawScene(plain);
    const CameraKey& key = cameraKeys[12];
    const Mat4 expected = lookAt(key.position, key.target, key.up, Vec3(30, -20, 400));
    const Mat4 view = uploadedView();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(view[i], expected[i]) << "element " << i;
    EXPECT_EQ(showVariables.cameraIndex, 12.0f);
    EXPECT_EQ(showVariables.cameraOffset.z, 400.0f);
}
