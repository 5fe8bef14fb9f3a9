/*
 * Builds GL shader programs from linked lists of source texts. Each stage compile fills the first
 * two slots with the version line and a stage define, then links, and prints any log that says
 * something. While recording is on, every build is remembered with its list and kind.
 * rebuildProgramsUsing can then swap a changed embedded source into every list that names it,
 * build one program at once and mark the other linked ones stale. useProgram rebuilds a stale
 * program just before binding it. Rebuilds go through a trial record, so the old GL program
 * survives a failing edit.
 */
#include "gpu/program.h"

#include "platform/gl.h"
#include "resources/embedded.h"
#include "runtime/console.h"
#include "runtime/runtime.h"

#include <cstring>

namespace {

// Size of the stack buffers that receive compile and link logs; GL cuts longer logs to fit.
constexpr int kInfoLogBytes = 3500;

ProgramBuildObserver g_buildObserver = nullptr;

// The builds remembered for rebuilding, one entry per program record.
struct RecordedBuild {
    ShaderProgram* program;
    SourceList* list;
    ProgramKind kind;
    bool quiet;  // its change's compiler message was printed already: not again for this one
};
// Set by recordProgramBuilds; rebuildRecorded turns it off around its trial build.
bool g_recordBuilds = false;
bool g_quietBuilds = false;  // compiler and linker messages not printed
// rebuildProgramsUsing compares this before and after each build to tell whether the change
// already printed a message.
int g_buildMessages = 0;     // messages printed so far
// Grown one entry at a time; forgetBuild fills a gap with the last entry, so the order is not
// kept.
RecordedBuild* g_builds = nullptr;
int g_buildCount = 0;

// A program already remembered gets its list and kind replaced and its quiet mark cleared, so each
// record appears at most once. When growing fails, the build is simply not remembered.
void rememberBuild(ShaderProgram* program, SourceList* list, ProgramKind kind) {
    for (int i = 0; i < g_buildCount; ++i) {
        if (g_builds[i].program == program) {
            g_builds[i] = {program, list, kind, false};
            return;
        }
    }
    void* grown = memRealloc(g_builds, sizeof(RecordedBuild) * size_t(g_buildCount + 1));
    if (!grown) return;
    g_builds = static_cast<RecordedBuild*>(grown);
    g_builds[g_buildCount++] = {program, list, kind, false};
}

void forgetBuild(const ShaderProgram* program) {
    for (int i = 0; i < g_buildCount; ++i) {
        if (g_builds[i].program != program) continue;
        // Moves the last entry into the freed slot; when the match is the last entry, it copies
        // onto itself and only the count drops.
        g_builds[i] = g_builds[--g_buildCount];
        return;
    }
}

// Puts `text` in place of the source named `name`; false when the list has none.
bool replaceNamedSource(SourceList* list, const char* name, const char* text) {
    bool found = false;
    int i = 0;
    for (SourceNode* node = list->head; node; node = node->next, ++i) {
        // Unnamed nodes, the two reserved slots among them, never match; every node with the name
        // is replaced, not only the first.
        if (!node->name || std::strcmp(node->name, name) != 0) continue;
        node->text = text;
        // The cached array is in node order, so it is patched too; without one, the next build
        // makes it from the nodes.
        if (list->texts) list->texts[i] = text;
        found = true;
    }
    return found;
}

struct Stage {
    GLenum type;
    const char* define;
    const char* label;
    int flag;  // index into ShaderProgram::stageOk
};

constexpr Stage kVertex{GL_VERTEX_SHADER, "#define VERTEX\n", "VS", 0};
// Flag 2 skips index 1, the geometry entry of stageOk.
constexpr Stage kFragment{GL_FRAGMENT_SHADER, "#define FRAGMENT\n", "FS", 2};
constexpr Stage kCompute{GL_COMPUTE_SHADER, "#define COMPUTE\n", "CS", 3};

const char** textArray(SourceList* list) {
    // Made once with list->count entries and kept, which is why nodes appended later are not
    // compiled.
    if (!list->texts) {
        list->texts = static_cast<const char**>(memAlloc(sizeof(const char*) * size_t(list->count)));
        int i = 0;
        for (SourceNode* node = list->head; node; node = node->next) list->texts[i++] = node->text;
    }
    return list->texts;
}

// Compiles one stage; returns the shader, or 0 when it failed (the shader is deleted then).
GLuint compileStage(SourceList* list, const Stage& stage, ShaderProgram* program) {
    const GLuint shader = glCreateShader(stage.type);
    const char** texts = textArray(list);
    // Slots 0 and 1 are newSourceList's reserved nodes; they are rewritten before each compile
    // because the vertex and fragment stages share this array.
    texts[0] = "#version 450\n";
    texts[1] = stage.define;
    glShaderSource(shader, list->count, texts, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    char log[kInfoLogBytes] = {};
    glGetShaderInfoLog(shader, kInfoLogBytes, nullptr, log);
    // Warnings print as well as errors; failure is decided separately by the status below.
    if (!compilerLogSaysNothing(log) && !g_quietBuilds) {
        ++g_buildMessages;
        setConsoleColour(kConsoleYellow);
        printText("GLSL: %s: %s", stage.label, log);
        resetConsoleColour();
    }
    if (status == GL_FALSE) {
        program->stageOk[stage.flag] = 0;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds a recorded program again from its list: one that links replaces the old GL
// program, one that fails leaves it. False when it failed.
bool rebuildRecorded(RecordedBuild& build) {
    const bool recording = g_recordBuilds;
    // Off, so buildProgram does not remember the stack-held trial record.
    g_recordBuilds = false;  // the trial build is not a program of its own
    g_quietBuilds = build.quiet;
    ShaderProgram trial{};
    buildProgram(&trial, build.list, build.kind);
    g_quietBuilds = false;
    g_recordBuilds = recording;
    // Cleared even on failure, so useProgram does not retry a broken source on every frame; the
    // next change to the file tries again.
    build.quiet = false;
    build.program->stale = 0;
    if (!trial.linked) {
        if (trial.program) glDeleteProgram(trial.program);  // made but not linked
        return false;
    }
    if (build.program->linked) glDeleteProgram(build.program->program);
    *build.program = trial;
    return true;
}

}  // namespace

SourceList* newSourceList() {
    SourceList* list = static_cast<SourceList*>(memAllocZeroed(1, sizeof(SourceList)));
    appendSource(list, nullptr);
    appendSource(list, nullptr);
    return list;
}

void appendSource(SourceList* list, const char* text) { appendNamedSource(list, text, nullptr); }

void appendNamedSource(SourceList* list, const char* text, const char* name) {
    SourceNode* node = static_cast<SourceNode*>(memAlloc(sizeof(SourceNode)));
    node->text = text;
    node->name = name;
    node->next = nullptr;
    if (list->tail) list->tail->next = node;
    else list->head = node;
    list->tail = node;
    ++list->count;
}

SourceList* sourceListFromText(const char* text) {
    SourceList* list = newSourceList();
    appendSource(list, text);
    return list;
}

bool compilerLogSaysNothing(const char* log) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (blank(*log)) ++log;
    const char* end = log + std::strlen(log);
    while (end > log && blank(end[-1])) --end;
    constexpr char kNoErrors[] = "No errors.";
    const size_t length = size_t(end - log);
    // A log of spaces, then "No errors." and a newline, trims to the 10 characters of kNoErrors
    // and counts as saying nothing; "No errors. 1 warning" does not match.
    return length == 0 || (length == sizeof(kNoErrors) - 1 && std::memcmp(log, kNoErrors, length) == 0);
}

ShaderProgram* buildProgram(ShaderProgram* program, SourceList* list, ProgramKind kind) {
    if (g_buildObserver) {
        // Makes the array so the observer can read it; on a first build, slots 0 and 1 still hold
        // null.
        textArray(list);
        g_buildObserver(list, kind);
    }
    if (g_recordBuilds) rememberBuild(program, list, kind);
    program->kind = kind;
    program->linked = 0;
    // Every stage counts as good until compileStage clears its flag.
    for (uint8_t& ok : program->stageOk) ok = 1;

    const Stage* const vertexFragment[] = {&kVertex, &kFragment};
    const Stage* const compute[] = {&kCompute};
    const Stage* const* stages = kind == kProgramCompute ? compute : vertexFragment;
    const int stageCount = kind == kProgramCompute ? 1 : 2;

    GLuint shaders[2];
    for (int i = 0; i < stageCount; ++i) {
        shaders[i] = compileStage(list, *stages[i], program);
        // Returns at the first failed stage: no program is created, program->program keeps its
        // earlier value and linked stays 0.
        if (!shaders[i]) return program;
    }

    program->program = glCreateProgram();
    for (int i = 0; i < stageCount; ++i) glAttachShader(program->program, shaders[i]);
    glLinkProgram(program->program);
    // Deleting after the link is allowed; GL keeps attached shaders until their program releases
    // them.
    for (int i = 0; i < stageCount; ++i) glDeleteShader(shaders[i]);
    GLint status = GL_FALSE;
    glGetProgramiv(program->program, GL_LINK_STATUS, &status);
    if (status == GL_FALSE) {
        char log[kInfoLogBytes] = {};
        glGetProgramInfoLog(program->program, kInfoLogBytes, nullptr, log);
        if (!compilerLogSaysNothing(log) && !g_quietBuilds) {
            ++g_buildMessages;
            printMessage("GLSL PROG: %s", log);
        }
    }
    // A failed link leaves the created program name in the record with linked at 0.
    program->linked = status == GL_TRUE;
    return program;
}

void destroyProgram(ShaderProgram* program) {
    forgetBuild(program);
    // Forgets the record first, so a later change cannot rebuild into a destroyed program.
    if (program->linked) glDeleteProgram(program->program);
}

ProgramBuildObserver setProgramBuildObserver(ProgramBuildObserver observer) {
    const ProgramBuildObserver previous = g_buildObserver;
    g_buildObserver = observer;
    return previous;
}

void appendEmbeddedSources(SourceList* list, std::initializer_list<const char*> names) {
    for (const char* name : names) appendNamedSource(list, copyEmbeddedText(name, nullptr), name);
}

ShaderProgram* buildEmbeddedProgram(ShaderProgram* program, std::initializer_list<const char*> names,
                                    ProgramKind kind) {
    SourceList* list = newSourceList();
    appendEmbeddedSources(list, names);
    return buildProgram(program, list, kind);
}

void recordProgramBuilds(bool on) { g_recordBuilds = on; }

ProgramRebuild rebuildProgramsUsing(const char* name, const char* text) {
    ProgramRebuild result{0, 0, 0};
    // Messages printed since this call began decide quietness for each later matching program.
    const int messagesBefore = g_buildMessages;
    for (int i = 0; i < g_buildCount; ++i) {
        RecordedBuild& build = g_builds[i];
        if (!replaceNamedSource(build.list, name, text)) continue;
        // One source usually fails the same way in every program that lists it: once one
        // said something, the others build quietly.
        build.quiet = g_buildMessages > messagesBefore;
        // The first is built at once, so a compiler message comes with the save, and so is
        // one without a linked program (it is never drawn, so never used); the others wait
        // for their next use.
        if (result.marked++ > 0 && build.program->linked) {
            // With three linked programs listing the file, the first is rebuilt now, the second
            // and third are marked stale, and marked ends at 3.
            build.program->stale = 1;
        } else if (rebuildRecorded(build)) {
            ++result.rebuilt;
        } else {
            ++result.failed;
        }
    }
    return result;
}

bool useProgram(const ShaderProgram* program) {
    // Looks up the remembered build of this record; a stale record without one stays stale and
    // binds its old program.
    if (program->stale) {
        for (int i = 0; i < g_buildCount; ++i) {
            if (g_builds[i].program != program) continue;
            rebuildRecorded(g_builds[i]);
            break;
        }
    }
    if (!program->linked) return false;
    glUseProgram(program->program);
    return true;
}
