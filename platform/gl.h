// gl.h: the show's view of OpenGL.
//
// GL 1.1 and every function outside the entry-point table are linked directly from the
// system GL library. The 59 names of the table below are reached through pointers that
// loadGlFunctions() (gpu/window.cpp) resolves by name at start-up, so a
// missing one is counted and reported instead of failing at load time. Each row names
// what the driver must offer for the name to exist: a GL version (major * 10 + minor)
// or an extension.
#pragma once
// Asks glext.h to declare a prototype for each later entry point beside its PFN...PROC pointer
// type, so it has to be set before the include, where glext.h tests it. Those prototypes keep the
// real names, because the renaming #defines come only after the includes. Calls written after this
// header reach the glSlot_ pointers instead. The pointer types themselves do not depend on this
// switch, and the tables below need them.
#define GL_GLEXT_PROTOTYPES 1
#ifdef _WIN32
// Windows' GL header wants these two from <windows.h>; defining them keeps the whole of
// the Windows API (and its macros) out of every file that draws.
#define WINGDIAPI __declspec(dllimport)
// This is the calling convention gl.h and glext.h attach to every GL function and to every
// PFN...PROC pointer type. A resolved pointer is called through its PFN type, so the type must
// carry the same convention the driver exported the function with. A mismatch would leave the
// stack unbalanced after each call on 32-bit x86. The x86-64 compilers ignore __stdcall, so there
// the line changes nothing.
#define APIENTRY __stdcall
// Some GL headers spell the calling convention GLAPIENTRY rather than APIENTRY. Tying the two
// together gives the plain GL 1.1 declarations and the extension pointer types one convention,
// whichever spelling a header uses.
#define GLAPIENTRY APIENTRY
#endif
#include <GL/gl.h>
#include <GL/glext.h>

// X(pointer type, name, GL version that has it, extension that has it instead)
#define GL_ENTRY_POINT_TABLE(X)                                                        \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture, 13, nullptr)                             \
    X(PFNGLDEBUGMESSAGECALLBACKAMDPROC, glDebugMessageCallbackAMD, 0, "GL_AMD_debug_output") \
    X(PFNGLDEBUGMESSAGEENABLEAMDPROC, glDebugMessageEnableAMD, 0, "GL_AMD_debug_output") \
    X(PFNGLDEBUGMESSAGEINSERTAMDPROC, glDebugMessageInsertAMD, 0, "GL_AMD_debug_output") \
    X(PFNGLGETDEBUGMESSAGELOGAMDPROC, glGetDebugMessageLogAMD, 0, "GL_AMD_debug_output") \
    X(PFNGLDEBUGMESSAGECALLBACKPROC, glDebugMessageCallback, 43, nullptr)               \
    X(PFNGLDEBUGMESSAGECONTROLPROC, glDebugMessageControl, 43, nullptr)                 \
    X(PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC, glGetActiveUniformBlockName, 31, nullptr)     \
    X(PFNGLGETACTIVEUNIFORMBLOCKIVPROC, glGetActiveUniformBlockiv, 31, nullptr)         \
    X(PFNGLGETACTIVEUNIFORMSIVPROC, glGetActiveUniformsiv, 31, nullptr)                 \
    X(PFNGLGETACTIVEUNIFORMNAMEPROC, glGetActiveUniformName, 31, nullptr)               \
    X(PFNGLCOMPILESHADERPROC, glCompileShader, 20, nullptr)                             \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv, 20, nullptr)                                 \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog, 20, nullptr)                       \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram, 20, nullptr)                             \
    X(PFNGLPROGRAMBINARYPROC, glProgramBinary, 41, nullptr)                             \
    X(PFNGLCREATESHADERPROC, glCreateShader, 20, nullptr)                               \
    X(PFNGLSHADERSOURCEPROC, glShaderSource, 20, nullptr)                               \
    X(PFNGLDELETESHADERPROC, glDeleteShader, 20, nullptr)                               \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv, 20, nullptr)                               \
    X(PFNGLATTACHSHADERPROC, glAttachShader, 20, nullptr)                               \
    X(PFNGLPROGRAMPARAMETERIPROC, glProgramParameteri, 41, nullptr)                     \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram, 20, nullptr)                                 \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram, 20, nullptr)                             \
    X(PFNGLUSEPROGRAMPROC, glUseProgram, 20, nullptr)                                   \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation, 20, nullptr)                   \
    X(PFNGLGETUNIFORMBLOCKINDEXPROC, glGetUniformBlockIndex, 31, nullptr)               \
    X(PFNGLGETPROGRAMBINARYPROC, glGetProgramBinary, 41, nullptr)                       \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays, 30, nullptr)                         \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray, 30, nullptr)                         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray, 20, nullptr)         \
    X(PFNGLGENBUFFERSPROC, glGenBuffers, 15, nullptr)                                   \
    X(PFNGLBINDBUFFERPROC, glBindBuffer, 15, nullptr)                                   \
    X(PFNGLBUFFERDATAPROC, glBufferData, 15, nullptr)                                   \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer, 20, nullptr)                 \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers, 15, nullptr)                             \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays, 30, nullptr)                   \
    X(PFNGLUNIFORM1FPROC, glUniform1f, 20, nullptr)                                     \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv, 20, nullptr)                                   \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv, 20, nullptr)                                   \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv, 20, nullptr)                       \
    X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase, 30, nullptr)                           \
    X(PFNGLDISPATCHCOMPUTEPROC, glDispatchCompute, 43, nullptr)                         \
    X(PFNGLMEMORYBARRIERPROC, glMemoryBarrier, 42, nullptr)                             \
    X(PFNGLMULTIDRAWARRAYSPROC, glMultiDrawArrays, 14, nullptr)                         \
    X(PFNGLDRAWBUFFERSPROC, glDrawBuffers, 20, nullptr)                                 \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers, 30, nullptr)                         \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D, 30, nullptr)               \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus, 30, nullptr)           \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer, 30, nullptr)                         \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers, 30, nullptr)                   \
    X(PFNGLGETQUERYOBJECTIVPROC, glGetQueryObjectiv, 15, nullptr)                       \
    X(PFNGLGETQUERYOBJECTUI64VPROC, glGetQueryObjectui64v, 33, nullptr)                 \
    X(PFNGLTEXIMAGE2DMULTISAMPLEPROC, glTexImage2DMultisample, 32, nullptr)             \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap, 30, nullptr)                           \
    X(PFNGLUNIFORM1IPROC, glUniform1i, 20, nullptr)                                     \
    X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation, 20, nullptr)                     \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData, 15, nullptr)                             \
    X(PFNGLUNIFORM4IVPROC, glUniform4iv, 20, nullptr)

