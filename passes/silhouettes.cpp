/*
 * Makes and draws the distant walking-animal billboards. createSilhouettes copies the frame
 * textures and the slot table, builds the program and, on its first call only, ties the shared
 * placement's x and z to sync variables. drawSilhouettes uploads that shared placement, then for
 * each drawn slot picks two consecutive frames from real time and draws the full-screen quad.
 * silhouettePlacement is one global, so moving it through sync moves every renderer's billboards.
 */
#include "passes/silhouettes.h"

#include "gpu/program.h"
#include "passes/mesh.h"
#include "platform/gl.h"
#include "runtime/runtime.h"
#include "sync/sync.h"
#include "view/camera.h"
#include "view/frame_state.h"

// The x and z here equal the start values given to bindSyncVariables, so the placement is the same
// before and after the first binding.
SilhouettePlacement silhouettePlacement = {
    {13838.861f, -8.0f, 5336.492f, 151.246f},
    {0.0f, 0.0f, -1.0f, 436.0f},
};

namespace {

// The walk cycle advances six frames per second of real time.
constexpr float kFramesPerSecond = 6.0f;
constexpr int kFramesPlayed[2] = {8, 7};  // set 1's eighth frame is never shown

// Keeps the shared placement bound only once, however many renderers are made.
bool placementBound = false;

}  // namespace

SilhouetteRenderer* createSilhouettes(const char* heightSourceName, const uint32_t* frameSet0,
                                      const uint32_t* frameSet1, const int32_t* slots) {
    SilhouetteRenderer* renderer = static_cast<SilhouetteRenderer*>(memAllocZeroed(1, sizeof(SilhouetteRenderer)));
    renderer->heightSourceName = heightSourceName;
    // The sizes come from the fields (8 names per set, 10 slots), so the caller's arrays must hold
    // at least that many. Because they are copied, those arrays need not outlive the renderer.
    memCopy(renderer->frameSets[0], frameSet0, sizeof(renderer->frameSets[0]));
    memCopy(renderer->frameSets[1], frameSet1, sizeof(renderer->frameSets[1]));
    memCopy(renderer->slots, slots, sizeof(renderer->slots));
    buildSilhouetteProgram(renderer);
    if (!placementBound) {
        float* origin = silhouettePlacement.planeOriginAndScale;
        bindSyncVariables({{"slh_x", &origin[0], 13838.861f}, {"slh_z", &origin[2], 5336.492f}});
        placementBound = true;
    }
    return renderer;
}

void buildSilhouetteProgram(SilhouetteRenderer* renderer) {
    ShaderProgram* program = &renderer->program;
    // A program name of 0 means nothing has been built yet. Otherwise the old program is deleted
    // before the record is reset, so a rebuild does not keep two programs.
    if (program->program != 0) destroyProgram(program);
    *program = ShaderProgram{};
    buildEmbeddedProgram(program,
                         {"common_uniforms.glsl", "common_noise.glsl", "common_functions.glsl",
                          renderer->heightSourceName, "silhouette_render.glsl"},
                         kProgramVertexFragment);
}

void drawSilhouettes(const SilhouetteRenderer* renderer, uint32_t texture0) {
    useProgram(&renderer->program);
    bindCommon();
    glUniform4fv(kSilhouettePlaneOriginAndScale, 1, silhouettePlacement.planeOriginAndScale);
    glUniform4fv(kSilhouetteDirAndStep, 1, silhouettePlacement.dirAndStep);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture0);

    // Worked case: realTime 1.25 gives a = 7.5, whole = 7 and a mix of 0.5. Billboard 3 on set 1
    // then shows frame (7+3)%7 = 3 blended toward frame 4, and on set 0 frame 10%8 = 2 blended
    // toward frame 3.
    const float a = kFramesPerSecond * frameState.realTime;
    const int whole = int(a);
    glUniform1f(kSilhouetteAnimationMix, a - float(whole));
    for (int i = kFirstDrawnSilhouette; i < kSilhouetteSlots; ++i) {
        const int set = renderer->slots[i];
        // Slot -1, and any value other than 0 or 1, is skipped.
        if (set != 0 && set != 1) continue;
        const int frames = kFramesPlayed[set];
        // Adding i offsets each billboard's cycle, so neighbours do not step in unison.
        const int frame = (whole + i) % frames;
        glActiveTexture(GL_TEXTURE0 + kSilhouetteFrameUnit);
        glBindTexture(GL_TEXTURE_2D, renderer->frameSets[set][frame]);
        glActiveTexture(GL_TEXTURE0 + kSilhouetteFrameUnit + 1);
        // The next frame wraps too, so set 1 blends from frame 6 back to 0 and never reaches frame
        // 7.
        glBindTexture(GL_TEXTURE_2D, renderer->frameSets[set][(frame + 1) % frames]);
        glUniform1f(kSilhouetteIndex, float(i));
        drawMesh(frameState.quadMesh, GL_TRIANGLES);
    }
    // The frame textures stay bound on units 10 and 11. Only the active unit is set back to 0 for
    // later binds.
    glActiveTexture(GL_TEXTURE0);
    unbindCommon();
}
