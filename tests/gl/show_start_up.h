// The show's own start-up for the GL tests that draw its scenes, as a capture runs it: a
// window of width x height with the depth test on, the random generator seeded with 0, the
// module initialisers, the sync tracks (playing, so updateSyncVariables reads them) and
// initShow. Once per test process.
#pragma once
#include "host/module_initialisers.h"
#include "gl_test_context.h"
#include "runtime/runtime.h"
#include "scenes/show.h"
#include "sync/sync.h"

inline void startUpShowForTest(int width, int height) {
    ensureGlContext(width, height);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    setRandomSeed(0);
    captureConsole([&] {
        runModuleInitialisers();
        initSync();
        initShow(width, height);
    });
    syncPlaybackFlag = 1;
}
