// The show's entry: split the command line, prepare the console streams, run the module
// initialisers, run the main routine and exit with its result.
#include "app/module_initialisers.h"
#include "app/show_main.h"
#include "platform/platform.h"
#include "runtime/command_line.h"
#include "runtime/console.h"
#include "runtime/runtime.h"

#include <cstring>

int main(int argc, char** argv) {
    plat_set_command_line(argc, argv);
    const char* line = plat_command_line();
    const size_t length = std::strlen(line);
    char* copy = static_cast<char*>(memAlloc(length + 1));
    char* arguments[kMaxArguments + 1] = {};
    int count = 0;
    if (copy) {
        memCopy(copy, line, length + 1);
        count = splitCommandLine(copy, arguments);
    }
    initConsoleStreams();
    runModuleInitialisers();
    const int result = showMain(count, arguments);
    memFree(copy);
    plat_exit(result);
}
