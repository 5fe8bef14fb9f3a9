#include "programs/host_report.h"

#include "capture_version.h"  // generated at build time: VESMARIKA_VERSION
#include "platform/gl.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

namespace {

std::string glText(GLenum name) {
    const char* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// The version that follows `word` in text ("Mesa 22.3.6" gives 22.3.6), or "none".
std::string versionAfter(const std::string& text, const char* word) {
    std::smatch match;
    const std::regex pattern(std::string(word) + " ([0-9][0-9A-Za-z.~+-]*[0-9A-Za-z])");
    return std::regex_search(text, match, pattern) ? match[1].str() : "none";
}

// The instruction-set extensions of the processor's "flags" line that change what
// llvmpipe's code rounds to, in a fixed order; AVX-512 is left out (on or off, the same
// bytes).
std::string processorExtensions() {
    static const char* const kExtensions[] = {"sse4_1", "sse4_2", "avx", "avx2", "fma", "f16c"};
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string flags;
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("flags", 0) == 0) {
            flags = line.substr(line.find(':') + 1) + " ";
            break;
        }
    std::string found;
    for (const char* extension : kExtensions)
        if (flags.find(std::string(" ") + extension + " ") != std::string::npos)
            found += (found.empty() ? "" : " ") + std::string(extension);
    if (found.empty()) found = "none";
    // Mesa's software driver takes its view of the processor from this variable when set.
    if (const char* override = std::getenv("GALLIUM_OVERRIDE_CPU_CAPS"); override && *override)
        found += std::string(" (GALLIUM_OVERRIDE_CPU_CAPS=") + override + ")";
    return found;
}

}  // namespace

void printHostReport() {
    const std::string renderer = std::regex_replace(glText(GL_RENDERER), std::regex(", [0-9]+ bits"), "");
    const std::string version = glText(GL_VERSION);
    std::printf("version: %s\n", VESMARIKA_VERSION);
    std::printf("vendor: %s\n", glText(GL_VENDOR).c_str());
    std::printf("renderer: %s\n", renderer.c_str());
    std::printf("GL version: %s\n", version.c_str());
    std::printf("GLSL version: %s\n", glText(GL_SHADING_LANGUAGE_VERSION).c_str());
    std::printf("Mesa: %s\n", versionAfter(version, "Mesa").c_str());
    std::printf("LLVM: %s\n", versionAfter(renderer, "LLVM").c_str());
    std::printf("processor: %s\n", processorExtensions().c_str());
    std::fflush(stdout);
}
