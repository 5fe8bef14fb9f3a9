/*
 * The show's end of the sync-editor link: a state machine in EditorLink (waiting, connecting,
 * greeting, connected) that pollEditorLink advances once a frame without blocking. Outgoing bytes
 * go into the outbox through queue and leave through flush. Incoming bytes pile up in the inbox,
 * where readEditorCommand cuts them into commands, editorCommandProblem checks them, and apply
 * edits the SyncDevice's tracks or calls the handlers. drop closes the socket, empties both
 * buffers and goes back to waiting; giveUpAttempt only closes and waits. askForTracks resets
 * trackCount, held and the pause state for each connection.
 */
#include "sync/editor_link.h"

#include "runtime/console.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kShowHello[] = "hello, synctracker!";
constexpr char kEditorHello[] = "hello, demo!";
// sizeof counts the terminating NUL, so 1 is taken off; the greetings travel without it and are
// compared byte for byte.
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

// Most significant byte first: the bytes 00 00 01 02 give 258. The caller must have four bytes
// there, which readEditorCommand makes sure of before any read.
uint32_t readBigEndian(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}


// memcpy copies the bit pattern unchanged, so 0x3F800000 gives 1.0f.
float floatOfBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Appends to the outbox; false when it is full (an editor that far behind has stopped
// reading).
bool queue(EditorLink* link, const void* bytes, size_t count) {
    // Written as a subtraction so it cannot overflow, since outboxCount never exceeds the
    // capacity. A message that does not fit is not queued at all, not even in part.
    if (count > kEditorOutboxBytes - link->outboxCount) return false;
    std::memcpy(link->outbox + link->outboxCount, bytes, count);
    link->outboxCount += count;
    return true;
}

bool queueCodeAndNumber(EditorLink* link, uint8_t code, uint32_t number) {
    // The code, then the number big-endian: SET_ROW for row 258 is 03 00 00 01 02.
    const uint8_t bytes[5] = {code, uint8_t(number >> 24), uint8_t(number >> 16), uint8_t(number >> 8), uint8_t(number)};
    return queue(link, bytes, sizeof bytes);
}

// Both buffers are emptied so that half a command or unsent bytes never carry over into the next
// connection.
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
    // A send of 0 means the socket takes nothing more for now; what is left waits for the next
    // frame.
    while (sent < link->outboxCount) {
        const long n = plat_tcp_send(link->socket, link->outbox + sent, link->outboxCount - sent);
        if (n < 0) {
            drop(link, nowSeconds, "the connection broke");
            return false;
        }
        if (n == 0) break;
        sent += size_t(n);
    }
    // The unsent tail moves to the front: with 100 bytes queued and 60 sent, 40 remain at offset
    // 0.
    std::memmove(link->outbox, link->outbox + sent, link->outboxCount - sent);
    link->outboxCount -= sent;
    return true;
}

enum Received { kReceivedOpen, kReceivedClosed, kReceivedBroken };

// Reads what is waiting into the inbox, until it is full or the connection ends.
Received receive(EditorLink* link) {
    // Stops once the inbox is full; pollConnected applies what came in and reads again.
    while (link->inboxCount < kEditorInboxBytes) {
        const long n = plat_tcp_receive(link->socket, link->inbox + link->inboxCount, kEditorInboxBytes - link->inboxCount);
        if (n == 0) return kReceivedOpen;
        // Tested before the n < 0 case, so an orderly close is told apart from a broken
        // connection.
        if (n == kPlatTcpClosed) return kReceivedClosed;
        if (n < 0) return kReceivedBroken;
        link->inboxCount += size_t(n);
    }
    return kReceivedOpen;
}

// The connection ended; the commands that came with its end have been applied.
void dropEnded(EditorLink* link, double nowSeconds, Received how) {
    // Bytes still in the inbox after applyCommands are a command cut short by the end of the
    // connection.
    if (how == kReceivedBroken) drop(link, nowSeconds, "the connection broke");
    else drop(link, nowSeconds, link->inboxCount ? "the connection closed in the middle of a command"
                                                 : "the editor closed the connection");
}

