// Win32 behind files.h: the last-write time in 100 ns steps, FindFirstFile, and
// MoveFileEx, since a C rename does not replace an existing file on Windows.
#include "platform/files.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

int64_t plat_file_stamp(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
    // The two halves form one count of 100 ns steps; times 100 gives nanoseconds, the POSIX
    // stamp's unit.
    const int64_t time = int64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
    const int64_t size = int64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return time * 100 + size * 7919;
}

bool plat_folder_files(const char* folder, void (*each)(const char* name, void* context), void* context) {
    char pattern[MAX_PATH];
    // snprintf returns the length it wanted, so a result at or past the buffer means a cut path,
    // reported as an unreadable folder.
    if (std::snprintf(pattern, sizeof pattern, "%s\\*", folder) >= int(sizeof pattern)) return false;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    // FindFirstFileA already filled `found` with the first entry, so the body runs before the
    // first FindNextFileA.
    do each(found.cFileName, context);
    while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}

bool plat_replace_file(const char* from, const char* to, char* why, size_t capacity) {
    // Write-through makes the call return only once the move has reached the disk.
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = GetLastError();
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        why, DWORD(capacity), nullptr);
    // A length of 0 means no system text was written, so the numeric code stands in.
    if (length == 0) std::snprintf(why, capacity, "system error %lu", static_cast<unsigned long>(error));
    // With length 0 the loop does not run, so the fallback text stays whole.
    for (DWORD end = length; end > 0 && (why[end - 1] == '\r' || why[end - 1] == '\n' || why[end - 1] == '.'); --end)
        why[end - 1] = 0;  // the message's own line end and full stop
    return false;
}
