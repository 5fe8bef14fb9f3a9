#include "sync/editor_link.h"

#include "runtime/console.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kShowHello[] = "hello, synctracker!";
constexpr char kEditorHello[] = "hello, demo!";
constexpr size_t kShowHelloBytes = sizeof kShowHello - 1;     // 19, no terminator
constexpr size_t kEditorHelloBytes = sizeof kEditorHello - 1;  // 12

// Command lengths by code, the code byte included; 0 for a code the editor never sends.
constexpr size_t kCommandBytes[] = {
    1 + 4 + 4 + 4 + 1,  // SET_KEY
    1 + 4 + 4,          // DELETE_KEY
    0,                  // GET_TRACK goes only from the show to the editor
    1 + 4,              // SET_ROW
    1 + 1,              // PAUSE
    1,                  // SAVE_TRACKS
};

uint32_t readBigEndian(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}


float floatOfBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Appends to the outbox; false when it is full (an editor that far behind has stopped
// reading).
bool queue(EditorLink* link, const void* bytes, size_t count) {
    if (count > kEditorOutboxBytes - link->outboxCount) return false;
    std::memcpy(link->outbox + link->outboxCount, bytes, count);
    link->outboxCount += count;
    return true;
}

bool queueCodeAndNumber(EditorLink* link, uint8_t code, uint32_t number) {
    const uint8_t bytes[5] = {code, uint8_t(number >> 24), uint8_t(number >> 16), uint8_t(number >> 8), uint8_t(number)};
    return queue(link, bytes, sizeof bytes);
}

void drop(EditorLink* link, double nowSeconds, const char* why) {
    printMessage("editor link: %s: dropped (%s); trying again every second", link->name, why);
    plat_tcp_close(link->socket);
    link->socket = -1;
    link->state = kEditorWaiting;
    link->nextAttempt = nowSeconds + kEditorRetrySeconds;
    link->inboxCount = 0;
    link->outboxCount = 0;
}

// Sends what the socket takes now; false (the link dropped) when the connection is gone.
bool flush(EditorLink* link, double nowSeconds) {
    size_t sent = 0;
    while (sent < link->outboxCount) {
        const long n = plat_tcp_send(link->socket, link->outbox + sent, link->outboxCount - sent);
        if (n < 0) {
            drop(link, nowSeconds, "the connection broke");
            return false;
        }
        if (n == 0) break;
        sent += size_t(n);
    }
    std::memmove(link->outbox, link->outbox + sent, link->outboxCount - sent);
    link->outboxCount -= sent;
    return true;
}

// Reads what is waiting into the inbox; false (the link dropped) when the connection
// closed or broke.
bool receive(EditorLink* link, double nowSeconds) {
    while (link->inboxCount < kEditorInboxBytes) {
        const long n = plat_tcp_receive(link->socket, link->inbox + link->inboxCount, kEditorInboxBytes - link->inboxCount);
        if (n == 0) return true;
        if (n == kPlatTcpClosed) {
            drop(link, nowSeconds, link->inboxCount ? "the connection closed in the middle of a command"
                                                    : "the editor closed the connection");
            return false;
        }
        if (n < 0) {
            drop(link, nowSeconds, "the connection broke");
            return false;
        }
        link->inboxCount += size_t(n);
    }
    return true;
}

// Nobody answered this attempt; said once until a connection stands again.
void noEditorYet(EditorLink* link) {
    if (!link->refusalReported) printMessage("editor link: no editor at %s yet; trying every second", link->name);
    link->refusalReported = true;
    plat_tcp_close(link->socket);
    link->socket = -1;
    link->state = kEditorWaiting;
}

void greetEditor(EditorLink* link) {
    link->outboxCount = 0;
    queue(link, kShowHello, kShowHelloBytes);
    link->inboxCount = 0;
    link->state = kEditorGreeting;
}

void askForTracks(EditorLink* link) {
    const SyncDevice* device = link->device;
    link->trackCount = 0;
    std::memset(link->replacedKeys, 0, sizeof link->replacedKeys);
    for (int32_t i = 0; device && i < device->trackCount && i < kEditorMaxTracks; ++i) {
        const char* name = device->tracks[i]->name;
        const uint32_t length = uint32_t(std::strlen(name));
        if (!queueCodeAndNumber(link, kEditorGetTrack, length) || !queue(link, name, length)) return;
        link->trackCount = i + 1;
    }
}

void apply(EditorLink* link, const EditorCommand& command) {
    switch (command.code) {
        case kEditorSetKey: {
            SyncTrack* track = link->device->tracks[command.track];
            if (!link->replacedKeys[command.track]) {  // the editor's keys replace the show's
                replaceTrackKeys(track, nullptr, 0);
                link->replacedKeys[command.track] = 1;
            }
            const TrackKey key{int32_t(command.row), floatOfBits(command.valueBits), int32_t(command.keyType)};
            if (!setTrackKey(track, key)) printMessage("editor link: no memory for a key of %s", track->name);
            break;
        }
        case kEditorDeleteKey: deleteTrackKey(link->device->tracks[command.track], int32_t(command.row)); break;
        case kEditorSetRow:
            link->lastRowSent = command.row;  // the editor knows where it put the show
            if (link->handlers.seekToRow) link->handlers.seekToRow(int32_t(command.row));
            break;
        case kEditorPause:
            if (link->handlers.setPaused) link->handlers.setPaused(command.flag != 0);
            break;
        case kEditorSaveTracks:
            if (link->handlers.saveTracks) link->handlers.saveTracks();
            break;
        default: break;
    }
}

// Applies every complete command of the inbox; false (the link dropped) on a bad one.
bool applyCommands(EditorLink* link, double nowSeconds) {
    size_t at = 0;
    while (at < link->inboxCount) {
        EditorCommand command;
        size_t used = 0;
        const EditorCommandRead read = readEditorCommand(link->inbox + at, link->inboxCount - at, &command, &used);
        if (read == kEditorCommandIncomplete) break;
        char why[96];
        if (read == kEditorCommandUnknown) {
            std::snprintf(why, sizeof why, "unknown command %u", unsigned(link->inbox[at]));
            drop(link, nowSeconds, why);
            return false;
        }
        if (const char* problem = editorCommandProblem(command, link->trackCount)) {
            drop(link, nowSeconds, problem);
            return false;
        }
        apply(link, command);
        at += used;
    }
    std::memmove(link->inbox, link->inbox + at, link->inboxCount - at);
    link->inboxCount -= at;
    return true;
}

void pollConnected(EditorLink* link, double nowSeconds, double row, bool playing) {
    // An editor answers GET_TRACK with all its keys at once: read on while the inbox
    // fills, a bounded number of times a frame.
    constexpr int kMaxInboxesPerFrame = 64;
    for (int inbox = 0; inbox < kMaxInboxesPerFrame; ++inbox) {
        if (!receive(link, nowSeconds)) return;
        const bool full = link->inboxCount == kEditorInboxBytes;
        if (!applyCommands(link, nowSeconds)) return;
        if (!full) break;
    }
    if (playing && row >= 0 && row < double(UINT32_MAX)) {
        const int64_t wholeRow = int64_t(std::floor(row));
        if (wholeRow != link->lastRowSent) {
            if (!queueCodeAndNumber(link, kEditorSetRow, uint32_t(wholeRow))) {
                drop(link, nowSeconds, "the editor stopped reading");
                return;
            }
            link->lastRowSent = wholeRow;
        }
    }
    flush(link, nowSeconds);
}

void pollGreeting(EditorLink* link, double nowSeconds) {
    if (!flush(link, nowSeconds) || !receive(link, nowSeconds)) return;
    if (link->inboxCount < kEditorHelloBytes) return;
    if (std::memcmp(link->inbox, kEditorHello, kEditorHelloBytes) != 0) {
        drop(link, nowSeconds, "the answer to the greeting was not \"hello, demo!\"");
        return;
    }
    std::memmove(link->inbox, link->inbox + kEditorHelloBytes, link->inboxCount - kEditorHelloBytes);
    link->inboxCount -= kEditorHelloBytes;
    link->state = kEditorConnected;
    link->refusalReported = false;
    link->lastRowSent = -1;
    printMessage("editor link: connected to %s", link->name);
    askForTracks(link);
    flush(link, nowSeconds);
}

}  // namespace

