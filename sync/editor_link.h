// editor_link.h: the show's side of a sync editor connection over TCP.
//
// A sync editor shows the tracks as a tracker grid; connected to the running show it
// scrubs, pauses and edits keys while the show follows. Every number on the wire is
// big-endian. The show connects out, to the one address it was given:
//
//   show -> editor  "hello, synctracker!" (19 bytes), then, once the editor has answered
//                   "hello, demo!" (12 bytes), GET_TRACK for every track of the device in
//                   binding order (the first 256): byte 2, u32 name length, the name (no terminator). A
//                   track's index in later commands is the order of its GET_TRACK.
//   editor -> show  SET_KEY     0, u32 track, u32 row, u32 float bits, u8 type (0 step,
//                               1 linear, 2 smooth, 3 ramp)
//                   DELETE_KEY  1, u32 track, u32 row
//                   SET_ROW     3, u32 row
//                   PAUSE       4, u8 flag (1 pauses, 0 plays)
//                   SAVE_TRACKS 5
//   show -> editor  SET_ROW (3, u32 row) whenever the whole row changes while playing.
//
// Keys arriving for a track replace the show's own keys of that track from the first
// SET_KEY on (an editor answers GET_TRACK with every key it holds for the track). An
// unknown or malformed command, a command cut short by the end of the connection, and a
// closed connection each drop the link with one line on the console; the show keeps the
// keys it has and tries to connect again once a second. Nothing here ever waits: the
// connection is made and read without blocking, polled once a frame.
//
//   readEditorCommand(bytes, size, &command, &used)  the command reader, a pure function
//       of the bytes: kEditorCommandComplete with the command and its length in `used`,
//       kEditorCommandIncomplete when more bytes are needed, kEditorCommandUnknown for a
//       first byte that starts no command the editor may send.
//   editorCommandProblem(command, trackCount)  why an otherwise complete command cannot
//       be applied (track index, row beyond the track rows, type, value not finite), or
//       null when it can.
//   openEditorLink(&link, host, port, device, handlers)  resolves the address (the one
//       call that may wait, on the resolver) and makes the link ready to connect; false
//       when the host cannot be resolved.
//   pollEditorLink(&link, nowSeconds, row, playing)  one frame of the link: connects,
//       greets, reads and applies commands, sends SET_ROW. `nowSeconds` is any steady
//       clock (it paces the reconnection); `row` the current fractional row.
//   editorConnected(&link)  true while the greeting was answered and the link stands.
//   closeEditorLink(&link)  closes the connection.
#pragma once
#include "platform/tcp.h"
#include "sync/track.h"

#include <cstddef>
#include <cstdint>

enum EditorCommandCode : uint8_t {
    kEditorSetKey = 0,
    kEditorDeleteKey = 1,
    kEditorGetTrack = 2,
    kEditorSetRow = 3,
    kEditorPause = 4,
    kEditorSaveTracks = 5,
};

struct EditorCommand {
    uint8_t code;
    uint32_t track;
    uint32_t row;
    uint32_t valueBits;
    uint8_t keyType;
    uint8_t flag;
};

enum EditorCommandRead { kEditorCommandComplete, kEditorCommandIncomplete, kEditorCommandUnknown };

EditorCommandRead readEditorCommand(const uint8_t* bytes, size_t size, EditorCommand* command, size_t* used);
const char* editorCommandProblem(const EditorCommand& command, int32_t trackCount);

// What the editor asks of the transport and of the files.
struct EditorLinkHandlers {
    void (*seekToRow)(int32_t row);
    void (*setPaused)(bool paused);
    void (*saveTracks)();
};

enum EditorLinkState { kEditorWaiting, kEditorConnecting, kEditorGreeting, kEditorConnected };

constexpr double kEditorRetrySeconds = 1.0;
constexpr size_t kEditorInboxBytes = 4096;
constexpr size_t kEditorOutboxBytes = 1 << 16;  // the GET_TRACKs of the most tracks fit
constexpr int32_t kEditorMaxTracks = 256;

struct EditorLink {
    PlatTcpAddress address;
    char name[96];  // HOST:PORT, for the console
    SyncDevice* device;
    EditorLinkHandlers handlers;
    int socket;
    EditorLinkState state;
    double nextAttempt;
    bool refusalReported;  // "no editor at ..." is said once, not every second
    uint8_t inbox[kEditorInboxBytes];
    size_t inboxCount;
    uint8_t outbox[kEditorOutboxBytes];  // bytes waiting for the socket to take them
    size_t outboxCount;
    int32_t trackCount;                        // tracks asked for on this connection
    uint8_t replacedKeys[kEditorMaxTracks];    // per track: the editor's first SET_KEY came
    int64_t lastRowSent;
};

bool openEditorLink(EditorLink* link, const char* host, int port, SyncDevice* device, EditorLinkHandlers handlers);
void pollEditorLink(EditorLink* link, double nowSeconds, double row, bool playing);
bool editorConnected(const EditorLink* link);
void closeEditorLink(EditorLink* link);
