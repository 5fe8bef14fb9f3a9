// files.h: what the director reads of folders and writes of files beyond the show's two
// file reads: the folder watch's listing and file stamps, and a save's replacement of a
// text. Kept apart from platform.h, like tcp.h: only the director uses it. POSIX in
// files_posix.cpp, Win32 in files_win32.cpp.
//
//   plat_file_stamp(path)      the file's modification time and size folded into one
//                              number that changes when either does; -1 when there is no
//                              such file.
//   plat_folder_files(folder, each, context)  calls each(name, context) for every entry of
//                              the folder (names only, "." and ".." included); false when
//                              the folder cannot be read.
//   plat_replace_file(from, to, why, capacity)  renames `from` over `to`, replacing it
//                              whole, so a reader sees the old file or the new one; false
//                              with the system's reason in `why`.
#pragma once
#include <cstddef>
#include <cstdint>

int64_t plat_file_stamp(const char* path);
bool plat_folder_files(const char* folder, void (*each)(const char* name, void* context), void* context);
bool plat_replace_file(const char* from, const char* to, char* why, size_t capacity);
