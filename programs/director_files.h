// director_files.h: the director's files: the track texts it reads and writes back, the
// editor document it exports, and the folders it watches for saves.
//
//   isPlainTrackName(name)      letters, digits, '_' and '.', not starting with '.': the
//                               only names that become file names.
//   saveTrackTexts(device, tracksDir)  writes every track of the device back to
//       tracksDir/NAME.txt in the track text format, over the text already there: its
//       header and the lines and comments of keys that still stand on their rows are
//       kept (track_text.h). Only the device's own plain track names are written; a
//       file whose text would not change is left alone, others are replaced whole
//       (written beside and renamed). Returns the number of files written, -1 when one
//       could not be (with a console line).
//   reloadTrackText(device, path)  parses the text and gives the track of its base name
//       the text's keys. A text that cannot be parsed prints "FILE:LINE: what" and changes
//       nothing; a text of no track of the device is ignored. True when keys changed hands.
//   editorDocument(device, rows)  the tracks as a sync editor document:
//       <sync rows="N"><tracks><track name="..."><key row="R" value="V"
//       interpolation="T"/>...</track></tracks></sync>, values that read back as the same
//       float bits, T the key type (0 step, 1 linear, 2 smooth, 3 ramp).
//
//   FileWatch: the files of some folders with one extension, and their times and sizes.
//   watchFolder(&watch, folder, extension)  adds the folder's files as they are now.
//   changedFiles(&watch, nowSeconds)  at most every kWatchSeconds: the files whose time or
//       size changed since the last look, and files that appeared; empty in between.
#pragma once
#include "sync/track.h"

#include <cstdint>
#include <string>
#include <vector>

bool isPlainTrackName(const char* name);
int saveTrackTexts(const SyncDevice* device, const std::string& tracksDir);
bool reloadTrackText(SyncDevice* device, const std::string& path);
std::string editorDocument(const SyncDevice* device, int rows);

constexpr double kWatchSeconds = 0.25;  // a look at ~150 files costs about 0.4 ms

struct WatchedFile {
    std::string path;
    int64_t stamp;  // modification time in nanoseconds, and the size, folded together
};

struct FileWatch {
    std::vector<std::pair<std::string, std::string>> folders;  // folder, extension
    std::vector<WatchedFile> files;
    double nextLook = 0.0;
};

void watchFolder(FileWatch* watch, const std::string& folder, const std::string& extension);
std::vector<std::string> changedFiles(FileWatch* watch, double nowSeconds);
