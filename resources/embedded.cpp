/*
 * Finds files in the generated table by exact name and copies one out as a terminated text.
 */
#include "resources/embedded.h"

#include "runtime/runtime.h"

#include <cstring>

const unsigned char* findEmbeddedFile(const char* name, int* sizeOut) {
    for (int i = 0; i < embeddedFileCount; ++i) {
        if (std::strcmp(embeddedFiles[i].name, name) == 0) {
            if (sizeOut) *sizeOut = embeddedFiles[i].size;
            return embeddedFiles[i].bytes;
        }
    }
    if (sizeOut) *sizeOut = 0;
    return nullptr;
}

char* copyEmbeddedText(const char* name, int* sizeOut) {
    int size = 0;
    const unsigned char* bytes = findEmbeddedFile(name, &size);
    // A miss gives size 0, and so a one-byte block holding only the terminator; if the allocation
    // fails, null is returned and sizeOut is left untouched.
    char* text = static_cast<char*>(memAlloc(size_t(size) + 1));
    if (!text) return nullptr;
    if (bytes) memCopy(text, bytes, size_t(size));
    text[size] = 0;
    if (sizeOut) *sizeOut = size + 1;
    return text;
}
