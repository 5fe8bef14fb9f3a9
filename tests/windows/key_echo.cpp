// vesmarika_key_echo: a window of the platform layer that prints every key plat_pump
// reports, one line a key-down: "key VK" or "key VK shift" (Windows virtual-key numbers;
// Shift itself is not printed), "held VK" and "released VK" when one of the free camera's
// flying keys (W A S D R F Q E) goes down or up as plat_key_held sees it, and at the end
// "mouse DX DY wheel N", the motion and the wheel notches plat_mouse_motion reported in
// all; C grabs the mouse, as it frees the director's camera. It ends at Escape or when the
// window is closed. Built
// for both systems: tests/windows/keys.sh sends the director's keys and mouse to it and
// holds the lines to what the director reads.
#include "platform/platform.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main() {
    if (!plat_open_window(320, 180, false, "VESMARIKA keys")) {
        std::printf("no window: %s\n", plat_last_error());
        return 1;
    }
    constexpr int kShift = 16, kEscape = 27, kGrab = 'C';
    const char kFlyingKeys[] = "WASDRFQE";
    bool held[256] = {};
    int mouseX = 0, mouseY = 0, wheel = 0;
    bool quit = false, escape = false, grabbed = false;
    while (!quit && !escape) {
        uint8_t keys[256] = {};
        plat_pump(&quit, keys);
        for (int vk = 0; vk < 256; ++vk)
            if (keys[vk] && vk != kShift) std::printf("key %d%s\n", vk, keys[kShift] ? " shift" : "");
        for (const char* key = kFlyingKeys; *key; ++key) {
            const bool down = plat_key_held(*key);
            if (down != held[int(*key)]) std::printf("%s %d\n", down ? "held" : "released", int(*key));
            held[int(*key)] = down;
        }
        int dx = 0, dy = 0, notches = 0;
        plat_mouse_motion(&dx, &dy, &notches);
        mouseX += dx;
        mouseY += dy;
        wheel += notches;
        if (keys[kGrab] && !grabbed) plat_grab_mouse(grabbed = true);
        std::fflush(stdout);
        escape = keys[kEscape] != 0;
        plat_swap();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    plat_grab_mouse(false);
    std::printf("mouse %d %d wheel %d\n", mouseX, mouseY, wheel);
    plat_close_window();
    return 0;
}