// Later entry points the show calls beside the table. Windows' GL library exports GL 1.1
// only, so these are resolved by name after the table, in the same way and the same count.
#define GL_EXTRA_ENTRY_POINT_TABLE(X)                                                  \
    X(PFNGLUNIFORM2FPROC, glUniform2f, 20, nullptr)                                     \
    X(PFNGLUNIFORM3FPROC, glUniform3f, 20, nullptr)                                     \
    X(PFNGLUNIFORM4FPROC, glUniform4f, 20, nullptr)                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog, 20, nullptr)                     \
    X(PFNGLGETSTRINGIPROC, glGetStringi, 30, nullptr)                                   \
    X(PFNGLGETBUFFERSUBDATAPROC, glGetBufferSubData, 15, nullptr)                       \
    X(PFNGLCLEARBUFFERDATAPROC, glClearBufferData, 43, nullptr)                         \
    X(PFNGLCREATEBUFFERSPROC, glCreateBuffers, 45, nullptr)                             \
    X(PFNGLNAMEDBUFFERDATAPROC, glNamedBufferData, 45, nullptr)                         \
    X(PFNGLCOPYNAMEDBUFFERSUBDATAPROC, glCopyNamedBufferSubData, 45, nullptr)           \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer, 30, nullptr)

// One pointer per table name; calls to these names go through the pointers.
#define GL_DECLARE_ENTRY_POINT(type, name, version, extension) extern type glSlot_##name;
// Each table row becomes one extern pointer declaration. For example, X(PFNGLACTIVETEXTUREPROC,
// glActiveTexture, 13, nullptr) turns into extern PFNGLACTIVETEXTUREPROC glSlot_glActiveTexture;
// with the version and extension columns ignored here. The two tables give 59 + 11 = 70 pointers.
// Because they are extern, every file that includes this header shares the same 70 objects, and
// the program must define each of them exactly once. The #defines that follow then turn a call
// written as glActiveTexture(unit) into glSlot_glActiveTexture(unit), an indirect call through
// whatever value the start-up resolver stored there.
GL_ENTRY_POINT_TABLE(GL_DECLARE_ENTRY_POINT)
GL_EXTRA_ENTRY_POINT_TABLE(GL_DECLARE_ENTRY_POINT)
#undef GL_DECLARE_ENTRY_POINT

