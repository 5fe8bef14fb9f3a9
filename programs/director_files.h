// director_files.h: the director's files: the track texts it reads and writes back, the
// editor document it exports, and the folders it watches for saves.
//
//   isPlainTrackName(name)      letters, digits, '_' and '.', not starting with '.': the
//                               only names that become file names.
//   saveTrackTexts(device, tracksDir, which, &own)  writes the tracks back to
//       tracksDir/NAME.txt in the track text format, over the text already there: its
//       header and the lines and comments of keys that still stand on their rows are
//       kept (track_text.h). `which` marks the tracks to write, by index (null: all); only
//       plain track names are written; a file whose text would not change is left alone,
//       others are replaced whole (written beside and renamed; nothing is left beside
//       when that fails). A text that does not parse, and one that cannot be written
//       (with the system's reason), is skipped with a console line and named in the
//       report; the others are still written. Every text written is recorded in `own`.
//   trackOfText(device, path)   the index of the track whose text `path` is, or -1.
//   changedTrackText(device, path, own, &keys)  the keys of the track text at `path` when
//       they are news: false when the text is what the director last wrote there (`own`),
//       when its keys are the track's already, when it cannot be read, or when it cannot
//       be parsed (then "FILE:LINE: what" is printed).
//   reloadTrackText(device, path)  changedTrackText with nothing written before, and the
//       track of the text's base name takes the keys; true when keys changed hands.
//   editorDocument(device, rows, bookmarks)  the tracks as a sync editor document:
//       <sync rows="N"><tracks><track name="..."><key row="R" value="V"
//       interpolation="T"/>...</track></tracks><bookmarks><bookmark row="R"/>...
//       </bookmarks></sync>; names as editorTrackName gives them (so the editors show
//       groups as tabs), values in plain decimals that read back as the same float bits,
//       T the key type (0 step, 1 linear, 2 smooth, 3 ramp); the bookmarks are the rows of
//       the scene_idx keys and `bookmarks`, rising, each once.
//   documentBookmarks(document)  the rows of the <bookmark row="R"/> elements of a
//       document, so an export over it keeps them.
//
//   loadResourceTexts(device, resources)  the track texts (tracks/NAME.txt) and the
//       camera table (camera/keys.txt) of a resources folder over what the program was
//       built with: a text missing keeps the built keys, one that does not parse is
//       reported ("FILE:LINE: what") and keeps them too.
//   cameraTextPath(resources)   where the camera table's text is: resources/camera/keys.txt.
//   changedCameraText(path, own, keys)  the camera table of the text at `path` when it is
//       news: false when the text is what the director last wrote there (`own`), when
//       its keys are cameraKeys already, when it cannot be read, or when it cannot be
//       parsed (then "FILE:LINE: what" is printed).
//   saveCameraText(path, &own, &why)  writes cameraKeys over the text at `path`
//       (view/camera_text.h: the lines of unchanged keys and every comment kept), replaced
//       whole as the track texts are, and records it in `own`; false with the reason when
//       the text cannot be read, does not parse, or cannot be written.
//
//   FileWatch: the files of some folders with one extension, and their times and sizes.
//   watchFolder(&watch, folder, extension)  adds the folder's files as they are now.
//   changedFiles(&watch, nowSeconds)  at most every kWatchSeconds: the files that
//       appeared or whose time or size changed, once they have held still for two looks
//       (a text being written in place is not read half-written); empty in between.
#pragma once
#include "sync/track.h"
#include "view/camera.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using OwnTexts = std::map<std::string, std::string>;  // path: the text last written there

struct SaveReport {
    int written = 0;
    std::vector<std::string> skipped;  // "NAME.txt: why"
};

bool isPlainTrackName(const char* name);
SaveReport saveTrackTexts(const SyncDevice* device, const std::string& tracksDir, const uint8_t* which, OwnTexts* own);
int32_t trackOfText(const SyncDevice* device, const std::string& path);
bool changedTrackText(const SyncDevice* device, const std::string& path, const OwnTexts& own, std::vector<TrackKey>* keys);
bool reloadTrackText(SyncDevice* device, const std::string& path);
void loadResourceTexts(SyncDevice* device, const std::string& resources);
std::string cameraTextPath(const std::string& resources);
bool changedCameraText(const std::string& path, const OwnTexts& own, CameraKey keys[kCameraKeyCount]);
bool saveCameraText(const std::string& path, OwnTexts* own, std::string* why);
std::string editorDocument(const SyncDevice* device, int rows, const std::vector<int32_t>& bookmarks);
std::vector<int32_t> documentBookmarks(const std::string& document);

constexpr double kWatchSeconds = 0.25;  // a look at ~150 files costs about 0.4 ms

struct WatchedFile {
    std::string path;
    int64_t stamp;  // modification time in nanoseconds and the size, folded together: as reported
    int64_t seen;   // the same at the last look
};

struct FileWatch {
    std::vector<std::pair<std::string, std::string>> folders;  // folder, extension
    std::vector<WatchedFile> files;
    double nextLook = 0.0;
};

void watchFolder(FileWatch* watch, const std::string& folder, const std::string& extension);
std::vector<std::string> changedFiles(FileWatch* watch, double nowSeconds);