// This attempt came to nothing (nobody listening, no answer in time); said once until a
// connection stands again, and tried again at the next second.
void giveUpAttempt(EditorLink* link, const char* why) {
    // nextAttempt was already moved on by pollEditorLink before the connect; refusalReported is
    // cleared only once a greeting is answered.
    if (!link->refusalReported) printMessage("editor link: %s %s; trying every second", why, link->name);
    link->refusalReported = true;
    plat_tcp_close(link->socket);
    link->socket = -1;
    link->state = kEditorWaiting;
}

void greetEditor(EditorLink* link, double nowSeconds) {
    // The outbox is empty here, so the 19 bytes of the greeting always fit.
    link->outboxCount = 0;
    queue(link, kShowHello, kShowHelloBytes);
    link->inboxCount = 0;
    link->state = kEditorGreeting;
    link->stateSince = nowSeconds;
}

void askForTracks(EditorLink* link, double nowSeconds) {
    const SyncDevice* device = link->device;
    // Per-connection state: indexes from an earlier connection mean nothing to this editor.
    link->trackCount = 0;
    std::memset(link->held, 0, sizeof link->held);
    link->answeredBy = nowSeconds + kEditorAnswerSeconds;
    link->answerReported = false;
    // Unknown until the editor sends PAUSE; until then tellEditorPaused sends nothing.
    link->editorPaused = -1;
    // At most kEditorMaxTracks, the size of held; with no device, no track is asked for.
    for (int32_t i = 0; device && i < device->trackCount && i < kEditorMaxTracks; ++i) {
        char name[kTrackPathCapacity];
        editorTrackName(device, i, name, sizeof name);
        const uint32_t length = uint32_t(std::strlen(name));
        // trackCount counts only tracks whose request was queued, so editorCommandProblem skips
        // commands for later indexes.
        if (!queueCodeAndNumber(link, kEditorGetTrack, length) || !queue(link, name, length)) return;
        link->trackCount = i + 1;
    }
}

// Once the editor's answer to the GET_TRACKs is in: one line naming the tracks it holds no
// keys for where the show has some (those that agree anyway are not worth a word).
void reportEmptyTracks(EditorLink* link) {
    // Set first, so the report comes once per connection.
    link->answerReported = true;
    char names[512];
    size_t length = 0;
    int empty = 0, withKeys = 0;
    for (int32_t i = 0; i < link->trackCount; ++i) {
        const SyncTrack* track = link->device->tracks[i];
        if (track->keyCount == 0) continue;
        ++withKeys;
        if (link->held[i]) continue;
        // Every empty track is counted but only the first 8 are named. snprintf returns the length
        // it wanted, so after truncation length can pass the buffer's size, and the check then
        // stops any further writes. With 10 empty tracks, 8 names are listed, followed by ", ...".
        if (empty++ < 8 && length < sizeof names)
            length += size_t(std::snprintf(names + length, sizeof names - length, "%s%s", empty > 1 ? ", " : "", track->name));
    }
    if (empty == 0) return;
    // Every track with keys is empty: the editor's document was not opened.
    if (empty == withKeys) {
        printMessage("editor link: the editor holds no keys for any track: open the document `--export-editor` wrote; "
                     "until then the show plays its own keys and a save leaves their texts alone");
    } else {
        printMessage("editor link: the editor holds no keys for %d tracks (%s%s): the show plays its own keys there and "
                     "a save leaves their texts alone",
                     empty, names, empty > 8 ? ", ..." : "");
    }
}

// A command for a track the editor did not hold: from now on its keys are the track's.
void holdTrack(EditorLink* link, const EditorCommand& command, double nowSeconds) {
    if (link->held[command.track]) return;
    link->held[command.track] = 1;
    SyncTrack* track = link->device->tracks[command.track];
    // Holding the track without clearing it keeps the show's keys, which the DELETE_KEY is
    // removing from.
    if (command.code != kEditorSetKey) return;  // a DELETE_KEY edits the keys the editor was shown
    // Within the answer time, the editor's keys arriving in reply to GET_TRACK replace the show's
    // without a line.
    if (nowSeconds >= link->answeredBy && track->keyCount > 0)
        printMessage("editor link: %s: the editor held no keys here; its first key replaces the show's %d (the "
                     "texts keep them until a save)",
                     track->name, int(track->keyCount));
    replaceTrackKeys(track, nullptr, 0);
}

