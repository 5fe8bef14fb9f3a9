// vesmarika-post-timing: times the post-processing chain on a synthetic scene and saves
// the picture. Run by hand (it is not part of the build's outputs or the tests):
//
//   vesmarika-post-timing [width height [frames [picture.ppm]]]
//
// Opens a window of the given size (1280 x 720 by default), builds the chain in the
// show's start-up order, fills the G-buffer with an analytic scene (a checkered floor, a
// gold and a red sphere, a glowing sphere and a sky with a sun disc), draws the title into
// the text target, opens the streak door to 0.6 and renders. Prints the median time per
// frame of the whole chain and of each pass (glFinish before and after each measured
// call), then writes the window's picture as a binary PPM when a path is given. Beside
// the wall time it prints the process's CPU time over the same span, the rasteriser's
// threads included: on a machine shared with other work the CPU time moves much less
// than the wall time, so it is the steadier figure to compare two builds by.
#include "host/module_initialisers.h"
#include "gpu/program.h"
#include "gpu/window.h"
#include "passes/mesh.h"
#include "passes/text_overlay.h"
#include "passes/textures.h"
#include "platform/gl.h"
#include "post/bloom.h"
#include "post/depth_of_field.h"
#include "post/final_pass.h"
#include "post/lens_flares.h"
#include "post/lens_textures.h"
#include "post/post_chain.h"
#include "post/post_variables.h"
#include "post/shading.h"
#include "resources/embedded.h"
#include "runtime/console.h"
#include "scenes/show.h"
#include "timing_costs.h"
#include "view/camera.h"
#include "view/frame_state.h"
#include "view/frame_targets.h"
#include "view/math.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>


namespace {

const char* kSceneSource = R"(
#ifdef VERTEX
layout(location = 0) in vec4 in_QuadCoord;
out vec2 ndc;
void main() { gl_Position = vec4(in_QuadCoord.xy, 0.0, 1.0); ndc = in_QuadCoord.xy; }
#endif
#ifdef FRAGMENT
in vec2 ndc;
GBUFFER_OUTPUTS
const vec4 SPHERES[3] = vec4[](vec4(-60.0, 30.0, 0.0, 30.0), vec4(20.0, 22.0, 40.0, 22.0), vec4(70.0, 20.0, 150.0, 8.0));
float hitSphere(vec3 ro, vec3 rd, vec4 s) {
    vec3 oc = ro - s.xyz;
    float b = dot(oc, rd), c = dot(oc, oc) - s.w * s.w, h = b * b - c;
    return h < 0.0 ? 1e9 : -b - sqrt(h);
}
void main() {
    vec4 farPoint = u_ClipToWorld * vec4(ndc, 0.99, 1.0);
    vec3 ro = u_CameraPosition;
    vec3 rd = normalize(farPoint.xyz / farPoint.w - ro);
    vec3 sun = normalize(u_SunDirection);
    float t = 1e9;
    int id = -1;
    if (rd.y < 0.0) { t = -ro.y / rd.y; id = 0; }
    for (int i = 0; i < 3; ++i) {
        float ts = hitSphere(ro, rd, SPHERES[i]);
        if (ts > 0.0 && ts < t) { t = ts; id = i + 1; }
    }
    out_Specular = vec3(1.0);
    out_AO = 1.0;
    if (id < 0) {
        vec3 sky = mix(vec3(0.6, 0.7, 0.9), vec3(0.15, 0.25, 0.6), rd.y) + 60.0 * pow(max(dot(rd, sun), 0.0), 4000.0);
        out_Albedo = sky; out_Normal = vec3(0.5, 1.0, 0.5); out_RME = vec3(0.0, 0.0, 1.0);
        gl_FragDepth = 1.0;
        return;
    }
    vec3 p = ro + t * rd;
    vec3 n = id == 0 ? vec3(0.0, 1.0, 0.0) : normalize(p - SPHERES[id - 1].xyz);
    vec2 cell = floor(p.xz / 40.0);
    if (id == 0) { out_Albedo = mod(cell.x + cell.y, 2.0) == 0.0 ? vec3(0.6) : vec3(0.25); out_RME = vec3(1.0, 0.0, 0.0); }
    if (id == 1) { out_Albedo = vec3(1.0, 0.75, 0.3); out_RME = vec3(0.3, 1.0, 0.0); }
    if (id == 2) { out_Albedo = vec3(0.8, 0.1, 0.1); out_RME = vec3(0.4, 0.0, 0.0); }
    if (id == 3) { out_Albedo = vec3(40.0, 25.0, 12.0); out_RME = vec3(0.0, 0.0, 1.0); }
    out_Normal = 0.5 * n + 0.5;
    vec4 clip = u_WorldToClip * vec4(p, 1.0);
    gl_FragDepth = 0.5 * clip.z / clip.w + 0.5;
}
#endif
)";

