// Runs a piece of code with standard error sent to a temporary file and returns what it
// wrote: the console log goes to standard error, so this is how tests read messages.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

template <typename F>
std::string captureStandardError(F work) {
    std::fflush(stderr);
    char path[] = "/tmp/vesmarika_stderr_XXXXXX";
    const int fd = mkstemp(path);
    const int saved = dup(2);
    dup2(fd, 2);
    work();
    dup2(saved, 2);
    close(saved);
    std::string out;
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0) out.append(buffer, size_t(n));
    close(fd);
    unlink(path);
    return out;
}