#define glUniform2f glSlot_glUniform2f
#define glUniform3f glSlot_glUniform3f
#define glUniform4f glSlot_glUniform4f
#define glGetProgramInfoLog glSlot_glGetProgramInfoLog
#define glGetStringi glSlot_glGetStringi
#define glGetBufferSubData glSlot_glGetBufferSubData
#define glClearBufferData glSlot_glClearBufferData
#define glCreateBuffers glSlot_glCreateBuffers
#define glNamedBufferData glSlot_glNamedBufferData
#define glCopyNamedBufferSubData glSlot_glCopyNamedBufferSubData
#define glBlitFramebuffer glSlot_glBlitFramebuffer

#define glActiveTexture glSlot_glActiveTexture
#define glDebugMessageCallbackAMD glSlot_glDebugMessageCallbackAMD
#define glDebugMessageEnableAMD glSlot_glDebugMessageEnableAMD
#define glDebugMessageInsertAMD glSlot_glDebugMessageInsertAMD
#define glGetDebugMessageLogAMD glSlot_glGetDebugMessageLogAMD
#define glDebugMessageCallback glSlot_glDebugMessageCallback
#define glDebugMessageControl glSlot_glDebugMessageControl
#define glGetActiveUniformBlockName glSlot_glGetActiveUniformBlockName
#define glGetActiveUniformBlockiv glSlot_glGetActiveUniformBlockiv
#define glGetActiveUniformsiv glSlot_glGetActiveUniformsiv
#define glGetActiveUniformName glSlot_glGetActiveUniformName
#define glCompileShader glSlot_glCompileShader
#define glGetShaderiv glSlot_glGetShaderiv
#define glGetShaderInfoLog glSlot_glGetShaderInfoLog
#define glCreateProgram glSlot_glCreateProgram
#define glProgramBinary glSlot_glProgramBinary
#define glCreateShader glSlot_glCreateShader
#define glShaderSource glSlot_glShaderSource
#define glDeleteShader glSlot_glDeleteShader
#define glGetProgramiv glSlot_glGetProgramiv
#define glAttachShader glSlot_glAttachShader
#define glProgramParameteri glSlot_glProgramParameteri
#define glLinkProgram glSlot_glLinkProgram
#define glDeleteProgram glSlot_glDeleteProgram
#define glUseProgram glSlot_glUseProgram
#define glGetUniformLocation glSlot_glGetUniformLocation
#define glGetUniformBlockIndex glSlot_glGetUniformBlockIndex
#define glGetProgramBinary glSlot_glGetProgramBinary
#define glGenVertexArrays glSlot_glGenVertexArrays
#define glBindVertexArray glSlot_glBindVertexArray
#define glEnableVertexAttribArray glSlot_glEnableVertexAttribArray
#define glGenBuffers glSlot_glGenBuffers
#define glBindBuffer glSlot_glBindBuffer
#define glBufferData glSlot_glBufferData
#define glVertexAttribPointer glSlot_glVertexAttribPointer
#define glDeleteBuffers glSlot_glDeleteBuffers
#define glDeleteVertexArrays glSlot_glDeleteVertexArrays
#define glUniform1f glSlot_glUniform1f
#define glUniform3fv glSlot_glUniform3fv
#define glUniform4fv glSlot_glUniform4fv
#define glUniformMatrix4fv glSlot_glUniformMatrix4fv
#define glBindBufferBase glSlot_glBindBufferBase
#define glDispatchCompute glSlot_glDispatchCompute
#define glMemoryBarrier glSlot_glMemoryBarrier
#define glMultiDrawArrays glSlot_glMultiDrawArrays
#define glDrawBuffers glSlot_glDrawBuffers
#define glGenFramebuffers glSlot_glGenFramebuffers
#define glFramebufferTexture2D glSlot_glFramebufferTexture2D
#define glCheckFramebufferStatus glSlot_glCheckFramebufferStatus
#define glBindFramebuffer glSlot_glBindFramebuffer
#define glDeleteFramebuffers glSlot_glDeleteFramebuffers
#define glGetQueryObjectiv glSlot_glGetQueryObjectiv
#define glGetQueryObjectui64v glSlot_glGetQueryObjectui64v
#define glTexImage2DMultisample glSlot_glTexImage2DMultisample
#define glGenerateMipmap glSlot_glGenerateMipmap
#define glUniform1i glSlot_glUniform1i
#define glGetAttribLocation glSlot_glGetAttribLocation
#define glBufferSubData glSlot_glBufferSubData
#define glUniform4iv glSlot_glUniform4iv