ShaderProgram sceneProgram;
void uploadCommon() {
    const Vec3 eye(0, 60, 300), target(0, 30, 0), up(0, 1, 0);
    const Mat4 view = lookAt(eye, target, up, Vec3(0));
    const Mat4 projection = perspective(70.0f, float(windowWidth) / float(windowHeight), 0.1f, 5000.0f);
    const Mat4 worldToClip = multiply(projection, view);
    const Mat4 clipToWorld = inverse(worldToClip);
    uint8_t image[1024] = {};
    std::memcpy(image + kCommonWorldToClip, worldToClip.m, 64);
    std::memcpy(image + kCommonClipToWorld, clipToWorld.m, 64);
    std::memcpy(image + kCommonCameraPosition, &eye, sizeof(eye));
    const float sun[3] = {3000.0f, 2500.0f, -8000.0f};  // the shading lights from this point
    std::memcpy(image + kCommonSunDirection, sun, sizeof(sun));
    const float screen[4] = {float(windowWidth), float(windowHeight), 10.0f, 10.0f};
    std::memcpy(image + kCommonScreenSize, screen, sizeof(screen));
    glBindBuffer(GL_UNIFORM_BUFFER, frameState.commonBuffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(image), image, GL_STATIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void drawSyntheticScene() {
    bindRenderTarget(&gbufferTarget, GL_FRAMEBUFFER);
    setViewport(&gbufferTarget);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthFunc(GL_ALWAYS);
    glUseProgram(sceneProgram.program);
    bindCommon();
    drawMesh(frameState.quadMesh, GL_TRIANGLES);
    glDepthFunc(GL_LESS);

    bindRenderTarget(&textTarget, GL_FRAMEBUFFER);
    setViewport(&textTarget);
    glClear(GL_COLOR_BUFFER_BIT);
    textOverlayFade = 1.0f;
    drawShowText(1);
    bindRenderTarget(&forwardTarget, GL_FRAMEBUFFER);
    glClear(GL_COLOR_BUFFER_BIT);
    unbindRenderTarget();
}

void writePicture(const char* path) {
    std::vector<unsigned char> pixels(size_t(windowWidth) * size_t(windowHeight) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    FILE* file = std::fopen(path, "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", windowWidth, windowHeight);
    for (int y = windowHeight - 1; y >= 0; --y) std::fwrite(&pixels[size_t(y) * size_t(windowWidth) * 3], 1, size_t(windowWidth) * 3, file);
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 1280;
    const int height = argc > 2 ? std::atoi(argv[2]) : 720;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 20;
    runModuleInitialisers();
    initConsoleStreams();
    showWindow = createWindow(width, height, kWindowed);
    glEnable(GL_DEPTH_TEST);

    startUpFrame(windowWidth, windowHeight);
    uploadCommon();
    startUpPostChain();
    createTextFont();
    SourceList* list = newSourceList();
    appendSource(list, copyEmbeddedText("common_uniforms.glsl", nullptr));
    appendSource(list, copyEmbeddedText("common_functions.glsl", nullptr));
    appendSource(list, kSceneSource);
    buildProgram(&sceneProgram, list, kProgramVertexFragment);

    frameState.letterbox = 0.74f;
    postVariables.siloDoor = 0.6f;
    postVariables.textIndex = 1.0f;
    postVariables.chromaticAberration = 8.0f;
    lensFlareVariables.streakWeight = 0.09f;  // strong enough for the streaks to show after 8 passes
    drawSyntheticScene();
    std::printf("first frame (compiles the programs): %.1f ms\n", measure(renderPostChain).wallMs);
    for (int i = 0; i < 2; ++i) renderPostChain();

    std::vector<Cost> chain;
    for (int i = 0; i < frames; ++i) chain.push_back(measure(renderPostChain));
    const Cost chainMedian = median(chain);
    std::printf("post chain at %d x %d: median %.1f ms (cpu %.1f ms) over %d frames\n", width, height,
                chainMedian.wallMs, chainMedian.cpuMs, frames);

    uint32_t levels[3];
    const struct {
        const char* name;
        std::function<void()> run;
    } passes[] = {
        {"shading", shadeGBuffer},
        {"depth of field", [] { applyDepthOfField(texture(&shadingTarget, 0), texture(&shadingTarget, 2)); }},
        {"bright pass", brightPass},
        {"bloom blur", [&] { blurBloom(texture(&brightTarget, 0), int(postVariables.bloomPasses)); getBloomTextures(levels, 3); }},
        {"flares and streaks", [&] { renderLensFlares(texture(&shadingTarget, 0), levels, 3); }},
        {"final pass and FXAA", renderFinalPass},
    };
    std::vector<Cost> times[6];
    for (int i = 0; i < frames; ++i)
        for (int p = 0; p < 6; ++p) times[p].push_back(measure(passes[p].run));
    for (int p = 0; p < 6; ++p) {
        const Cost t = median(times[p]);
        std::printf("  %-20s %.1f ms (cpu %.1f ms)\n", passes[p].name, t.wallMs, t.cpuMs);
    }

    if (argc > 4) writePicture(argv[4]);
    return 0;
}