void apply(EditorLink* link, const EditorCommand& command, double nowSeconds) {
    switch (command.code) {
        case kEditorSetKey: {
            holdTrack(link, command, nowSeconds);
            SyncTrack* track = link->device->tracks[command.track];
            // editorCommandProblem has already kept the row within INT32_MAX and the type within
            // kKeyRamp, so the casts keep their values.
            const TrackKey key{int32_t(command.row), floatOfBits(command.valueBits), int32_t(command.keyType)};
            if (!setTrackKey(track, key)) printMessage("editor link: no memory for a key of %s", track->name);
            break;
        }
        case kEditorDeleteKey:
            holdTrack(link, command, nowSeconds);
            deleteTrackKey(link->device->tracks[command.track], int32_t(command.row));
            break;
        case kEditorSetRow:
            // Marks this row as sent, so sendRow does not send it back to the editor.
            link->lastRowSent = command.row;  // the editor knows where it put the show: no echo
            if (link->handlers.seekToRow) link->handlers.seekToRow(int32_t(command.row));
            break;
        case kEditorPause:
            link->editorPaused = command.flag != 0;
            if (link->handlers.setPaused) link->handlers.setPaused(command.flag != 0);
            break;
        case kEditorSaveTracks:
            if (link->handlers.saveTracks) link->handlers.saveTracks();
            break;
        default: break;
    }
}

void skip(const EditorLink* link, const EditorCommand& command, const char* problem) {
    const char* what = command.code == kEditorSetKey ? "a key" : "a key's deletion";
    // SET_ROW has no track, so it is reported by its row alone.
    if (command.code == kEditorSetRow)
        printMessage("editor link: skipped the row %u: %s", unsigned(command.row), problem);
    else if (command.track < uint32_t(link->trackCount))
        printMessage("editor link: skipped %s of %s at row %u: %s", what, link->device->tracks[command.track]->name,
                     unsigned(command.row), problem);
    else
        printMessage("editor link: skipped %s of track %u: %s", what, unsigned(command.track), problem);
}

// Applies every complete command of the inbox; a complete one that cannot be applied is
// skipped with a line. False (the link dropped) on an unknown command: the stream can no
// longer be framed.
bool applyCommands(EditorLink* link, double nowSeconds) {
    size_t at = 0;
    while (at < link->inboxCount) {
        EditorCommand command;
        size_t used = 0;
        const EditorCommandRead read = readEditorCommand(link->inbox + at, link->inboxCount - at, &command, &used);
        // A partial command stays in the inbox until more bytes arrive.
        if (read == kEditorCommandIncomplete) break;
        if (read == kEditorCommandUnknown) {
            char why[96];
            std::snprintf(why, sizeof why, "unknown command %u", unsigned(link->inbox[at]));
            drop(link, nowSeconds, why);
            return false;
        }
        // A command that is skipped still consumes its `used` bytes, so the next command starts
        // where it should.
        if (const char* problem = editorCommandProblem(command, link->trackCount)) skip(link, command, problem);
        else apply(link, command, nowSeconds);
        at += used;
    }
    // Any partial command left over moves to the front of the inbox.
    std::memmove(link->inbox, link->inbox + at, link->inboxCount - at);
    link->inboxCount -= at;
    return true;
}

// The play head as the editor's commands left it, told while playing.
bool sendRow(EditorLink* link, double nowSeconds) {
    double row = 0.0;
    // !(row >= 0) also rejects NaN. Rows that do not fit a u32 are not sent.
    if (!link->handlers.playHead || !link->handlers.playHead(&row) || !(row >= 0) || row >= double(UINT32_MAX))
        return true;
    const int64_t wholeRow = int64_t(std::floor(row));
    // Only whole-row changes are sent: from 12.3 to 12.9 nothing, at 13.0 the row 13.
    if (wholeRow == link->lastRowSent) return true;
    // queue fails only when the outbox is full, meaning the editor has stopped reading.
    if (!queueCodeAndNumber(link, kEditorSetRow, uint32_t(wholeRow))) {
        drop(link, nowSeconds, "the editor stopped reading");
        return false;
    }
    link->lastRowSent = wholeRow;
    return true;
}

