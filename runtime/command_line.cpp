/*
 * Splits a writable command line in place into the program name, then further arguments, each one
 * cut off by overwriting the quote or blank that ends it.
 */
#include "runtime/command_line.h"

namespace {

bool isBlank(char c) { return c == 32 || (c >= 9 && c <= 13); }

// Stores one argument pointer and keeps the vector terminated.
void store(char* argv[], int& argc, char* argument) {
    // argc never exceeds kMaxArguments, so this terminator always fits in the kMaxArguments + 1
    // slots.
    argv[argc++] = argument;
    argv[argc] = nullptr;
}

}  // namespace

int splitCommandLine(char* text, char* argv[kMaxArguments + 1]) {
    int argc = 0;
    argv[0] = nullptr;
    if (!text) return 0;
    char* p = text;

    if (*p == '"') {
        char* name = ++p;
        while (*p && *p != '"') ++p;
        if (*p == 0) return 0;  // the name's quote is never closed
        *p++ = 0;
        store(argv, argc, name);
    } else {
        char* name = p;
        while (*p && !isBlank(*p)) ++p;
        store(argv, argc, name);
        if (*p == 0) return argc;
        *p++ = 0;
    }

    // Example: prog "a b" c gives prog, then a b, then c, and returns 3; any text past the limit
    // stays unsplit.
    while (argc < kMaxArguments) {
        while (isBlank(*p)) ++p;
        if (*p == 0) break;
        char* argument;
        if (*p == '"') {
            argument = ++p;
            while (*p && *p != '"') ++p;
        } else {
            argument = p;
            while (*p && !isBlank(*p)) ++p;
        }
        store(argv, argc, argument);
        if (*p == 0) break;
        *p++ = 0;
    }
    return argc;
}