EditorCommandRead readEditorCommand(const uint8_t* bytes, size_t size, EditorCommand* command, size_t* used) {
    if (size == 0) return kEditorCommandIncomplete;
    const uint8_t code = bytes[0];
    if (code >= sizeof kCommandBytes / sizeof kCommandBytes[0] || kCommandBytes[code] == 0) return kEditorCommandUnknown;
    const size_t length = kCommandBytes[code];
    if (size < length) return kEditorCommandIncomplete;
    *command = EditorCommand{};
    command->code = code;
    switch (code) {
        case kEditorSetKey:
            command->track = readBigEndian(bytes + 1);
            command->row = readBigEndian(bytes + 5);
            command->valueBits = readBigEndian(bytes + 9);
            command->keyType = bytes[13];
            break;
        case kEditorDeleteKey:
            command->track = readBigEndian(bytes + 1);
            command->row = readBigEndian(bytes + 5);
            break;
        case kEditorSetRow: command->row = readBigEndian(bytes + 1); break;
        case kEditorPause: command->flag = bytes[1]; break;
        default: break;
    }
    *used = length;
    return kEditorCommandComplete;
}

const char* editorCommandProblem(const EditorCommand& command, int32_t trackCount) {
    const bool onTrack = command.code == kEditorSetKey || command.code == kEditorDeleteKey;
    if (onTrack && (trackCount <= 0 || command.track >= uint32_t(trackCount))) return "a key for a track it was not given";
    if (command.row > uint32_t(INT32_MAX)) return "a row beyond the last row a track can hold";
    if (command.code != kEditorSetKey) return nullptr;
    if (command.keyType > kKeyRamp) return "a key type other than step, linear, smooth or ramp";
    if (!std::isfinite(floatOfBits(command.valueBits))) return "a key value that is not a finite number";
    return nullptr;
}