void pollConnected(EditorLink* link, double nowSeconds) {
    // An editor answers GET_TRACK with all its keys at once: read on while the inbox
    // fills, a bounded number of times a frame.
    constexpr int kMaxInboxesPerFrame = 64;
    // At most 64 full inboxes of 4096 bytes a frame, so a large answer cannot stall a frame
    // without bound.
    for (int inbox = 0; inbox < kMaxInboxesPerFrame; ++inbox) {
        const Received received = receive(link);
        // Taken before applyCommands, which empties the inbox. A full inbox means more bytes may
        // be waiting.
        const bool full = link->inboxCount == kEditorInboxBytes;
        if (!applyCommands(link, nowSeconds)) return;
        // Tested after applying, so the commands that came with the end of the connection take
        // effect before the link drops.
        if (received != kReceivedOpen) {
            dropEnded(link, nowSeconds, received);
            return;
        }
        if (!full) break;
    }
    if (!link->answerReported && nowSeconds >= link->answeredBy) reportEmptyTracks(link);
    // Flushed only if sendRow did not drop the link, since drop closes the socket.
    if (sendRow(link, nowSeconds)) flush(link, nowSeconds);
}

void pollGreeting(EditorLink* link, double nowSeconds) {
    // The greeting is sent before anything is read; a failed flush has already dropped the link.
    if (!flush(link, nowSeconds)) return;
    const Received received = receive(link);
    if (received != kReceivedOpen) {
        dropEnded(link, nowSeconds, received);
        return;
    }
    // Less than 12 bytes so far means the answer is still on its way, until kEditorAnswerSeconds
    // have passed since greetEditor.
    if (link->inboxCount < kEditorHelloBytes) {
        if (nowSeconds - link->stateSince >= kEditorAnswerSeconds) giveUpAttempt(link, "no answer to the greeting from");
        return;
    }
    if (std::memcmp(link->inbox, kEditorHello, kEditorHelloBytes) != 0) {
        drop(link, nowSeconds, "the answer to the greeting was not \"hello, demo!\"");
        return;
    }
    // Any bytes after the answer stay in the inbox for applyCommands.
    std::memmove(link->inbox, link->inbox + kEditorHelloBytes, link->inboxCount - kEditorHelloBytes);
    link->inboxCount -= kEditorHelloBytes;
    link->state = kEditorConnected;
    link->refusalReported = false;
    // No row has been sent on this connection, so the first row played is sent.
    link->lastRowSent = -1;
    printMessage("editor link: connected to %s", link->name);
    askForTracks(link, nowSeconds);
    flush(link, nowSeconds);
}

}  // namespace

EditorCommandRead readEditorCommand(const uint8_t* bytes, size_t size, EditorCommand* command, size_t* used) {
    if (size == 0) return kEditorCommandIncomplete;
    const uint8_t code = bytes[0];
    // A code past the table, or one whose entry is 0 (GET_TRACK), starts no command the editor may
    // send.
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
    // trackCount is checked for <= 0 before the unsigned cast, so a negative count cannot turn
    // into a huge limit.
    if (onTrack && (trackCount <= 0 || command.track >= uint32_t(trackCount))) return "a key for a track it was not given";
    // Rows above INT32_MAX would not survive the int32_t conversion in apply.
    if (command.row > uint32_t(INT32_MAX)) return "a row beyond the last row a track can hold";
    if (command.code != kEditorSetKey) return nullptr;
    if (command.keyType > kKeyRamp) return "a key type other than step, linear, smooth or ramp";
    if (!std::isfinite(floatOfBits(command.valueBits))) return "a key value that is not a finite number";
    return nullptr;
}

