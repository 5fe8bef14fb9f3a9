// vesmarika_start_up_answers: holds the show's window to answering its messages. It waits
// for the window ("VESMARIKA" of class "klassy klass"), then every 0.5 s sends it WM_NULL
// with SendMessageTimeout(SMTO_ABORTIFHUNG, 1000 ms), as Windows' own hung-window check
// does, until STOPFILE exists or the window is gone. Prints how many sends went out and how
// many failed; exit 0 when at least one went out and none failed.
// Usage: vesmarika_start_up_answers STOPFILE [SECONDS_TO_WAIT_FOR_THE_WINDOW]
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vesmarika_start_up_answers STOPFILE [SECONDS]\n");
        return 2;
    }
    const int waitTenths = (argc > 2 ? std::atoi(argv[2]) : 60) * 10;
    HWND window = nullptr;
    for (int i = 0; i < waitTenths && !window; ++i) {
        window = FindWindowA("klassy klass", "VESMARIKA");
        if (!window) Sleep(100);
    }
    if (!window) {
        std::printf("no show window appeared\n");
        return 1;
    }
    int sends = 0, failures = 0;
    while (IsWindow(window) && GetFileAttributesA(argv[1]) == INVALID_FILE_ATTRIBUTES) {
        DWORD_PTR result = 0;
        const DWORD start = GetTickCount();
        if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result)) {
            if (!IsWindow(window)) break;
            ++failures;
            std::printf("send %d failed after %lu ms\n", sends + 1, GetTickCount() - start);
            std::fflush(stdout);
        }
        ++sends;
        Sleep(500);
    }
    std::printf("%d sends to the show's window, %d failed\n", sends, failures);
    return sends > 0 && failures == 0 ? 0 : 1;
}
