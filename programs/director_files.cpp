#include "programs/director_files.h"

#include "runtime/console.h"
#include "sync/track_text.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

const char* const kTypeNumbers[] = {"0", "1", "2", "3"};

bool readFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text->assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// Writes beside the file and renames over it, so a reader never sees half a text.
bool replaceFile(const std::string& path, const std::string& text) {
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

std::vector<TextTrackKey> textKeys(const SyncTrack* track) {
    std::vector<TextTrackKey> keys;
    for (int32_t k = 0; k < track->keyCount; ++k)
        keys.push_back({track->keys[k].row, track->keys[k].value, int8_t(track->keys[k].type)});
    return keys;
}

SyncTrack* findTrack(const SyncDevice* device, const std::string& name) {
    for (int32_t i = 0; i < device->trackCount; ++i)
        if (name == device->tracks[i]->name) return device->tracks[i];
    return nullptr;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return file.substr(0, file.find_last_of('.'));
}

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

int64_t stampOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return -1;
    return int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec + int64_t(status.st_size) * 7919;
}

}  // namespace

bool isPlainTrackName(const char* name) {
    if (!name[0] || name[0] == '.') return false;
    for (const char* c = name; *c; ++c)
        if (!std::strchr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.", *c)) return false;
    return true;
}

int saveTrackTexts(const SyncDevice* device, const std::string& tracksDir) {
    int written = 0;
    for (int32_t i = 0; i < device->trackCount; ++i) {
        const SyncTrack* track = device->tracks[i];
        if (!isPlainTrackName(track->name)) continue;
        const std::string path = tracksDir + "/" + track->name + ".txt";
        std::string old;
        TrackTextLayout layout;
        if (readFile(path, &old)) {
            std::vector<TextTrackKey> oldKeys;
            std::string error;
            if (!parseTrackText(old, path, &oldKeys, &error, &layout)) {
                printMessage("save: %s; the text is left as it is", error.c_str());
                continue;
            }
        }
        const std::string text = formatTrackText(layout, textKeys(track));
        if (text == old) continue;
        if (!replaceFile(path, text)) {
            printMessage("save: cannot write %s", path.c_str());
            return -1;
        }
        ++written;
    }
    return written;
}

bool reloadTrackText(SyncDevice* device, const std::string& path) {
    SyncTrack* track = findTrack(device, baseName(path));
    if (!track) return false;
    std::string text;
    if (!readFile(path, &text)) return false;
    std::vector<TextTrackKey> parsed;
    std::string error;
    if (!parseTrackText(text, path, &parsed, &error)) {
        printMessage("%s", error.c_str());
        return false;
    }
    std::vector<TrackKey> keys;
    for (const TextTrackKey& key : parsed) keys.push_back({key.row, key.value, key.type});
    return replaceTrackKeys(track, keys.data(), int32_t(keys.size()));
}

std::string editorDocument(const SyncDevice* device, int rows) {
    std::string out = "<sync rows=\"" + std::to_string(rows) + "\">\n<tracks>\n";
    for (int32_t i = 0; i < device->trackCount; ++i) {
        const SyncTrack* track = device->tracks[i];
        out += "<track name=\"";
        appendEscaped(&out, track->name);
        out += "\">\n";
        for (int32_t k = 0; k < track->keyCount; ++k) {
            const TrackKey& key = track->keys[k];
            const int type = key.type >= kKeyStep && key.type <= kKeyRamp ? key.type : kKeyStep;
            out += "<key row=\"" + std::to_string(key.row) + "\" value=\"" + formatTrackValue(key.value) +
                   "\" interpolation=\"" + kTypeNumbers[type] + "\"/>\n";
        }
        out += "</track>\n";
    }
    return out + "</tracks>\n</sync>\n";
}

namespace {

// Adds to `changed` the files of one folder that are new or changed since the last look.
void lookAt(FileWatch* watch, const std::string& folder, const std::string& extension, std::vector<std::string>* changed) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= extension.size() || name.compare(name.size() - extension.size(), extension.size(), extension))
            continue;
        const std::string path = folder + "/" + name;
        const int64_t stamp = stampOf(path);
        WatchedFile* known = nullptr;
        for (WatchedFile& file : watch->files)
            if (file.path == path) known = &file;
        if (known && known->stamp == stamp) continue;
        if (known) known->stamp = stamp;
        else watch->files.push_back({path, stamp});
        changed->push_back(path);
    }
    closedir(dir);
}

}  // namespace

void watchFolder(FileWatch* watch, const std::string& folder, const std::string& extension) {
    watch->folders.push_back({folder, extension});
    std::vector<std::string> present;
    lookAt(watch, folder, extension, &present);  // the files as they are now are no change
}

std::vector<std::string> changedFiles(FileWatch* watch, double nowSeconds) {
    std::vector<std::string> changed;
    if (nowSeconds < watch->nextLook) return changed;
    watch->nextLook = nowSeconds + kWatchSeconds;
    for (const auto& [folder, extension] : watch->folders) lookAt(watch, folder, extension, &changed);
    return changed;
}
