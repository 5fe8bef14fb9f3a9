// The show's entry: split the command line, prepare the console streams, run the module
// initialisers, then the show itself: full screen at the desktop's size (or as the
// environment says, host/show_settings.h) on the audio device's clock, frames until its
// end, Escape or the window's close, and shutdown.
#include "host/host.h"
#include "host/module_initialisers.h"
#include "platform/platform.h"
#include "runtime/command_line.h"
#include "runtime/console.h"
#include "runtime/runtime.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    plat_set_command_line(argc, argv);
    const char* line = plat_command_line();
    const size_t length = std::strlen(line);
    char* copy = static_cast<char*>(memAlloc(length + 1));
    char* arguments[kMaxArguments + 1] = {};
    if (copy) {
        memCopy(copy, line, length + 1);
        splitCommandLine(copy, arguments);  // split, but the arguments change nothing
    }
    initConsoleStreams();
    runModuleInitialisers();
    const ShowSettings settings = readShowSettings([](const char* name) -> const char* { return std::getenv(name); });
    startUpHost(HostSetup{.width = settings.mode == kWindowed ? settings.windowWidth : kShowWidth,
                          .height = settings.mode == kWindowed ? settings.windowHeight : kShowHeight,
                          .mode = settings.mode,
                          .frameSize = &settings});
    do {
        renderFrame();
        presentFrame();
    } while (hostRunning());
    shutDownHost();
    memFree(copy);
    plat_exit(0);
}
