// POSIX behind files.h: stat's nanosecond times, readdir, rename (atomic over the old file).
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

// Seconds are scaled to nanoseconds and the nanosecond part added; adding the size times 7919
// makes a write that keeps the time but changes the size still change the stamp.
int64_t plat_file_stamp(const char* path) {
    struct stat status {};
    if (stat(path, &status) != 0) return -1;
    return int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec + int64_t(status.st_size) * 7919;
}

bool plat_folder_files(const char* folder, void (*each)(const char* name, void* context), void* context) {
    DIR* dir = opendir(folder);
    if (!dir) return false;
    while (const dirent* entry = readdir(dir)) each(entry->d_name, context);
    closedir(dir);
    return true;
}

bool plat_replace_file(const char* from, const char* to, char* why, size_t capacity) {
    if (std::rename(from, to) == 0) return true;
    // strerror reads errno straight after the failed rename, before another call can change it;
    // snprintf cuts the reason to `capacity`.
    std::snprintf(why, capacity, "%s", std::strerror(errno));
    return false;
}
