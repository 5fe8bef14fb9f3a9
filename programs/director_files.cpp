/*
 * Keeps the sync tracks and the camera table in step with their text files under a resources
 * folder, exports the tracks as an editor document, and polls folders for changed files. Every
 * save goes through replaceFile and is recorded in an OwnTexts map. The change checks compare a
 * file against that map, so the director's own saves are not read back as edits. FileWatch holds
 * state between changedFiles calls: each file carries the stamp last reported and the stamp seen
 * at the last look.
 */
#include "programs/director_files.h"

#include "platform/files.h"
#include "runtime/console.h"
#include "sync/editor_link.h"
#include "sync/track_text.h"
#include "view/camera_text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Indexed by the key type after editorDocument has sent any type outside kKeyStep..kKeyRamp to
// kKeyStep.
const char* const kTypeNumbers[] = {"0", "1", "2", "3"};

// Reads the whole file in binary, in chunks of 4096 bytes. It returns false when the file cannot
// be opened or a read error occurs. text is cleared only after a successful open, so a missing
// file leaves it as it was.
bool readFile(const std::string& path, std::string* text) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    text->clear();
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text->append(buffer, n);
    const bool read = !std::ferror(in);
    std::fclose(in);
    return read;
}

// Writes beside the file and renames over it, so a reader never sees half a text. The
// system's reason when it fails, with nothing left beside.
bool replaceFile(const std::string& path, const std::string& text, std::string* why) {
    const std::string partial = path + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // errno is saved right after the write so that fclose cannot overwrite it; a close failure
    // replaces it only when the write itself had succeeded.
    int error = errno;
    if (out && std::fclose(out) != 0 && written) {
        written = false;
        error = errno;
    }
    char reason[256];
    if (written && plat_replace_file(partial.c_str(), path.c_str(), reason, sizeof reason)) return true;
    *why = written ? reason : std::strerror(error);
    // Runs on every failure path, including when the partial file was never created.
    std::remove(partial.c_str());
    return false;
}

std::vector<TextTrackKey> textKeys(const SyncTrack* track) {
    std::vector<TextTrackKey> keys;
    for (int32_t k = 0; k < track->keyCount; ++k)
        keys.push_back({track->keys[k].row, track->keys[k].value, int8_t(track->keys[k].type)});
    return keys;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // Drops the directories and the last extension: "tracks/cam.fov.txt" gives "cam.fov"; with no
    // '.', find_last_of returns npos and the whole name is kept.
    return file.substr(0, file.find_last_of('.'));
}

// Escapes the four characters written out here as entities; every other byte, including non-ASCII,
// passes through unchanged.
void appendEscaped(std::string* out, const char* text) {
    for (; *text; ++text) {
        switch (*text) {
            case '&': *out += "&amp;"; break;
            case '<': *out += "&lt;"; break;
            case '>': *out += "&gt;"; break;
            case '"': *out += "&quot;"; break;
            default: *out += *text;
        }
    }
}

bool sameKeys(const SyncTrack* track, const std::vector<TrackKey>& keys) {
    // Equal when firstChangedRow finds no differing row, which it signals with a negative result.
    return firstChangedRow(track->keys, track->keyCount, keys.data(), int32_t(keys.size())) < 0;
}

}  // namespace

