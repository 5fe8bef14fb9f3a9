// The offline shader check: every program the show builds, stage by stage, through
// glslangValidator.
//
// How it works: a program-build observer (setProgramBuildObserver, gpu/program.h) records
// the texts of every buildProgram call while the test runs the show's own start-up
// (initSync, then initShow, exactly as start-up does) and then builds the include
// combinations of the shared GLSL files that the show's programs use. Nothing here lists
// the show's programs: a program added to the show's start-up is checked by the next run.
// For each recorded program and each stage of its kind, "#version 450\n" + the stage
// define + its texts (the embedded CR LF texts, as the driver gets them) go to a file that
// `glslangValidator -S vert|geom|frag|comp` must accept without an error or a warning.
// Mesa's messages for the same builds ("GLSL: ..." and "GLSL PROG: ...") fail it too.
#include "gpu/program.h"
#include "passes/wires.h"
#include "resources/embedded.h"
#include "scenes/show.h"
#include "sync/sync.h"
#include "gl_test_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct RecordedProgram {
    std::vector<std::string> texts;  // the list's own texts, without the two reserved slots
    ProgramKind kind;
};

std::vector<RecordedProgram> g_recorded;

void recordBuild(const SourceList* list, ProgramKind kind) {
    RecordedProgram program{{}, kind};
    for (int i = 2; i < list->count; ++i) program.texts.emplace_back(list->texts[i] ? list->texts[i] : "");
    g_recorded.push_back(program);
}

struct Stage {
    const char* define;
    const char* validatorName;
};

std::vector<Stage> stagesOf(ProgramKind kind) {
    const Stage vertex{"#define VERTEX\n", "vert"}, fragment{"#define FRAGMENT\n", "frag"},
        compute{"#define COMPUTE\n", "comp"};
    if (kind == kProgramCompute) return {compute};
    return {vertex, fragment};
}

// The embedded name of a text, for messages.
std::string nameOf(const std::string& text) {
    for (int i = 0; i < embeddedFileCount; ++i) {
        const EmbeddedFile& file = embeddedFiles[i];
        if (size_t(file.size) == text.size() && std::memcmp(file.bytes, text.data(), text.size()) == 0) return file.name;
    }
    return "(a text not in the table)";
}

std::string describe(const RecordedProgram& program) {
    std::string names;
    for (const std::string& text : program.texts) names += (names.empty() ? "" : ", ") + nameOf(text);
    return names;
}

// Messages give lines of the assembled source ("0:<line>"); this appends the text and
// its own line to each, e.g. "ERROR: 0:612: ... [terrain_coast.glsl:40]". The version
// line and the stage define are lines 1 and 2.
std::string locateLines(const RecordedProgram& program, const std::string& messages) {
    std::vector<std::pair<int, std::string>> starts;  // first line of each text, its name
    int line = 3;
    for (const std::string& text : program.texts) {
        starts.emplace_back(line, nameOf(text));
        line += int(std::count(text.begin(), text.end(), '\n'));
    }
    std::string out;
    std::istringstream in(messages);
    for (std::string message; std::getline(in, message);) {
        out += message;
        const size_t at = message.find(" 0:");
        if (at != std::string::npos) {
            const int n = std::atoi(message.c_str() + at + 3);
            for (size_t k = starts.size(); k-- > 0;) {
                if (starts[k].first > n) continue;
                out += " [" + starts[k].second + ":" + std::to_string(n - starts[k].first + 1) + "]";
                break;
            }
        }
        out += "\n";
    }
    return out;
}

// Runs glslangValidator once over all `sources` of one stage (one process per stage keeps
// the check fast) and returns each source's own messages, empty when it passed. The
// validator prints each file name on a line of its own, followed by that file's messages.
struct StageValidation {
    int exitCode;  // 127: the validator is not installed
    std::vector<std::string> messages;
};

