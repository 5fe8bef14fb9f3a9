// vesmarika_key_echo: a window of the platform layer that prints every key plat_pump
// reports, one line a key-down: "key VK" or "key VK shift" (Windows virtual-key numbers;
// Shift itself is not printed), and ends at Escape or when the window is closed. Built for
// both systems: tests/windows/keys.sh sends the director's transport keys to it and holds
// the lines to what the director reads.
#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main() {
    if (!plat_open_window(320, 180, false, "VESMARIKA keys")) {
        std::printf("no window: %s\n", plat_last_error());
        return 1;
    }
    constexpr int kShift = 16, kEscape = 27;
    bool quit = false, escape = false;
    while (!quit && !escape) {
        uint8_t keys[256] = {};
        plat_pump(&quit, keys);
        for (int vk = 0; vk < 256; ++vk)
            if (keys[vk] && vk != kShift) std::printf("key %d%s\n", vk, keys[kShift] ? " shift" : "");
        std::fflush(stdout);
        escape = keys[kEscape] != 0;
        plat_swap();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    plat_close_window();
    return 0;
}