bool isPlainTrackName(const char* name) {
    // Empty names and leading dots are rejected before the character check, so ".hidden" or ".."
    // never become file names.
    if (!name[0] || name[0] == '.') return false;
    for (const char* c = name; *c; ++c)
        if (!std::strchr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.", *c)) return false;
    return true;
}

SaveReport saveTrackTexts(const SyncDevice* device, const std::string& tracksDir, const uint8_t* which, OwnTexts* own) {
    SaveReport report;
    for (int32_t i = 0; i < device->trackCount; ++i) {
        const SyncTrack* track = device->tracks[i];
        // A null which means every track; tracks with names that are not plain are skipped without
        // entering the report.
        if ((which && !which[i]) || !isPlainTrackName(track->name)) continue;
        const std::string file = std::string(track->name) + ".txt";
        const std::string path = tracksDir + "/" + file;
        std::string old;
        TrackTextLayout layout;
        // When the file cannot be read, the layout stays default and the text is formatted from
        // nothing.
        if (readFile(path, &old)) {
            std::vector<TextTrackKey> oldKeys;
            std::string error;
            if (!parseTrackText(old, path, &oldKeys, &error, &layout)) {
                printMessage("save: %s; the text is left as it is", error.c_str());
                report.skipped.push_back(file + ": it does not parse");
                continue;
            }
        }
        const std::string text = formatTrackText(layout, textKeys(track));
        // An unchanged text is neither rewritten nor recorded in own.
        if (text == old) continue;
        std::string why;
        if (!replaceFile(path, text, &why)) {
            printMessage("save: cannot write %s: %s", path.c_str(), why.c_str());
            report.skipped.push_back(file + ": " + why);
            continue;
        }
        (*own)[path] = text;
        ++report.written;
    }
    return report;
}

// Matches on the base name only, so neither the folder nor the extension matters.
int32_t trackOfText(const SyncDevice* device, const std::string& path) {
    const std::string name = baseName(path);
    for (int32_t i = 0; i < device->trackCount; ++i)
        if (name == device->tracks[i]->name) return i;
    return -1;
}

bool changedTrackText(const SyncDevice* device, const std::string& path, const OwnTexts& own, std::vector<TrackKey>* keys) {
    const int32_t index = trackOfText(device, path);
    std::string text;
    if (index < 0 || !readFile(path, &text)) return false;
    const auto written = own.find(path);
    // A text identical to the director's last write there is its own save, not an edit.
    if (written != own.end() && written->second == text) return false;
    std::vector<TextTrackKey> parsed;
    std::string error;
    if (!parseTrackText(text, path, &parsed, &error)) {
        printMessage("%s", error.c_str());
        return false;
    }
    keys->clear();
    for (const TextTrackKey& key : parsed) keys->push_back({key.row, key.value, key.type});
    // keys is filled even when this returns false because they match the track's keys; after a
    // parse failure it is left untouched.
    return !sameKeys(device->tracks[index], *keys);
}

bool reloadTrackText(SyncDevice* device, const std::string& path) {
    std::vector<TrackKey> keys;
    // An empty own map means any readable, parsable text counts, even one the director wrote.
    if (!changedTrackText(device, path, {}, &keys)) return false;
    return replaceTrackKeys(device->tracks[trackOfText(device, path)], keys.data(), int32_t(keys.size()));
}

void loadResourceTexts(SyncDevice* device, const std::string& resources) {
    for (int32_t i = 0; i < device->trackCount; ++i)
        if (isPlainTrackName(device->tracks[i]->name))
            reloadTrackText(device, resources + "/tracks/" + device->tracks[i]->name + ".txt");
    CameraKey keys[kCameraKeyCount];
    // keys is scratch space, so a failed parse or an equal table leaves cameraKeys untouched.
    if (changedCameraText(cameraTextPath(resources), {}, keys)) std::memcpy(cameraKeys, keys, sizeof keys);
}

std::string cameraTextPath(const std::string& resources) { return resources + "/camera/keys.txt"; }

bool changedCameraText(const std::string& path, const OwnTexts& own, CameraKey keys[kCameraKeyCount]) {
    std::string text, error;
    if (!readFile(path, &text)) return false;
    const auto written = own.find(path);
    if (written != own.end() && written->second == text) return false;
    if (!parseCameraText(text, path, keys, &error)) {
        printMessage("%s", error.c_str());
        return false;
    }
    // Compared byte for byte rather than by value, so, for example, 0.0 and -0.0 count as
    // different.
    return std::memcmp(keys, cameraKeys, sizeof cameraKeys) != 0;
}

bool saveCameraText(const std::string& path, OwnTexts* own, std::string* why) {
    std::string old, error;
    CameraKey parsed[kCameraKeyCount];
    if (!readFile(path, &old)) {
        *why = std::string("cannot read it: ") + std::strerror(errno);
        return false;
    }
    // The existing text must read and parse before anything is written, so a table text that does
    // not parse is never overwritten.
    if (!parseCameraText(old, path, parsed, &error)) {
        *why = error;
        return false;
    }
    const std::string text = formatCameraText(old, cameraKeys);
    // An unchanged text skips the write but is still recorded in own, so a later look at it is not
    // news.
    if (text != old && !replaceFile(path, text, why)) return false;
    (*own)[path] = text;
    return true;
}

std::string editorDocument(const SyncDevice* device, int rows, const std::vector<int32_t>& bookmarks) {
    // A copy, so that the scene_idx rows can be added to it.
    std::vector<int32_t> marks = bookmarks;
    std::string out = "<sync rows=\"" + std::to_string(rows) + "\">\n<tracks>\n";
    for (int32_t i = 0; i < device->trackCount; ++i) {
        const SyncTrack* track = device->tracks[i];
        char name[kTrackPathCapacity];
        editorTrackName(device, i, name, sizeof name);
        out += "<track name=\"";
        appendEscaped(&out, name);
        out += "\">\n";
        for (int32_t k = 0; k < track->keyCount; ++k) {
            const TrackKey& key = track->keys[k];
            // Out-of-range types are exported as step, which keeps the kTypeNumbers index in
            // bounds.
            const int type = key.type >= kKeyStep && key.type <= kKeyRamp ? key.type : kKeyStep;
            out += "<key row=\"" + std::to_string(key.row) + "\" value=\"" + formatTrackValue(key.value) +
                   "\" interpolation=\"" + kTypeNumbers[type] + "\"/>\n";
            // Checked for every key, so each scene_idx key's row becomes a bookmark.
            if (!std::strcmp(track->name, "scene_idx")) marks.push_back(key.row);  // the cuts
        }
        out += "</track>\n";
    }
    std::sort(marks.begin(), marks.end());
    // After sorting and deduplicating, each row appears once in rising order: bookmarks {40, 0}
    // and cuts {0, 80} give 0, 40, 80.
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    out += "</tracks>\n<bookmarks>\n";
    for (const int32_t row : marks) out += "<bookmark row=\"" + std::to_string(row) + "\"/>\n";
    return out + "</bookmarks>\n</sync>\n";
}

std::vector<int32_t> documentBookmarks(const std::string& document) {
    std::vector<int32_t> rows;
    // Each search restarts one character past the previous match.
    for (size_t at = document.find("<bookmark "); at != std::string::npos; at = document.find("<bookmark ", at + 1)) {
        const size_t end = document.find('>', at);
        const size_t row = document.find("row=\"", at);
        // The row attribute must come before the element's closing '>'.
        if (row == std::string::npos || row > end) continue;
        char* last = nullptr;
        const long value = std::strtol(document.c_str() + row + 5, &last, 10);
        // strtol must stop on the closing quote and the value must fit 0..INT32_MAX, so row="12x"
        // or row="-3" is skipped.
        if (*last == '"' && value >= 0 && value <= INT32_MAX) rows.push_back(int32_t(value));
    }
    return rows;
}

namespace {

// Carries lookAt's arguments through plat_folder_files' void* context into lookAtFile.
struct FolderLook {
    FileWatch* watch;
    const std::string* folder;
    const std::string* extension;
    std::vector<std::string>* changed;
};

// One file of a folder: new, or changed and now held still since the previous look.
void lookAtFile(const char* fileName, void* context) {
    const FolderLook& look = *static_cast<FolderLook*>(context);
    const std::string name = fileName;
    const std::string& extension = *look.extension;
    // Only names strictly longer than the extension and ending in it count; a name equal to the
    // extension is ignored.
    if (name.size() <= extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension))
        return;
    const std::string path = *look.folder + "/" + name;
    const int64_t stamp = plat_file_stamp(path.c_str());
    WatchedFile* known = nullptr;
    for (WatchedFile& file : look.watch->files)
        if (file.path == path) known = &file;
    if (!known) {
        // Example: a new file with stamp 5 is stored as {-2, 5}; the next look finding 5 again
        // sees it still, with 5 differing from -2, and reports it.
        look.watch->files.push_back({path, -2, stamp});  // new: reported once it holds still
        return;
    }
    const bool still = known->seen == stamp;
    known->seen = stamp;
    // A change is reported only when two looks in a row agree on a stamp that differs from the one
    // last reported: with 7 reported, stamps 9 and then 9 report at the second of them.
    if (still && known->stamp != stamp) {
        known->stamp = stamp;
        look.changed->push_back(path);
    }
}

// Adds to `changed` the files of one folder that are new or changed and have held still.
void lookAt(FileWatch* watch, const std::string& folder, const std::string& extension, std::vector<std::string>* changed) {
    FolderLook look{watch, &folder, &extension, changed};
    plat_folder_files(folder.c_str(), lookAtFile, &look);
}

}  // namespace

void watchFolder(FileWatch* watch, const std::string& folder, const std::string& extension) {
    watch->folders.push_back({folder, extension});
    std::vector<std::string> present;
    // The first look registers the folder's files; the list it fills is dropped.
    lookAt(watch, folder, extension, &present);
    // Marking each stamp as reported makes the files of every watched folder count as unchanged as
    // they are now.
    for (WatchedFile& file : watch->files) file.stamp = file.seen;  // the files as they are now are no change
}

std::vector<std::string> changedFiles(FileWatch* watch, double nowSeconds) {
    std::vector<std::string> changed;
    if (nowSeconds < watch->nextLook) return changed;
    // The next look is due kWatchSeconds after this one: a look at 10.0 s makes calls before 10.25
    // s return empty.
    watch->nextLook = nowSeconds + kWatchSeconds;
    for (const auto& [folder, extension] : watch->folders) lookAt(watch, folder, extension, &changed);
    return changed;
}