StageValidation validateStage(const char* stage, const std::vector<std::string>& sources) {
    StageValidation result{-1, std::vector<std::string>(sources.size())};
    std::vector<std::string> paths;
    std::string command = std::string("glslangValidator -S ") + stage;
    for (const std::string& source : sources) {
        char path[] = "/tmp/vesmarika_glslang_XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) return result;
        FILE* file = fdopen(fd, "wb");
        std::fwrite(source.data(), 1, source.size(), file);
        std::fclose(file);
        paths.emplace_back(path);
        command += std::string(" ") + path;
    }
    command += " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
        const int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    for (const std::string& path : paths) std::remove(path.c_str());

    int current = -1;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        bool isName = false;
        for (size_t k = 0; k < paths.size(); ++k) {
            if (line == paths[k]) current = int(k), isName = true;
        }
        if (!isName && current >= 0 && !line.empty()) result.messages[size_t(current)] += line + "\n";
        if (!isName && current < 0 && !line.empty() && !sources.empty()) result.messages[0] += line + "\n";
    }
    return result;
}

bool complained(const std::string& messages) {
    return messages.find("ERROR") != std::string::npos || messages.find("WARNING") != std::string::npos;
}

// Trivial program sources for the include combinations, one per way a program uses them.
const char* const kPassSource =
    "#ifdef VERTEX\nPP_VERT\n#endif\n"
    "#ifdef FRAGMENT\nin vec2 UV;\nout vec4 out_Color;\nvoid main() { out_Color = vec4(UV, 0.0, 1.0); }\n#endif\n";
const char* const kTerrainSource =
    "#ifdef VERTEX\nTER_VERT\n#endif\n"
    "#ifdef FRAGMENT\nin vec2 UV;\nin vec3 rayOrigin;\nin vec3 rayDirection;\nout vec4 out_Color;\n"
    "void main() { out_Color = vec4(common_sky(rayOrigin, normalize(rayDirection), u_SunDirection), 1.0); }\n#endif\n";
const char* const kOwnVertexSource =
    "#ifdef VERTEX\nlayout(location = 0) in vec4 in_Position;\n"
    "void main() { gl_Position = u_WorldToClip * vec4(in_Position.xyz, 1.0); }\n#endif\n"
    "#ifdef FRAGMENT\nout vec4 out_Color;\n"
    "void main() { out_Color = vec4(common_sky(u_CameraPosition, vec3(0.0, 1.0, 0.0), u_SunDirection), 1.0); }\n#endif\n";
const char* const kComputeSource =
    "layout(local_size_x = 512) in;\n"
    "layout(std430, binding = 0) buffer Points { vec4 points[]; };\n"
    "void main() { uint i = gl_GlobalInvocationID.x; points[i].xyz += common_curlNoise(points[i].xyz, 0.001); }\n";
const char* const kShapeSource =
    "int materialID;\n"
    "float fScene(in vec3 p, in float lod) { return fBox(p, vec3(1.0)); }\n"
    "float fSceneCheap(in vec3 p, in float lod) { return fScene(p, lod); }\n";

struct IncludeCombination {
    const char* role;
    std::vector<const char*> includes;  // embedded files, in list order
    std::vector<const char*> sources;   // texts after them
    ProgramKind kind;
};

// The includes of a bounded SDF object's program followed by `sources`.
std::vector<const char*> sdfObjectList(std::vector<const char*> sources) {
    std::vector<const char*> list = {"common_hg_sdf.glsl", "common_noise.glsl", "common_sdf.glsl",
                                     "common_uniforms.glsl", "common_functions.glsl"};
    list.insert(list.end(), sources.begin(), sources.end());
    return list;
}