// "cam_x" becomes "cam:x" when another track such as "cam_y" exists. The comparison covers the
// prefix and its '_', so "camera_y" does not count. A name with no '_', a name starting with '_',
// or a name ending in '_' stays as it is.
void editorTrackName(const SyncDevice* device, int32_t index, char* out, size_t capacity) {
    const char* name = device->tracks[index]->name;
    const char* underscore = std::strchr(name, '_');
    const size_t prefix = underscore ? size_t(underscore - name) : 0;
    bool shared = false;
    for (int32_t i = 0; prefix > 0 && underscore[1] && i < device->trackCount && !shared; ++i) {
        const char* other = device->tracks[i]->name;
        shared = i != index && std::strncmp(other, name, prefix + 1) == 0;
    }
    if (shared) std::snprintf(out, capacity, "%.*s:%s", int(prefix), name, underscore + 1);
    else std::snprintf(out, capacity, "%s", name);
}

bool openEditorLink(EditorLink* link, const char* host, int port, EditorKind kind, SyncDevice* device,
                    EditorLinkHandlers handlers) {
    link->kind = kind;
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
    // The name is filled in even when the resolve fails, for the console lines.
    std::snprintf(link->name, sizeof link->name, "%s:%d", host, port);
    return plat_tcp_resolve(host, port, &link->address);
}

void pollEditorLink(EditorLink* link, double nowSeconds) {
    switch (link->state) {
        case kEditorWaiting:
            if (nowSeconds < link->nextAttempt) return;
            // Moved on before the connect, so a failed attempt waits kEditorRetrySeconds.
            link->nextAttempt = nowSeconds + kEditorRetrySeconds;
            link->socket = plat_tcp_connect(link->address);
            link->stateSince = nowSeconds;
            if (link->socket < 0) giveUpAttempt(link, "no editor at");
            else link->state = kEditorConnecting;
            return;
        case kEditorConnecting: {
            // Negative means the connect failed, 0 that it is still pending.
            const int connected = plat_tcp_connected(link->socket);
            if (connected < 0) giveUpAttempt(link, "no editor at");
            else if (connected == 0 && nowSeconds - link->stateSince >= kEditorAnswerSeconds)
                giveUpAttempt(link, "no connection in time to");
            else if (connected > 0) {
                greetEditor(link, nowSeconds);
                // Polled at once, so the greeting is sent in the same frame the connection stands.
                pollGreeting(link, nowSeconds);
            }
            return;
        }
        case kEditorGreeting: pollGreeting(link, nowSeconds); return;
        case kEditorConnected: pollConnected(link, nowSeconds); return;
    }
}

bool editorConnected(const EditorLink* link) { return link->state == kEditorConnected; }

bool editorHoldsTrack(const EditorLink* link, int32_t index) {
    return editorConnected(link) && index >= 0 && index < link->trackCount && link->held[index];
}

void tellEditorPaused(EditorLink* link, bool paused) {
    // Only an editor of kind C that has told its own state gets PAUSE, since it toggles.
    if (link->kind != kEditorKindC || !editorConnected(link) || link->editorPaused < 0) return;
    if (link->editorPaused == int(paused)) return;
    const uint8_t toggle = kEditorPause;  // the code alone: this editor toggles and reads no flag
    // The state changes only if the byte was queued, so a full outbox leads to another try later.
    if (queue(link, &toggle, 1)) link->editorPaused = paused;
}

bool tellEditorKey(EditorLink* link, int32_t track, const TrackKey& key) {
    if (link->kind != kEditorKindC || !editorConnected(link) || track < 0 || track >= link->trackCount) return false;
    uint32_t bits;
    std::memcpy(&bits, &key.value, sizeof bits);
    // The same 14-byte layout that readEditorCommand reads for SET_KEY: code, track, row, value
    // bits, type.
    uint8_t bytes[14] = {kEditorSetKey};
    for (int i = 0; i < 4; ++i) {
        bytes[1 + i] = uint8_t(uint32_t(track) >> (24 - 8 * i));
        bytes[5 + i] = uint8_t(uint32_t(key.row) >> (24 - 8 * i));
        bytes[9 + i] = uint8_t(bits >> (24 - 8 * i));
    }
    bytes[13] = uint8_t(key.type);
    return queue(link, bytes, sizeof bytes);
}

void closeEditorLink(EditorLink* link) {
    plat_tcp_close(link->socket);
    link->socket = -1;
    link->state = kEditorWaiting;
}
