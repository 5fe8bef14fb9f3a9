// program.h: shader source lists and program builds.
//
// A program is built from an ordered list of source texts (includes first, the program
// source last). Every list starts with two reserved slots that the build fills with
// "#version 450\n" and the stage define ("#define VERTEX\n", ...) before each compile,
// so one source file carries all stages in "#ifdef VERTEX" / "#ifdef FRAGMENT" sections.
//
//   newSourceList()             a list holding only the two reserved slots.
//   appendSource(list, text)    appends a terminated text (not copied; it must live on).
//   sourceListFromText(text)    newSourceList + appendSource.
//   appendEmbeddedSources(list, {names...})  appends a run-long copy of each embedded
//                               text, in order (a missing name appends nothing).
//   buildEmbeddedProgram(p, {names...}, kind)  a new list of the embedded texts `names`
//                               (includes first, the program source last), built with
//                               buildProgram; `kind` defaults to vertex+fragment.
//   buildProgram(p, list, kind) compiles the stages of `kind` (kProgramVertexFragment:
//                               vertex then fragment; kProgramCompute: compute), stopping at
//                               the first failure; links when all compiled. Compiler logs
//                               (warnings too) print in yellow as "GLSL: <stage>: <log>",
//                               a failed link as "GLSL PROG: <log>". Never fatal. A log
//                               that says nothing (compilerLogSaysNothing) is not printed.
//   compilerLogSaysNothing(log) true for an empty or blank log and for one that says only
//                               "No errors." (what Intel's Windows driver returns for a
//                               good compile).
//   appendNamedSource(list, text, name)  appendSource, remembering that the text is the
//                               embedded file `name` (appendEmbeddedSources does this).
//   destroyProgram(p)           deletes the GL program when it linked; a remembered build
//                               of p is forgotten.
//   recordProgramBuilds(on)     from now on (until off) every buildProgram remembers its
//                               program, list and kind, for rebuildProgramsUsing.
//   rebuildProgramsUsing(name, text)  every remembered program whose list holds the
//                               embedded file `name` gets `text` in its place (the caller
//                               keeps it alive). The first of them, and any without a
//                               linked program, are built again at once; the others are
//                               marked stale and built again at their next useProgram, so
//                               a source many programs share costs only the programs the
//                               next frame draws. A build that links replaces the old GL
//                               program; one that fails keeps the old program. Once one
//                               build printed compiler messages, the others of the change
//                               build quietly (one source fails the same way in each).
//                               `marked` counts the programs listing the file, `rebuilt`
//                               and `failed` those built at once.
//   useProgram(p)               builds p again first when it is stale, then makes it the
//                               current program; false (and nothing bound) when p has no
//                               linked program. The rebuild happens in place: p is a
//                               remembered program record, which useProgram may update
//                               although the caller holds it read-only.
//   setProgramBuildObserver(fn) installs fn (null: none, the default) and returns the
//                               previous one. buildProgram calls fn(list, kind) before it
//                               compiles, with list->texts already made: texts[2..count-1]
//                               are exactly what every stage compiles after the version
//                               line and the stage define. The offline shader check uses it
//                               to see every program the show builds.
//
// The list's text array is made on its first build and reused by every later build;
// texts appended after that are not seen. Lists and texts are never released.
#pragma once
#include <cstdint>
#include <initializer_list>

struct SourceNode {
    const char* text;
    const char* name;  // the embedded file the text came from; null for other texts
    SourceNode* next;
};

struct SourceList {
    SourceNode* head;
    SourceNode* tail;
    int count;
    const char** texts;  // cached pointer array, made on the first build
};

// Which stages a program has; the value is the record's `kind`.
enum ProgramKind : int32_t { kProgramVertexFragment = 0, kProgramCompute = 1 };

struct ShaderProgram {
    uint32_t program;    // GL program name, 0 while none was created
    uint8_t stageOk[4];  // vertex, geometry (never built), fragment, compute: 0 when that stage failed
    uint8_t linked;
    uint8_t stale;  // a source changed since the build: useProgram builds it again
    ProgramKind kind;
};

SourceList* newSourceList();
void appendSource(SourceList* list, const char* text);
SourceList* sourceListFromText(const char* text);
ShaderProgram* buildProgram(ShaderProgram* program, SourceList* list, ProgramKind kind);
bool compilerLogSaysNothing(const char* log);
void appendEmbeddedSources(SourceList* list, std::initializer_list<const char*> names);
ShaderProgram* buildEmbeddedProgram(ShaderProgram* program, std::initializer_list<const char*> names,
                                    ProgramKind kind = kProgramVertexFragment);
void destroyProgram(ShaderProgram* program);
void appendNamedSource(SourceList* list, const char* text, const char* name);
void recordProgramBuilds(bool on);

struct ProgramRebuild {
    int marked;
    int rebuilt;
    int failed;
};
ProgramRebuild rebuildProgramsUsing(const char* name, const char* text);
bool useProgram(const ShaderProgram* program);

using ProgramBuildObserver = void (*)(const SourceList* list, ProgramKind kind);
ProgramBuildObserver setProgramBuildObserver(ProgramBuildObserver observer);
