// editor_link.h: the show's side of a sync editor connection over TCP.
//
// A sync editor shows the tracks as a tracker grid; connected to the running show it
// scrubs, pauses and edits keys while the show follows. Every number on the wire is
// big-endian. The show connects out, to the one address it was given:
//
//   show -> editor  "hello, synctracker!" (19 bytes), then, once the editor has answered
//                   "hello, demo!" (12 bytes), GET_TRACK for every track of the device in
//                   binding order (the first 256): byte 2, u32 name length, the name (no
//                   terminator), the name as editorTrackName gives it. A track's index in
//                   later commands is the order of its GET_TRACK.
//   editor -> show  SET_KEY     0, u32 track, u32 row, u32 float bits, u8 type (0 step,
//                               1 linear, 2 smooth, 3 ramp)
//                   DELETE_KEY  1, u32 track, u32 row
//                   SET_ROW     3, u32 row
//                   PAUSE       4, u8 flag (1 pauses, 0 plays)
//                   SAVE_TRACKS 5
//   show -> editor  SET_ROW (3, u32 row) whenever the whole row changes while playing.
//
// The two kinds of editor differ in what else they take from the show:
//   kEditorKindQt  reads nothing but SET_ROW: any other byte is taken for a command, so
//                  nothing else is ever sent (the editor drives the transport);
//   kEditorKindC   also takes SET_KEY and DELETE_KEY (the director sends the keys its free
//                  camera writes as SET_KEY); it reads PAUSE as the code byte alone and
//                  toggles, so the show sends that byte only when the state the editor
//                  last told differs from the one the show takes by itself.
//
// The editor's keys are the truth for a track it holds: the first command it sends for
// a track replaces the show's keys of that track. An editor answers GET_TRACK with every
// key it holds, at once; kEditorAnswerSeconds after the tracks were asked for, one line
// names the tracks it holds no keys for (every one: its document was not opened). The
// show keeps its own keys for those and a save leaves their texts alone
// (editorHoldsTrack); a key set there later replaces the show's keys with a line saying
// so. A complete command that cannot be applied (an interpolation the show does not know,
// a value that is not finite, a track or row out of range) is skipped with one line: the
// stream is framed, the link stays up. Commands that arrived with the end of the
// connection are applied before the link drops. An unknown command (the stream can no
// longer be framed), a command cut short by the end of the connection, and a closed
// connection each drop the link with one line on the console; a connection or a greeting
// that takes longer than kEditorAnswerSeconds is given up. The show keeps the keys it has
// and tries to connect again once a second. Nothing here ever waits: the connection is
// made and read without blocking, polled once a frame.
//
//   readEditorCommand(bytes, size, &command, &used)  the command reader, a pure function
//       of the bytes: kEditorCommandComplete with the command and its length in `used`,
//       kEditorCommandIncomplete when more bytes are needed, kEditorCommandUnknown for a
//       first byte that starts no command the editor may send.
//   editorCommandProblem(command, trackCount)  why an otherwise complete command cannot
//       be applied (track index, row beyond the track rows, type, value not finite), or
//       null when it can.
//   editorTrackName(device, index, out, capacity)  the name the editor is given for a
//       track: "group:rest" when the part of the name before its first '_' is shared by
//       another track of the device (the editors show a group as a tab), else the name.
//   openEditorLink(&link, host, port, kind, device, handlers)  resolves the address (the
//       one call that may wait, on the resolver) and makes the link ready to connect;
//       false when the host cannot be resolved.
//   pollEditorLink(&link, nowSeconds)  one frame of the link: connects, greets, reads and
//       applies commands, then sends SET_ROW for the play head as the commands left it.
//       `nowSeconds` is any steady clock (it paces the reconnection and the time limits).
//   editorConnected(&link)  true while the greeting was answered and the link stands.
//   editorHoldsTrack(&link, index)  true while connected when the editor sent a command
//       for the track: its keys are the track's, and a save writes them.
//   tellEditorPaused(&link, paused)  the show paused or played by itself (the end of the
//       show): tells an editor that takes PAUSE, as it understands it.
//   tellEditorKey(&link, track, key)  a key the show set itself (the director's camera
//       keys), sent as SET_KEY to an editor that takes it (kEditorKindC, connected, the
//       track among those asked for); false when nothing was sent.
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

void editorTrackName(const SyncDevice* device, int32_t index, char* out, size_t capacity);

// What the editor asks of the transport and of the files, and where the play head is.
struct EditorLinkHandlers {
    void (*seekToRow)(int32_t row);
    void (*setPaused)(bool paused);
    void (*saveTracks)();
    bool (*playHead)(double* row);  // the fractional row now; false while paused
};

enum EditorLinkState { kEditorWaiting, kEditorConnecting, kEditorGreeting, kEditorConnected };
enum EditorKind { kEditorKindQt, kEditorKindC };

constexpr double kEditorRetrySeconds = 1.0;
constexpr double kEditorAnswerSeconds = 2.0;  // for a connection, the greeting, the keys
constexpr size_t kEditorInboxBytes = 4096;
constexpr size_t kEditorOutboxBytes = 1 << 16;  // the GET_TRACKs of the most tracks fit
constexpr int32_t kEditorMaxTracks = 256;

struct EditorLink {
    PlatTcpAddress address;
    char name[96];  // HOST:PORT, for the console
    EditorKind kind;
    SyncDevice* device;
    EditorLinkHandlers handlers;
    int socket;
    EditorLinkState state;
    double nextAttempt;
    double stateSince;     // when the connection or the greeting was started
    bool refusalReported;  // "no editor at ..." and its like are said once, not every second
    uint8_t inbox[kEditorInboxBytes];
    size_t inboxCount;
    uint8_t outbox[kEditorOutboxBytes];  // bytes waiting for the socket to take them
    size_t outboxCount;
    int32_t trackCount;                        // tracks asked for on this connection
    uint8_t held[kEditorMaxTracks];            // per track: the editor sent a command for it
    double answeredBy;                         // when the editor's keys are all in
    bool answerReported;                       // the tracks it holds no keys for were named
    int editorPaused;                          // what the editor last said: 1, 0, -1 unknown
    int64_t lastRowSent;
};

bool openEditorLink(EditorLink* link, const char* host, int port, EditorKind kind, SyncDevice* device,
                    EditorLinkHandlers handlers);
void pollEditorLink(EditorLink* link, double nowSeconds);
bool editorConnected(const EditorLink* link);
bool editorHoldsTrack(const EditorLink* link, int32_t index);
void tellEditorPaused(EditorLink* link, bool paused);
bool tellEditorKey(EditorLink* link, int32_t track, const TrackKey& key);
void closeEditorLink(EditorLink* link);
