// The platform's console for the fuzz targets: silent, and a fatal error stops the run at
// once (a trap libFuzzer reports with the input that reached it).
#include "platform/platform.h"

#include <cstddef>

void plat_write_error(const char*, size_t) {}
bool plat_error_is_terminal() { return false; }
void plat_set_console_colour(int) {}
void plat_message_box(const char*, const char*) {}
void plat_exit(int) { __builtin_trap(); }