// The include lists of the show's program kinds, in their orders, and the embedded program
// sources that no part of the show builds, each in the list its kind is built from.
const IncludeCombination kCombinations[] = {
    {"bounded SDF object", sdfObjectList({}), {kShapeSource, kOwnVertexSource}, kProgramVertexFragment},
    {"main terrain",
     {"common_uniforms.glsl", "common_functions.glsl", "common_noise.glsl", "common_hg_sdf.glsl"},
     {kTerrainSource},
     kProgramVertexFragment},
    {"generated terrain texture", {"common_functions.glsl", "common_noise.glsl"}, {kPassSource}, kProgramVertexFragment},
    {"baked texture, depth of field, bright pass, copy", {"common_functions.glsl"}, {kPassSource}, kProgramVertexFragment},
    {"shading",
     {"common_functions.glsl", "common_noise.glsl", "common_hg_sdf.glsl", "common_uniforms.glsl"},
     {kPassSource},
     kProgramVertexFragment},
    {"final pass", {"common_functions.glsl", "common_noise.glsl", "common_uniforms.glsl"}, {kPassSource},
     kProgramVertexFragment},
    {"FXAA", {"common_functions.glsl", "common_uniforms.glsl"}, {kPassSource}, kProgramVertexFragment},
    {"flare ghosts and streaks", {"common_noise.glsl", "common_uniforms.glsl", "common_functions.glsl"}, {kPassSource},
     kProgramVertexFragment},
    {"flock and wire rendering", {"common_uniforms.glsl", "common_functions.glsl"}, {kOwnVertexSource},
     kProgramVertexFragment},
    {"silhouettes", {"common_uniforms.glsl", "common_noise.glsl", "common_functions.glsl"}, {kOwnVertexSource},
     kProgramVertexFragment},
    {"flock simulation", {"common_noise.glsl"}, {kComputeSource}, kProgramCompute},
    {"wire simulation", {"common_hg_sdf.glsl", "common_noise.glsl", "common_uniforms.glsl"}, {kComputeSource},
     kProgramCompute},
    {"unused shape", sdfObjectList({"plane_sdf.glsl", "bounded_sdf_render.glsl"}), {}, kProgramVertexFragment},
    {"unused shape", sdfObjectList({"reminder_sdf.glsl", "bounded_sdf_render.glsl"}), {}, kProgramVertexFragment},
    {"unused shape", sdfObjectList({"telephone_tower_sdf.glsl", "bounded_sdf_render.glsl"}), {}, kProgramVertexFragment},
    {"unused shape", sdfObjectList({"towers_sdf.glsl", "bounded_sdf_render.glsl"}), {}, kProgramVertexFragment},
    {"unused height painter", {"common_functions.glsl", "common_noise.glsl", "terrain_zoft_buf_a.glsl"}, {},
     kProgramVertexFragment},
    {"unused height painter", {"common_functions.glsl", "common_noise.glsl", "terrain_reminder_height.glsl"}, {},
     kProgramVertexFragment},
};

void buildIncludeCombinations() {
    for (const IncludeCombination& combination : kCombinations) {
        SourceList* list = newSourceList();
        for (const char* name : combination.includes) {
            int size = 0;
            EXPECT_NE(findEmbeddedFile(name, &size), nullptr) << combination.role << ": " << name;
            appendSource(list, copyEmbeddedText(name, nullptr));
        }
        for (const char* source : combination.sources) appendSource(list, source);
        ShaderProgram program{};
        buildProgram(&program, list, combination.kind);
        EXPECT_TRUE(program.linked) << combination.role;
        destroyProgram(&program);
    }
}

// Every wire program through the wire pass's own builders: all four force sources, also
// those that no scene of the start-up uses (yet).
const char* const kWireForceSources[] = {"wires_standard.glsl", "wires_phone.glsl", "wires_center.glsl",
                                         "wires_center_hor.glsl"};
constexpr size_t kWirePrograms = std::size(kWireForceSources) + 2;  // and the geometry and render programs

void buildWirePrograms() {
    for (const char* source : kWireForceSources) {
        const WireSimulation* simulation = createWireSimulation({.forceSource = source, .usesCentres = true});
        EXPECT_TRUE(simulation->program.linked) << source;
    }
    const WireRenderer* renderer = createWireRenderer(0, 2.0f, kWireFogSky);
    EXPECT_TRUE(renderer->geometryProgram.linked);
    EXPECT_TRUE(renderer->renderProgram.linked);
}