bool openEditorLink(EditorLink* link, const char* host, int port, SyncDevice* device, EditorLinkHandlers handlers) {
    link->device = device;
    link->handlers = handlers;
    link->socket = -1;
    link->state = kEditorWaiting;
    link->nextAttempt = 0.0;
    link->refusalReported = false;
    link->inboxCount = 0;
    link->outboxCount = 0;
    link->trackCount = 0;
    link->lastRowSent = -1;
    std::snprintf(link->name, sizeof link->name, "%s:%d", host, port);
    return plat_tcp_resolve(host, port, &link->address);
}

void pollEditorLink(EditorLink* link, double nowSeconds, double row, bool playing) {
    switch (link->state) {
        case kEditorWaiting:
            if (nowSeconds < link->nextAttempt) return;
            link->nextAttempt = nowSeconds + kEditorRetrySeconds;
            link->socket = plat_tcp_connect(link->address);
            if (link->socket < 0) noEditorYet(link);
            else link->state = kEditorConnecting;
            return;
        case kEditorConnecting: {
            const int connected = plat_tcp_connected(link->socket);
            if (connected == 0) return;
            if (connected < 0) {
                noEditorYet(link);
                return;
            }
            greetEditor(link);
            pollGreeting(link, nowSeconds);
            return;
        }
        case kEditorGreeting: pollGreeting(link, nowSeconds); return;
        case kEditorConnected: pollConnected(link, nowSeconds, row, playing); return;
    }
}

bool editorConnected(const EditorLink* link) { return link->state == kEditorConnected; }

void closeEditorLink(EditorLink* link) {
    plat_tcp_close(link->socket);
    link->socket = -1;
    link->state = kEditorWaiting;
}
