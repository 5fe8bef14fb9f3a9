// vesmarika-capture --gl-debug over every registered scene: from the capture's start-up
// to its frame, not one GL error.
#include "scenes/scene_registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Runs the capture program with --gl-debug; returns what it printed (both streams).
std::string captureWithGlDebug(const std::string& arguments, int* exitCode) {
    const std::string command = std::string(BINARY_DIR) + "/vesmarika-capture --gl-debug " + arguments + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *exitCode = pclose(pipe);
    return out;
}

// One capture a scene (its own start-up each: GL errors of the start-up count too), at a
// time the tracks give the show's own content.
class GlDebugCapture : public ::testing::TestWithParam<int> {};

TEST_P(GlDebugCapture, SceneDrawsWithoutGlErrors) {
    const int scene = sceneModules[GetParam()].tableIndex;
    const std::string png = "/tmp/vesmarika_gl_debug_scene" + std::to_string(scene) + "_" + std::to_string(getpid()) + ".png";
    int exitCode = -1;
    const std::string out = captureWithGlDebug(
        "--size 160x90 --time 30 --scene " + std::to_string(scene) + " --out " + png, &exitCode);
    std::remove(png.c_str());
    EXPECT_EQ(exitCode, 0) << out;
    EXPECT_EQ(out.find("GL error:"), std::string::npos) << out;
    EXPECT_NE(out.find("\nGL errors: 0\r\n"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(RegisteredScenes, GlDebugCapture, ::testing::Range(0, sceneModuleCount));

}  // namespace
