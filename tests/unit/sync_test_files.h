// sync_test_files.h: a small in-memory file table for the sync tests, standing in for the
// embedded table, with a count of lookups per name.
#pragma once
#include "sync/track_text.h"

#include <map>
#include <string>
#include <vector>

struct SyncTestFiles {
    std::map<std::string, std::vector<unsigned char>> files;  // exactly sized, so reads past an end are caught
    std::map<std::string, int> lookups;
};

inline SyncTestFiles& syncTestFiles() {
    static SyncTestFiles table;
    return table;
}

// The FileLookup of the table: contents and size, or null and 0.
inline const unsigned char* lookUpSyncTestFile(const char* name, int* sizeOut) {
    SyncTestFiles& table = syncTestFiles();
    ++table.lookups[name];
    static const unsigned char kEmptyEntry = 0;
    const auto found = table.files.find(name);
    if (found == table.files.end()) {
        *sizeOut = 0;
        return nullptr;
    }
    *sizeOut = int(found->second.size());
    return found->second.empty() ? &kEmptyEntry : found->second.data();
}

// Replaces the table with the given files and clears the lookup counts.
inline void setSyncTestFiles(const std::map<std::string, std::string>& files) {
    syncTestFiles().files.clear();
    for (const auto& [name, bytes] : files) syncTestFiles().files[name].assign(bytes.begin(), bytes.end());
    syncTestFiles().lookups.clear();
}

inline std::string trackBytes(const std::vector<TextTrackKey>& keys) { return encodeTrackFile(keys); }
