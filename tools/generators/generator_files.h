// generator_files.h: the file reading, file writing and failure reporting that every
// build-time generator shares.
//
//   readWholeFile(path, &bytes)   the file's bytes into a std::string or a
//                                 std::vector<uint8_t>; false when it cannot be read.
//   writeWholeFile(path, bytes)   creates or truncates the file and writes the bytes;
//                                 false when that fails (the build then stops).
//   fail(program, message)        prints "PROGRAM: MESSAGE" on standard error and returns 1,
//                                 main's exit code for a failed run.
//   failWithText(text)            prints text as it is (a usage line, or a parser's
//                                 "FILE:LINE: what is wrong") and returns 1.
#pragma once
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

template <class Bytes>
bool readWholeFile(const char* path, Bytes* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

template <class Bytes>
bool writeWholeFile(const char* path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

inline int fail(const char* program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    return 1;
}

inline int failWithText(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return 1;
}
