// embedded.h: the table of files compiled into the program.
//
// Every shader source, sync track, the song and two texts live in one generated table
// (tools/generators/embed_table.cpp writes it at build time from resources/), sorted by name
// without regard to case. Lookups are exact and case-sensitive; nothing interprets
// paths or extensions.
//
//   findEmbeddedFile(name, &size)  the contents (no terminator) and their size; a miss
//                                  gives null and size 0.
//   copyEmbeddedText(name, &size)  a new heap block (runtime.h) holding the contents and a
//                                  terminator; size receives content size + 1. A miss
//                                  gives an empty text and size 1. The size pointer may be
//                                  null. The caller owns the block.
#pragma once

struct EmbeddedFile {
    const char* name;
    const unsigned char* bytes;
    int size;
};

extern const EmbeddedFile embeddedFiles[];
extern const int embeddedFileCount;

const unsigned char* findEmbeddedFile(const char* name, int* sizeOut);
char* copyEmbeddedText(const char* name, int* sizeOut);
