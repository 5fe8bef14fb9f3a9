// One show frame's host-side work (sync update, composition, post chain) allocates nothing.
// The heap entry points (malloc, calloc, realloc, operator new) are replaced in this test
// binary and count, while a frame runs on the main thread, every call made from the
// program's own code (the executable image, where the show's library is linked). The GL
// driver allocates for its own bookkeeping from its shared library; that is not counted.
// The count is shown to work first, so the test cannot pass by counting nothing. The test
// also prints the median thread CPU time of the frame's calls (the driver's main-thread
// work included, the rendering threads not).
#include "gl_test_context.h"
#include "runtime/runtime.h"
#include "scenes/show.h"
#include "sync/sync.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <new>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define VESMARIKA_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(VESMARIKA_SANITIZED)
#define VESMARIKA_COUNT_ALLOCATIONS 0  // the sanitizer owns malloc
#else
#define VESMARIKA_COUNT_ALLOCATIONS 1
#endif

extern "C" char __executable_start;
extern "C" char etext;

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
inline void note(void* caller) {
    if (counting && caller >= &__executable_start && caller < &etext) ++allocations;
}
}  // namespace

#if VESMARIKA_COUNT_ALLOCATIONS
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* malloc(size_t n) {
    note(__builtin_return_address(0));
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    note(__builtin_return_address(0));
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    note(__builtin_return_address(0));
    return __libc_realloc(p, n);
}
}
void* operator new(size_t n) {
    note(__builtin_return_address(0));
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }
void operator delete[](void* p, size_t) noexcept { __libc_free(p); }
#endif

namespace {

double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

}  // namespace

TEST(FrameAllocation, AFrameAllocatesNothing) {
    if (!VESMARIKA_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under the sanitizer";
    ensureGlContext(160, 90);
    static double clock = 0;
    captureConsole([] {
        initSync();
        initShow(windowWidth, windowHeight);
    });
    syncPlaybackFlag = 1;

    // The counter sees both kinds of allocation.
    allocations = 0;
    counting = true;
    void* block = memAlloc(32);
    counting = false;
    EXPECT_EQ(allocations, 1);
    counting = true;
    int* volatile number = new int(5);  // volatile: the pair cannot be elided
    counting = false;
    EXPECT_EQ(allocations, 2);
    memFree(block);
    delete number;

    // Show times across the scenes; every program has drawn once before counting starts.
    const double times[] = {10, 62, 105, 130, 150, 210, 240, 330};
    const auto frame = [] {
        updateSyncVariables(clock);
        renderScene(float(clock));
    };
    for (double t : times) {
        clock = t;
        frame();
        glFinish();
    }
    std::vector<double> seconds;
    for (int pass = 0; pass < 2; ++pass)
        for (double t : times) {
            clock = t + 0.25 * pass;
            allocations = 0;
            const double start = threadSeconds();
            counting = true;
            frame();
            counting = false;
            seconds.push_back(threadSeconds() - start);
            EXPECT_EQ(allocations, 0) << "at show time " << clock;
            glFinish();
        }
    std::sort(seconds.begin(), seconds.end());
    std::printf("host-side frame work: median %.3f ms, max %.3f ms of thread CPU time over %zu frames\n",
                seconds[seconds.size() / 2] * 1e3, seconds.back() * 1e3, seconds.size());
}
