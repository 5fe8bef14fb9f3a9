// Rebuilding programs when one of their sources changes: the first program that lists the
// source is built again at once, the others at their next use; a failed build keeps the
// old program and prints its compiler message once, a good one replaces it.
#include "gpu/program.h"
#include "gl_test_context.h"

#include <gtest/gtest.h>

namespace {

// kMain's fragment stage calls shade(), which only kInclude defines, so every program here lists
// an include holding it next to its main text.
const char* kInclude = "vec4 shade() { return vec4(1.0); }\n";
const char* kMain =
    "#ifdef VERTEX\nlayout(location=0) in vec3 in_Position;\nvoid main(){gl_Position=vec4(in_Position,1.0);}\n#endif\n"
    "#ifdef FRAGMENT\nout vec4 out_Colour;\nvoid main(){out_Colour=shade();}\n#endif\n";
// kMainWithUniform differs from kMain only by the uTint uniform, so a valid uTint location shows
// that a rebuild compiled this text and not the old one.
const char* kMainWithUniform =
    "#ifdef VERTEX\nlayout(location=0) in vec3 in_Position;\nvoid main(){gl_Position=vec4(in_Position,1.0);}\n#endif\n"
    "#ifdef FRAGMENT\nuniform vec4 uTint;\nout vec4 out_Colour;\nvoid main(){out_Colour=shade()*uTint;}\n#endif\n";

// Programs live as long as the record of builds does.
ShaderProgram g_first{}, g_second{}, g_other{};

// Sources are appended in the order given, under the names that rebuildProgramsUsing later
// matches; recording is switched on for this one build and off again right after it.
void buildRecorded(ShaderProgram* program, std::initializer_list<std::pair<const char*, const char*>> sources) {
    SourceList* list = newSourceList();
    for (const auto& [name, text] : sources) appendNamedSource(list, text, name);
    recordProgramBuilds(true);
    buildProgram(program, list, kProgramVertexFragment);
    recordProgramBuilds(false);
}

}  // namespace

TEST(ProgramRebuild, ASyntaxErrorKeepsTheOldProgramAndAGoodTextReplacesIt) {
    ensureGlContext();
    buildRecorded(&g_first, {{"rebuild_inc.glsl", kInclude}, {"rebuild_main.glsl", kMain}});
    ASSERT_TRUE(g_first.linked);
    // The old program name is kept so the test can check that it survives the failed rebuild and
    // is deleted after the good one.
    const uint32_t old = g_first.program;

    ProgramRebuild result{};
    // The broken text marks the one program that lists rebuild_main.glsl; the test expects its
    // immediate rebuild to fail and to print exactly one "GLSL: " message.
    std::string console = captureConsole([&] { result = rebuildProgramsUsing("rebuild_main.glsl", "void main( {"); });
    EXPECT_EQ(result.marked, 1);
    EXPECT_EQ(result.rebuilt, 0);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(countOf(console, "GLSL: "), 1) << console;
    // A failed rebuild still clears stale, so the program is not retried at its next use, and its
    // old, linked program object stays alive.
    EXPECT_FALSE(g_first.stale);
    EXPECT_EQ(g_first.program, old);
    EXPECT_TRUE(g_first.linked);
    EXPECT_TRUE(glIsProgram(old));

    console = captureConsole([&] { result = rebuildProgramsUsing("rebuild_main.glsl", kMainWithUniform); });
    EXPECT_EQ(result.rebuilt, 1);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(console, "");
    EXPECT_TRUE(g_first.linked);
    EXPECT_NE(g_first.program, old);
    // A good rebuild replaces the handle and deletes the old program object.
    EXPECT_FALSE(glIsProgram(old));
    EXPECT_GE(glGetUniformLocation(g_first.program, "uTint"), 0);  // built from the new text
}