std::vector<std::string> linesWith(const std::string& text, const char* what) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(what) != std::string::npos) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(ShaderOfflineCheck, EveryProgramTheShowBuildsPassesGlslangValidator) {
    ensureGlContext();
    g_recorded.clear();
    const ProgramBuildObserver previous = setProgramBuildObserver(recordBuild);
    const std::string console = captureConsole([] {
        initSync();
        initShow(windowWidth, windowHeight);
    });
    const size_t showPrograms = g_recorded.size();
    const std::string combinationConsole = captureConsole([] {
        buildIncludeCombinations();
        buildWirePrograms();
    });
    setProgramBuildObserver(previous);

    EXPECT_EQ(g_recorded.size(), showPrograms + std::size(kCombinations) + kWirePrograms);
    for (const std::string& line : linesWith(console + combinationConsole, "GLSL"))
        ADD_FAILURE() << "driver message: " << line;

    // Programs built more than once from the same texts (one per object or texture) are
    // validated once.
    struct StageSources {
        std::vector<std::string> sources;
        std::vector<const RecordedProgram*> owners;
    };
    StageSources stages[4];  // vert, geom, frag, comp
    const char* const stageNames[4] = {"vert", "geom", "frag", "comp"};
    std::set<std::string> seen;
    for (const RecordedProgram& program : g_recorded) {
        for (const Stage& stage : stagesOf(program.kind)) {
            std::string source = std::string("#version 450\n") + stage.define;
            for (const std::string& text : program.texts) source += text;
            if (!seen.insert(source).second) continue;
            for (int k = 0; k < 4; ++k) {
                if (std::strcmp(stageNames[k], stage.validatorName) != 0) continue;
                stages[k].sources.push_back(source);
                stages[k].owners.push_back(&program);
            }
        }
    }
    size_t validated = 0;
    for (int k = 0; k < 4; ++k) {
        if (stages[k].sources.empty()) continue;
        const StageValidation result = validateStage(stageNames[k], stages[k].sources);
        ASSERT_NE(result.exitCode, 127) << "glslangValidator is missing (Debian package glslang-tools)";
        bool anyComplaint = false;
        for (size_t i = 0; i < stages[k].sources.size(); ++i) {
            const bool bad = complained(result.messages[i]);
            anyComplaint |= bad;
            EXPECT_FALSE(bad) << "program [" << describe(*stages[k].owners[i]) << "], stage " << stageNames[k]
                              << ":\n"
                              << locateLines(*stages[k].owners[i], result.messages[i]);
        }
        EXPECT_TRUE(result.exitCode == 0 || anyComplaint) << "glslangValidator exit " << result.exitCode;
        validated += stages[k].sources.size();
    }
    EXPECT_GT(validated, 0u);
    std::printf("offline check: %zu programs built by the show start-up, %zu include combinations, %zu stage "
                "sources validated\n",
                showPrograms, std::size(kCombinations), validated);
}

TEST(ShaderOfflineCheck, TheValidatorReportsEachBrokenStageOnItsOwn) {
    // The check is only as good as its failure path: in one run, an undefined call and a
    // fragment-only built-in in a vertex stage are reported against their own sources,
    // and the good sources around them pass.
    const std::string good = "#version 450\n#define VERTEX\nvoid main() { gl_Position = vec4(1.0); }\n";
    const StageValidation result = validateStage(
        "vert", {good, "#version 450\n#define VERTEX\nvoid main() { undefined(); }\n", good + "\n",
                 "#version 450\n#define VERTEX\nvoid main() { gl_Position = gl_FragCoord; }\n"});
    ASSERT_NE(result.exitCode, 127) << "glslangValidator is missing (Debian package glslang-tools)";
    EXPECT_NE(result.exitCode, 0);
    EXPECT_FALSE(complained(result.messages[0])) << result.messages[0];
    EXPECT_TRUE(complained(result.messages[1])) << result.messages[1];
    EXPECT_FALSE(complained(result.messages[2])) << result.messages[2];
    EXPECT_TRUE(complained(result.messages[3])) << result.messages[3];
}
