#include "gpu/program.h"

#include "platform/gl.h"
#include "resources/embedded.h"
#include "runtime/console.h"
#include "runtime/runtime.h"

namespace {

constexpr int kInfoLogBytes = 3500;

ProgramBuildObserver g_buildObserver = nullptr;

struct Stage {
    GLenum type;
    const char* define;
    const char* label;
    int flag;  // index into ShaderProgram::stageOk
};

constexpr Stage kVertex{GL_VERTEX_SHADER, "#define VERTEX\n", "VS", 0};
constexpr Stage kFragment{GL_FRAGMENT_SHADER, "#define FRAGMENT\n", "FS", 2};
constexpr Stage kCompute{GL_COMPUTE_SHADER, "#define COMPUTE\n", "CS", 3};

const char** textArray(SourceList* list) {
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
    texts[0] = "#version 450\n";
    texts[1] = stage.define;
    glShaderSource(shader, list->count, texts, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    char log[kInfoLogBytes] = {};
    glGetShaderInfoLog(shader, kInfoLogBytes, nullptr, log);
    if (log[0]) {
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

}  // namespace

SourceList* newSourceList() {
    SourceList* list = static_cast<SourceList*>(memAllocZeroed(1, sizeof(SourceList)));
    appendSource(list, nullptr);
    appendSource(list, nullptr);
    return list;
}

void appendSource(SourceList* list, const char* text) {
    SourceNode* node = static_cast<SourceNode*>(memAlloc(sizeof(SourceNode)));
    node->text = text;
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

ShaderProgram* buildProgram(ShaderProgram* program, SourceList* list, ProgramKind kind) {
    if (g_buildObserver) {
        textArray(list);
        g_buildObserver(list, kind);
    }
    program->kind = kind;
    program->linked = 0;
    for (uint8_t& ok : program->stageOk) ok = 1;

    const Stage* const vertexFragment[] = {&kVertex, &kFragment};
    const Stage* const compute[] = {&kCompute};
    const Stage* const* stages = kind == kProgramCompute ? compute : vertexFragment;
    const int stageCount = kind == kProgramCompute ? 1 : 2;

    GLuint shaders[2];
    for (int i = 0; i < stageCount; ++i) {
        shaders[i] = compileStage(list, *stages[i], program);
        if (!shaders[i]) return program;
    }

    program->program = glCreateProgram();
    for (int i = 0; i < stageCount; ++i) glAttachShader(program->program, shaders[i]);
    glLinkProgram(program->program);
    for (int i = 0; i < stageCount; ++i) glDeleteShader(shaders[i]);
    GLint status = GL_FALSE;
    glGetProgramiv(program->program, GL_LINK_STATUS, &status);
    if (status == GL_FALSE) {
        char log[kInfoLogBytes] = {};
        glGetProgramInfoLog(program->program, kInfoLogBytes, nullptr, log);
        if (log[0]) printMessage("GLSL PROG: %s", log);
    }
    program->linked = status == GL_TRUE;
    return program;
}

void destroyProgram(ShaderProgram* program) {
    if (program->linked) glDeleteProgram(program->program);
}

ProgramBuildObserver setProgramBuildObserver(ProgramBuildObserver observer) {
    const ProgramBuildObserver previous = g_buildObserver;
    g_buildObserver = observer;
    return previous;
}

void appendEmbeddedSources(SourceList* list, std::initializer_list<const char*> names) {
    for (const char* name : names) appendSource(list, copyEmbeddedText(name, nullptr));
}

ShaderProgram* buildEmbeddedProgram(ShaderProgram* program, std::initializer_list<const char*> names,
                                    ProgramKind kind) {
    SourceList* list = newSourceList();
    appendEmbeddedSources(list, names);
    return buildProgram(program, list, kind);
}