TEST(ProgramRebuild, AnIncludeRebuildsTheFirstProgramAtOnceAndTheOthersAtTheirNextUse) {
    ensureGlContext();
    buildRecorded(&g_first, {{"shared_inc.glsl", kInclude}, {"first_main.glsl", kMain}});
    buildRecorded(&g_second, {{"shared_inc.glsl", kInclude}, {"second_main.glsl", kMain}});
    buildRecorded(&g_other, {{"other_inc.glsl", kInclude}, {"other_main.glsl", kMain}});
    const uint32_t first = g_first.program, second = g_second.program, other = g_other.program;
    // Only g_first and g_second list shared_inc.glsl, so two are marked; the first listed is
    // rebuilt at once and the second only marked stale.
    const ProgramRebuild result = rebuildProgramsUsing("shared_inc.glsl", "vec4 shade() { return vec4(0.5); }\n");
    EXPECT_EQ(result.marked, 2);
    EXPECT_EQ(result.rebuilt, 1);
    EXPECT_EQ(result.failed, 0);
    EXPECT_NE(g_first.program, first);
    EXPECT_EQ(g_second.program, second);  // not before its use
    EXPECT_TRUE(g_second.stale);

    // useProgram on a stale program rebuilds it, deletes its old object and makes the new one
    // current, as GL_CURRENT_PROGRAM shows below.
    EXPECT_TRUE(useProgram(&g_second));
    EXPECT_NE(g_second.program, second);
    EXPECT_FALSE(g_second.stale);
    EXPECT_FALSE(glIsProgram(second));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), g_second.program);
    // g_other lists other_inc.glsl instead, so the change leaves it untouched.
    EXPECT_EQ(g_other.program, other);
    EXPECT_FALSE(g_other.stale);
    // A source name that no recorded program lists marks nothing.
    EXPECT_EQ(rebuildProgramsUsing("unknown.glsl", kInclude).marked, 0);
}

TEST(ProgramRebuild, ABrokenIncludeSaysItsMessageOnceAndEveryProgramKeepsItsOldBuild) {
    ensureGlContext();
    buildRecorded(&g_first, {{"broken_inc.glsl", kInclude}, {"first_main.glsl", kMain}});
    buildRecorded(&g_second, {{"broken_inc.glsl", kInclude}, {"second_main.glsl", kMain}});
    const uint32_t first = g_first.program, second = g_second.program;
    ProgramRebuild broken{};
    // Both programs are marked, but only the first one's immediate build runs, fails and prints;
    // the second waits for its use.
    std::string console = captureConsole([&] { broken = rebuildProgramsUsing("broken_inc.glsl", "vec4 shade( {"); });
    EXPECT_EQ(broken.marked, 2);
    EXPECT_EQ(broken.failed, 1);
    EXPECT_EQ(countOf(console, "GLSL: "), 1) << console;  // said with the save
    EXPECT_TRUE(g_second.stale);

    bool used = false;
    // The second program's deferred build meets the same broken text, yet it prints nothing, keeps
    // its old program and useProgram still returns true.
    console = captureConsole([&] { used = useProgram(&g_second); });
    EXPECT_EQ(console, "");  // not again for the second program
    EXPECT_TRUE(used);
    EXPECT_FALSE(g_second.stale);
    EXPECT_EQ(g_first.program, first);
    EXPECT_EQ(g_second.program, second);
    EXPECT_TRUE(glIsProgram(second));
}

TEST(ProgramRebuild, ADestroyedProgramIsNotRebuilt) {
    ensureGlContext();
    // Unlike the file's globals, gone lives only for this test, and destroyProgram runs before it
    // leaves scope.
    ShaderProgram gone{};
    buildRecorded(&gone, {{"gone_inc.glsl", kInclude}, {"gone_main.glsl", kMain}});
    ASSERT_TRUE(gone.linked);
    destroyProgram(&gone);
    // After destroyProgram, a change to a source the program listed marks nothing.
    EXPECT_EQ(rebuildProgramsUsing("gone_inc.glsl", kInclude).marked, 0);
}
