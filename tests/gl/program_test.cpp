// Program builds: stage defines, warnings in yellow, stopping at the first failed stage,
// link failures, compute programs and the cached text array.
#include "gpu/program.h"
#include "gl_test_context.h"

#include <gtest/gtest.h>

namespace {

// Both stages sit in one text; each stage's build sees only its own block, chosen by the VERTEX or
// FRAGMENT define.
const char* kGoodSource =
    "#ifdef VERTEX\nlayout(location=0) in vec3 in_Position;\nvoid main(){gl_Position=vec4(in_Position,1.0);}\n#endif\n"
    "#ifdef FRAGMENT\nout vec4 out_Colour;\nvoid main(){out_Colour=vec4(1.0);}\n#endif\n";

// The program is returned by value; the build's console output is always captured, so it stays
// silent, and is handed back only when a string is given.
ShaderProgram build(const char* source, ProgramKind kind, std::string* console = nullptr) {
    ShaderProgram program{};
    SourceList* list = sourceListFromText(source);
    const std::string printed = captureConsole([&] { buildProgram(&program, list, kind); });
    if (console) *console = printed;
    return program;
}

}  // namespace

TEST(ProgramBuild, VertexAndFragmentFromOneSource) {
    ensureGlContext();
    std::string console;
    ShaderProgram program = build(kGoodSource, kProgramVertexFragment, &console);
    EXPECT_TRUE(program.linked);
    EXPECT_NE(program.program, 0u);
    // The test expects a vertex-and-fragment build to store kind 0.
    EXPECT_EQ(program.kind, 0);
    EXPECT_EQ(console, "");
    destroyProgram(&program);
    EXPECT_FALSE(glIsProgram(program.program));
}

TEST(ProgramBuild, VertexFailureStopsBeforeTheFragmentStage) {
    ensureGlContext();
    std::string console;
    ShaderProgram program = build(
        "#ifdef VERTEX\nvoid main(){ undefined_thing(); }\n#endif\n#ifdef FRAGMENT\nvoid main(){ also_bad(); }\n#endif\n",
        kProgramVertexFragment, &console);
    // Once the vertex stage fails, nothing is linked and no program object is left behind (program
    // stays 0).
    EXPECT_FALSE(program.linked);
    EXPECT_EQ(program.program, 0u);
    EXPECT_EQ(program.stageOk[0], 0);
    EXPECT_EQ(program.stageOk[2], 1);
    // Only one message appears, and it carries the VS prefix, so the fragment stage's errors are
    // never compiled or printed.
    EXPECT_EQ(countOf(console, "GLSL: "), 1);
    EXPECT_EQ(console.rfind("GLSL: VS: ", 0), 0u) << console;
    // destroyProgram on a program that never linked deletes nothing and does not crash.
    destroyProgram(&program);
}

TEST(ProgramBuild, WarningsArePrintedAndTheProgramStillLinks) {
    ensureGlContext();
    std::string console;
    // Mesa warns about reading an uninitialised local.
    ShaderProgram program = build(
        "#ifdef VERTEX\nvoid main(){ float a; gl_Position = vec4(a); }\n#endif\n"
        "#ifdef FRAGMENT\nout vec4 c;\nvoid main(){ c = vec4(1.0); }\n#endif\n",
        kProgramVertexFragment, &console);
    // Warnings do not stop the link; they are still printed under the stage prefix.
    EXPECT_TRUE(program.linked);
    EXPECT_NE(console.find("GLSL: VS: "), std::string::npos) << console;
    EXPECT_NE(console.find("warning"), std::string::npos) << console;
}

TEST(ProgramBuild, LinkFailureIsReported) {
    ensureGlContext();
    std::string console;
    // Both stages compile, but the fragment input has no matching vertex output.
    ShaderProgram program = build(
        "#ifdef VERTEX\nvoid main(){ gl_Position = vec4(0.0); }\n#endif\n"
        "#ifdef FRAGMENT\nin vec4 v_Missing;\nout vec4 c;\nvoid main(){ c = v_Missing; }\n#endif\n",
        kProgramVertexFragment, &console);
    EXPECT_FALSE(program.linked);
    // When linking fails, the program object exists but linked is false, and the message carries
    // the "GLSL PROG: " prefix.
    EXPECT_NE(program.program, 0u);
    EXPECT_NE(console.find("GLSL PROG: "), std::string::npos) << console;
}

TEST(ProgramBuild, ComputeKindAndSharedTextArray) {
    ensureGlContext();
    SourceList* list = newSourceList();
    // This text raises a compile error unless COMPUTE is defined, so a linked result proves that
    // the compute define was set.
    appendSource(list, "#ifndef COMPUTE\n#error only the compute define may be set\n#endif\n");
    appendSource(list, "layout(local_size_x = 512) in;\nvoid main(){}\n");
    ShaderProgram first{}, second{};
    buildProgram(&first, list, kProgramCompute);
    // The prepared text array is kept in the list after the first build, and the second build
    // reuses the same pointer.
    const char** cached = list->texts;
    buildProgram(&second, list, kProgramCompute);
    EXPECT_TRUE(first.linked);
    EXPECT_TRUE(second.linked);
    EXPECT_EQ(list->texts, cached);
    EXPECT_STREQ(list->texts[0], "#version 450\n");
    EXPECT_STREQ(list->texts[1], "#define COMPUTE\n");
    // Four texts: the version line, the stage define and the two appended sources.
    EXPECT_EQ(list->count, 4);
}
