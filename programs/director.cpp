// vesmarika-director: the show live in a window, for directing it. The show's own start-up
// and frames, with the soundtrack playing, and around them:
//   - a transport: pause, seek, loop a section (keys, or a sync editor);
//   - a sync editor link (sync/editor_link.h) that edits the keys while the show plays
//     and saves them back to the track texts;
//   - reload on save: a changed track text is compiled in and shown at the next frame, a
//     changed shader rebuilds the programs that list it, one at once (its compiler
//     message comes with the save) and the others as they are next used (the last good
//     one is kept when the new text does not build);
//   - a free camera flown by hand, whose view is written as a camera key at the play head
//     (programs/director_camera.h);
//   - a status line under the picture.
// The music position is the show's clock, as in the show: seeking and pausing move the
// music, and the tracks and the picture follow it. While it plays, each frame steps the
// wires and the flock by its own time step, as the show does; after a seek they hold the
// state the show's history has at that time (scenes/simulation_history.h), so a paused frame looks as
// it will in the show.
#include "host/module_initialisers.h"
#include "host/host.h"
#include "host/show_settings.h"
#include "gpu/program.h"
#include "gpu/window.h"
#include "music/song_player.h"
#include "passes/text_overlay.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "resources/embedded.h"
#include "runtime/console.h"
#include "scenes/scene.h"
#include "scenes/show.h"
#include "scenes/simulation_history.h"
#include "sync/editor_link.h"
#include "sync/sync.h"
#include "sync/track_text.h"
#include "programs/director_camera.h"
#include "programs/director_files.h"
#include "programs/window_size_option.h"
#include "view/frame_state.h"
#include "view/render_size.h"
#include "view/show_variables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: vesmarika-director [--size WxH] [--render auto|WxH|SCALE] [--fps N] [--editor HOST:PORT]\n"
    "                          [--editor-kind qt|c] [--resources DIR] [--export-editor FILE [--force]]";

const char* const kHelp =
    "Plays the show in a window for directing it: a transport, a sync editor link, and the\n"
    "track texts and shaders reloaded as they are saved.\n"
    "\n"
    "  --size WxH            window size (default 1280x720); the picture fills it with its\n"
    "                        16:9 aspect kept\n"
    "  --render auto|WxH|SCALE  the render size: chosen to hold the frame rate (default),\n"
    "                        fixed, or a share 0.05 to 4 of the picture's size in the window\n"
    "  --fps N               the frame rate auto holds (1 to 240, default 30)\n"
    "  --editor HOST:PORT    the sync editor to connect to (default localhost:1338); tried\n"
    "                        once a second while none answers\n"
    "  --editor-kind qt|c    what the editor reads besides rows: qt (the default) nothing\n"
    "                        else; c also a pause, as the toggle it understands\n"
    "  --resources DIR       the resources folder whose tracks/*.txt, camera/keys.txt and\n"
    "                        shaders/*.glsl are read, watched and saved (default:\n"
    "                        " SOURCE_RESOURCES_DIR ")\n"
    "  --export-editor FILE  write the tracks as a sync editor document and exit; an\n"
    "                        existing FILE is kept unless --force (which keeps its bookmarks)\n"
    "  --help                this text\n"
    "\n"
    "Keys (while no editor is connected): Space pause; Left/Right one second back or on,\n"
    "with Shift one beat (4 rows); PageUp/PageDown the previous/next scene_idx key; L loop\n"
    "the section under the play head (again: off); Home the start; Escape quit.\n"
    "\n"
    "Free camera (also with an editor connected): C frees the camera from the tracks (again:\n"
    "gives it back); the mouse looks, W/A/S/D move, R/F up and down, Q/E roll, the wheel or\n"
    "-/= the speed, [ and ] the field of view. K writes the view as a camera key at the play\n"
    "head: into camera/keys.txt and the cam_idx, cam_xoff/yoff/zoff and cam_fov texts.\n";

constexpr int kShowRows = int(kShowLengthSeconds * kSyncRowsPerSecond);
constexpr int kRowsPerBeat = 4;
constexpr double kSeekSeconds = 1.0;
constexpr double kSlowSeekSeconds = 0.1;  // a seek that takes longer says so on the console
constexpr size_t kRecordedFrames = 1 << 16;
enum VirtualKey {
    kKeyShift = 16,
    kKeySpace = 32,
    kKeyPageUp = 33,
    kKeyPageDown = 34,
    kKeyHome = 36,
    kKeyLeft = 37,
    kKeyRight = 39,
    kKeyLoop = 'L',
    kKeyFreeCamera = 'C',
    kKeyWriteCamera = 'K',
    kKeyFaster = 0xBB,  // '=' (and '+')
    kKeySlower = 0xBD,  // '-'
    kKeyNarrower = 0xDB,  // '['
    kKeyWider = 0xDD,  // ']'
};

// The free camera's handling.
constexpr float kLookRadiansPerPixel = 0.003f;
constexpr float kRollRadiansPerSecond = 1.0f;
constexpr float kStartSpeed = 16.0f;  // world units a second
constexpr float kMinSpeed = 0.01f, kMaxSpeed = 1e6f;
constexpr float kWheelSpeedStep = 1.25f, kKeySpeedStep = 2.0f;
constexpr float kFovStep = 5.0f, kMinFov = 5.0f, kMaxFov = 150.0f;

struct Options {
    int width = 1280;
    int height = 720;
    ShowSettings frameSize{.mode = kWindowed};
    std::string editorHost = "localhost";
    int editorPort = 1338;
    EditorKind editorKind = kEditorKindQt;
    std::string resources = SOURCE_RESOURCES_DIR;
    const char* exportEditor = nullptr;
    bool force = false;
};

// The transport: where the show is and whether it moves. The clock is the music position.
struct Transport {
    double clock;  // show seconds this frame (the virtual clock the show's frames read)
    double drawnClock;  // the clock of the frame drawn last
    bool sought;  // the clock was moved since the frame drawn last
    bool paused;
    bool looping;
    int32_t loopStart, loopEnd;  // rows
};

Transport g_transport;
EditorLink g_link;
std::string g_resources;
OwnTexts g_ownTexts;  // the track texts as the director last wrote them
std::vector<std::vector<TrackKey>> g_historyKeys;  // the keys the simulations' history was stepped with
std::map<std::string, std::string> g_shaderTexts;  // saved shader texts the programs now use
TextFont g_statusFont;

// The free camera: while `on`, every frame is seen through `shown`, the key made of `view`.
struct FreeCamera {
    bool on;
    FreeView view;
    float speed;
    CameraKey shown;
};
FreeCamera g_free = {false, {}, kStartSpeed, {}};

[[noreturn]] void usageError(const char* problem, const char* argument = "") {
    std::fprintf(stderr, "vesmarika-director: %s%s\n%s\n", problem, argument, kUsage);
    std::exit(2);
}

Options parseArguments(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        if (!std::strcmp(option, "--help")) {
            std::printf("%s\n\n%s", kUsage, kHelp);
            std::exit(0);
        }
        if (!std::strcmp(option, "--force")) {
            o.force = true;
            continue;
        }
        if (i + 1 >= argc) usageError("unknown option or missing value: ", option);
        const char* value = argv[++i];
        if (!std::strcmp(option, "--size")) {
            if (!parseWindowSize(value, &o.width, &o.height)) usageError(kWindowSizeProblem, value);
        } else if (!std::strcmp(option, "--render")) {
            if (!parseRenderSetting(value, &o.frameSize)) usageError("not auto, a size WxH or a scale 0.05 to 4: ", value);
        } else if (!std::strcmp(option, "--fps")) {
            if (!parseFramesPerSecond(value, &o.frameSize)) usageError("not a frame rate 1 to 240: ", value);
        } else if (!std::strcmp(option, "--editor")) {
            const char* colon = std::strrchr(value, ':');
            char* end = nullptr;
            const long port = colon ? std::strtol(colon + 1, &end, 10) : 0;
            if (!colon || colon == value || end == colon + 1 || *end || port < 1 || port > 65535)
                usageError("not an editor address HOST:PORT: ", value);
            o.editorHost.assign(value, colon);
            o.editorPort = int(port);
        } else if (!std::strcmp(option, "--editor-kind")) {
            if (!std::strcmp(value, "qt")) o.editorKind = kEditorKindQt;
            else if (!std::strcmp(value, "c")) o.editorKind = kEditorKindC;
            else usageError("not an editor kind (qt or c): ", value);
        } else if (!std::strcmp(option, "--resources")) {
            o.resources = value;
        } else if (!std::strcmp(option, "--export-editor")) {
            o.exportEditor = value;
        } else {
            usageError("unknown option: ", option);
        }
    }
    if (o.force && !o.exportEditor) usageError("--force goes with --export-editor", "");
    return o;
}

double realSeconds() { return double(plat_counter()) / double(plat_counter_frequency()); }

const SyncTrack* findTrack(const char* name) {
    const SyncDevice* device = syncDevice();
    for (int32_t i = 0; device && i < device->trackCount; ++i)
        if (!std::strcmp(device->tracks[i]->name, name)) return device->tracks[i];
    return nullptr;
}

// The rows of the scene_idx keys around `row`: the last at or before it (0 when none) and
// the first after it (the end of the show when none).
void sceneSection(double row, int32_t* start, int32_t* end) {
    *start = 0;
    *end = kShowRows;
    const SyncTrack* scenes = findTrack("scene_idx");
    for (int32_t k = 0; scenes && k < scenes->keyCount; ++k) {
        if (scenes->keys[k].row <= row) *start = scenes->keys[k].row;
        else if (scenes->keys[k].row < *end) {
            *end = scenes->keys[k].row;
            break;
        }
    }
}

void seekTo(double seconds) {
    seconds = std::fmin(std::fmax(seconds, 0.0), kShowLengthSeconds);
    seekSongPlayback(seconds);
    g_transport.clock = seconds;
    g_transport.sought = true;
}

void seekToRow(int32_t row) { seekTo(double(row) / kSyncRowsPerSecond); }

void setPaused(bool paused) {
    pauseSongPlayback(paused);
    g_transport.paused = paused;
}

bool playHead(double* row) {
    *row = g_transport.clock * kSyncRowsPerSecond;
    return !g_transport.paused;
}

// Forgets the simulations' history from the first row where the tracks differ from the
// keys it was stepped with (an editor's keys, a reloaded text).
void forgetChangedHistory() {
    const SyncDevice* device = syncDevice();
    g_historyKeys.resize(size_t(device->trackCount));
    int32_t first = -1;
    for (int32_t i = 0; i < device->trackCount; ++i) {
        const SyncTrack* track = device->tracks[i];
        std::vector<TrackKey>& kept = g_historyKeys[size_t(i)];
        const int32_t row = firstChangedRow(kept.data(), int32_t(kept.size()), track->keys, track->keyCount);
        if (row < 0) continue;
        first = first < 0 ? row : std::min(first, row);
        kept.assign(track->keys, track->keys + track->keyCount);
    }
    if (first >= 0) forgetSimulationHistoryFrom(first / kSyncRowsPerSecond);
}

// The wires and the flock for the frame about to be drawn: after a seek the history's
// state at the clock; while playing, the frame steps them itself, off the history.
void followSimulations() {
    if (g_transport.sought) {
        forgetChangedHistory();
        const double start = realSeconds();
        seekSimulations(g_transport.clock);
        glFinish();
        const double seconds = realSeconds() - start;
        if (seconds > kSlowSeekSeconds)
            printMessage("seek to row %d: the wires and the flock took %d ms to get there",
                         int(g_transport.clock * kSyncRowsPerSecond), int(seconds * 1000.0));
    } else if (g_transport.clock != g_transport.drawnClock) {
        leaveSimulationHistory();
    }
    g_transport.sought = false;
    g_transport.drawnClock = g_transport.clock;
}

// SAVE_TRACKS: the tracks the editor holds, written to their texts (the others keep what
// is on disk: the editor never showed their keys).
void saveTracks() {
    const SyncDevice* device = syncDevice();
    std::vector<uint8_t> held(size_t(device->trackCount));
    for (int32_t i = 0; i < device->trackCount; ++i) held[size_t(i)] = editorHoldsTrack(&g_link, i);
    const SaveReport report = saveTrackTexts(device, g_resources + "/tracks", held.data(), &g_ownTexts);
    std::string skipped;
    for (const std::string& text : report.skipped) skipped += (skipped.empty() ? "" : ", ") + text.substr(0, text.find(':'));
    if (skipped.empty()) printMessage("save: %d track texts written to %s/tracks", report.written, g_resources.c_str());
    else
        printMessage("save: %d track texts written to %s/tracks; %d skipped (%s)", report.written, g_resources.c_str(),
                     int(report.skipped.size()), skipped.c_str());
}

void reloadShader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    g_shaderTexts[name].assign(std::istreambuf_iterator<char>(in), {});
    const ProgramRebuild result = rebuildProgramsUsing(name.c_str(), g_shaderTexts[name].c_str());
    if (result.marked) forgetSimulationHistoryFrom(0.0);  // the simulations' programs may be among them
    const int waiting = result.marked - result.rebuilt - result.failed;
    if (result.failed)
        printMessage("reload: %s: %d programs rebuilt, %d kept their last good build, %d rebuild when next used",
                     name.c_str(), result.rebuilt, result.failed, waiting);
    else
        printMessage("reload: %s: %d programs rebuilt, %d rebuild when next used", name.c_str(), result.rebuilt,
                     waiting);
}

// A track text changed on disk: news unless the director wrote it; not applied to a track
// the editor holds, whose keys are the truth until it sends them again.
void reloadTrackTextOf(const std::string& path) {
    SyncDevice* device = syncDevice();
    std::vector<TrackKey> keys;
    if (!changedTrackText(device, path, g_ownTexts, &keys)) return;
    const int32_t index = trackOfText(device, path);
    if (editorHoldsTrack(&g_link, index)) {
        printMessage("reload: %s changed on disk; not applied: the editor holds %s, and its keys win until it sends "
                     "them again (reopen its document, or save from it to overwrite the text)",
                     path.c_str(), device->tracks[index]->name);
        return;
    }
    if (replaceTrackKeys(device->tracks[index], keys.data(), int32_t(keys.size()))) printMessage("reload: %s", path.c_str());
}

// The camera table's text changed on disk: news unless the director wrote it.
void reloadCameraText(const std::string& path) {
    CameraKey keys[kCameraKeyCount];
    if (!changedCameraText(path, g_ownTexts, keys)) return;
    std::memcpy(cameraKeys, keys, sizeof keys);
    printMessage("reload: %s", path.c_str());
}

void reloadChangedFiles(FileWatch* watch, double now) {
    for (const std::string& path : changedFiles(watch, now)) {
        if (path.size() > 5 && path.compare(path.size() - 5, 5, ".glsl") == 0) reloadShader(path);
        else if (path == cameraTextPath(g_resources)) reloadCameraText(path);
        else reloadTrackTextOf(path);
    }
}

// C: the camera leaves the tracks at the view they show now (cam_idx's key moved by the
// offsets, the field of view of cam_fov); again: it goes back to them.
void toggleFreeCamera() {
    g_free.on = !g_free.on;
    plat_grab_mouse(g_free.on);
    if (!g_free.on) {
        overrideCamera(std::nullopt);
        overrideFov(std::nullopt);
        return;
    }
    const FrameCamera tracks = trackCamera();
    const CameraKey here = tracks.key ? *tracks.key : CameraKey{frameState.eye, frameState.up, frameState.target};
    g_free.view = freeViewOf(here, tracks.key ? tracks.offset : Vec3(0.0f), frameState.fov);
}

// A frame of flying, from the keys held and the mouse as the latest pump found them.
void flyFreeCamera(double seconds) {
    const auto axis = [](int plus, int minus) { return float(plat_key_held(plus)) - float(plat_key_held(minus)); };
    int dx = 0, dy = 0, wheel = 0;
    plat_mouse_motion(&dx, &dy, &wheel);
    g_free.speed *= std::pow(kWheelSpeedStep, float(wheel));
    if (keyPressed(kKeyFaster)) g_free.speed *= kKeySpeedStep;
    if (keyPressed(kKeySlower)) g_free.speed /= kKeySpeedStep;
    g_free.speed = std::clamp(g_free.speed, kMinSpeed, kMaxSpeed);
    if (keyPressed(kKeyNarrower)) g_free.view.fov = std::max(kMinFov, g_free.view.fov - kFovStep);
    if (keyPressed(kKeyWider)) g_free.view.fov = std::min(kMaxFov, g_free.view.fov + kFovStep);
    const float step = g_free.speed * float(seconds);
    const FreeMotion motion{.move = Vec3(axis('D', 'A'), axis('R', 'F'), axis('W', 'S')) * step,
                            .yaw = float(dx) * kLookRadiansPerPixel,
                            .pitch = -float(dy) * kLookRadiansPerPixel,
                            .roll = axis('E', 'Q') * kRollRadiansPerSecond * float(seconds)};
    moveFreeView(&g_free.view, motion);
}

// K: the free view as a camera key at the play head's row (programs/director_camera.h
// says which table key): the camera table and the five camera tracks, in memory and in
// their texts, and to an editor that takes keys.
void writeFreeView() {
    if (!g_free.on) {
        printMessage("camera key not written: free the camera first (C)");
        return;
    }
    const int32_t row = int32_t(g_transport.clock * kSyncRowsPerSecond);
    uint8_t ownKeys[kCameraKeyCount] = {};
    for (const Scene* scene : sceneTable)
        if (scene->ownCameraKey >= 0 && scene->ownCameraKey < kCameraKeyCount) ownKeys[scene->ownCameraKey] = 1;
    SyncDevice* device = syncDevice();
    const CameraKeyWrite write = writeCameraKey(device, g_resources, row, g_free.view, ownKeys, &g_ownTexts);
    if (write.key < 0) {
        printMessage("camera key not written: %s", write.why.c_str());
        return;
    }
    const int key = write.key;
    const CameraKey& k = cameraKeys[key];
    printMessage("camera key %d written at row %d: eye %s %s %s, target %s %s %s, up %s %s %s, fov %s; "
                 "cam_idx %d, cam_xoff/yoff/zoff 0, cam_fov step keys set (%d track texts written%s)",
                 key, row, formatTrackValue(k.position.x).c_str(), formatTrackValue(k.position.y).c_str(),
                 formatTrackValue(k.position.z).c_str(), formatTrackValue(k.target.x).c_str(),
                 formatTrackValue(k.target.y).c_str(), formatTrackValue(k.target.z).c_str(),
                 formatTrackValue(k.up.x).c_str(), formatTrackValue(k.up.y).c_str(), formatTrackValue(k.up.z).c_str(),
                 formatTrackValue(g_free.view.fov).c_str(), key, write.report.written,
                 write.report.skipped.empty() ? "" : ", some skipped: see above");
    if (!editorConnected(&g_link)) return;
    bool sent = !write.tracks.empty();
    for (const int32_t track : write.tracks) {
        const SyncTrack* t = device->tracks[track];
        for (int32_t i = 0; i < t->keyCount; ++i)
            if (t->keys[i].row == row) sent = tellEditorKey(&g_link, track, t->keys[i]) && sent;
    }
    if (sent) printMessage("camera key %d: its track keys were sent to the editor", key);
    else
        printMessage("camera key %d: this editor takes no keys from the show: re-export its document "
                     "(vesmarika-director --export-editor FILE --force) and reopen it before it saves, or its "
                     "keys of these tracks replace the ones written", key);
}

// The free camera's keys, also while an editor drives the transport.
void handleCameraKeys(double seconds) {
    if (keyPressed(kKeyFreeCamera)) toggleFreeCamera();
    if (!g_free.on) return;
    flyFreeCamera(seconds);
    if (keyPressed(kKeyWriteCamera)) writeFreeView();
    g_free.shown = freeViewKey(g_free.view);
    overrideCamera(FrameCamera{&g_free.shown, Vec3(0.0f)});
    overrideFov(g_free.view.fov);
}

void handleKeys() {
    const double row = g_transport.clock * kSyncRowsPerSecond;
    if (keyPressed(kKeySpace)) setPaused(!g_transport.paused);
    const double step = keyPressed(kKeyShift) ? kRowsPerBeat / kSyncRowsPerSecond : kSeekSeconds;
    if (keyPressed(kKeyLeft)) seekTo(g_transport.clock - step);
    if (keyPressed(kKeyRight)) seekTo(g_transport.clock + step);
    if (keyPressed(kKeyHome)) seekTo(0.0);
    int32_t start = 0, end = 0;
    if (keyPressed(kKeyPageDown)) {
        sceneSection(row, &start, &end);
        seekToRow(end);
    }
    if (keyPressed(kKeyPageUp)) {  // within a second of a key: the one before it
        sceneSection(row - kSyncRowsPerSecond, &start, &end);
        seekToRow(start);
    }
    if (keyPressed(kKeyLoop)) {
        g_transport.looping = !g_transport.looping;
        sceneSection(row, &g_transport.loopStart, &g_transport.loopEnd);
    }
}

// The status line, in the band under the picture: drawn after the post chain, into the
// window only.
void drawStatus(double frameMs) {
    if (!g_statusFont.available) return;
    char line[256];
    const double row = g_transport.clock * kSyncRowsPerSecond;
    int length = std::snprintf(line, sizeof line, "%.2f s  row %d  scene %d  cam %d  %.0f ms  %dx%d",
                               g_transport.clock, int(row), int(showVariables.sceneIndex),
                               int(showVariables.cameraIndex), frameMs, renderWidth, renderHeight);
    if (g_transport.paused) length += std::snprintf(line + length, sizeof line - size_t(length), "  paused");
    if (g_transport.looping)
        length += std::snprintf(line + length, sizeof line - size_t(length), "  loop %d-%d", g_transport.loopStart,
                                g_transport.loopEnd);
    if (editorConnected(&g_link)) length += std::snprintf(line + length, sizeof line - size_t(length), "  editor connected");
    if (g_free.on)
        length += std::snprintf(line + length, sizeof line - size_t(length), "  free camera %.2f u/s fov %.0f",
                                double(g_free.speed), double(g_free.view.fov));
    length = std::min(length, int(sizeof line) - 1);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, windowWidth, windowHeight);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(0.8f, 0.8f, 0.8f, 1.0f);
    const int margin = g_statusFont.lineMetric / 2 + 1;
    glRasterPos2f(-1.0f + 2.0f * float(margin) / float(windowWidth), -1.0f + 2.0f * float(margin) / float(windowHeight));
    glPushAttrib(GL_LIST_BIT);
    glListBase(g_statusFont.listBase);
    glCallLists(length, GL_UNSIGNED_BYTE, line);
    glPopAttrib();
    glEnable(GL_DEPTH_TEST);
}

// --export-editor: the tracks of the show's table with the texts on disk over them. A
// document already there is the editor's work: kept, unless --force, which keeps its
// bookmarks.
int exportEditorDocument(const Options& o) {
    std::vector<int32_t> bookmarks;
    if (std::ifstream existing{o.exportEditor, std::ios::binary}) {
        if (!o.force) {
            std::fprintf(stderr, "vesmarika-director: %s exists (an editor may have saved it): not overwritten; "
                                 "--force overwrites it, keeping its bookmarks\n", o.exportEditor);
            return 1;
        }
        bookmarks = documentBookmarks({std::istreambuf_iterator<char>(existing), {}});
    }
    SyncDevice* device = createSyncDevice("sync", findEmbeddedFile);
    if (!device) return 1;
    for (int i = 0; i < embeddedFileCount; ++i) {
        const std::string name = embeddedFiles[i].name;
        const size_t suffix = name.size() - 6;
        if (name.size() > 11 && name.rfind("sync_", 0) == 0 && name.compare(suffix, 6, ".track") == 0)
            getTrack(device, name.substr(5, suffix - 5).c_str());
    }
    loadResourceTexts(device, o.resources);
    std::ofstream out(o.exportEditor, std::ios::binary | std::ios::trunc);
    out << editorDocument(device, kShowRows, bookmarks);
    const bool written = bool(out.flush());
    destroySyncDevice(device);
    if (!written) {
        std::fprintf(stderr, "vesmarika-director: cannot write %s\n", o.exportEditor);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parseArguments(argc, argv);
    initConsoleStreams();
    if (o.exportEditor) return exportEditorDocument(o);
    g_resources = o.resources;

    runModuleInitialisers();
    recordProgramBuilds(true);
    // Both show clocks read the transport's clock, which follows the music.
    startUpHost(HostSetup{.width = o.width,
                          .height = o.height,
                          .mode = kWindowed,
                          .virtualClock = &g_transport.clock,
                          .frameSize = &o.frameSize});
    recordProgramBuilds(false);
    plat_show_cursor(true);
    if (!compileFontLists(&g_statusFont, "DejaVu Sans Mono", std::max(10, windowHeight / 40)))
        printMessage("No font for the status line: it is not shown.");
    g_statusFont.lineMetric = std::max(10, windowHeight / 40);
    // The texts on disk are the direction: read them all at start, so the director shows
    // what was saved even before the show is rebuilt.
    loadResourceTexts(syncDevice(), o.resources);
    startSimulationHistory(kHistoryFramesPerSecond, int(kShowLengthSeconds / kCheckpointSeconds));
    forgetChangedHistory();  // takes the keys the history starts with
    g_transport.drawnClock = -1.0;

    FileWatch watch;
    watchFolder(&watch, o.resources + "/tracks", ".txt");
    watchFolder(&watch, o.resources + "/shaders", ".glsl");
    watchFolder(&watch, o.resources + "/camera", ".txt");
    const EditorLinkHandlers handlers{seekToRow, setPaused, saveTracks, playHead};
    const bool linked =
        openEditorLink(&g_link, o.editorHost.c_str(), o.editorPort, o.editorKind, syncDevice(), handlers);
    if (!linked) printMessage("editor link: cannot resolve %s; no editor this run", g_link.name);

    double lastFrame = realSeconds();
    double frameMs = 0.0;
    std::vector<float> frameTimes;  // for the median printed at the end
    frameTimes.reserve(kRecordedFrames);
    do {
        const double now = realSeconds();
        frameMs = (now - lastFrame) * 1000.0;
        lastFrame = now;
        if (frameTimes.size() < kRecordedFrames) frameTimes.push_back(float(frameMs));
        const double position = songPositionSeconds();
        if (position >= 0.0) g_transport.clock = std::fmin(position, kShowLengthSeconds);
        const double row = g_transport.clock * kSyncRowsPerSecond;
        if (g_transport.looping && !g_transport.paused && row >= g_transport.loopEnd) seekToRow(g_transport.loopStart);
        if (!g_transport.paused && g_transport.clock >= kShowLengthSeconds) {  // hold the last frame
            setPaused(true);
            tellEditorPaused(&g_link, true);
        }
        reloadChangedFiles(&watch, now);
        if (linked) pollEditorLink(&g_link, now);
        followSimulations();
        renderFrame();
        if (!editorConnected(&g_link)) handleKeys();
        handleCameraKeys(frameMs / 1000.0);
        drawStatus(frameMs);
        presentFrame();
    } while (hostRunning());
    closeEditorLink(&g_link);
    if (g_free.on) plat_grab_mouse(false);  // the cursor back before the window goes
    if (frameTimes.size() > 1) {
        std::sort(frameTimes.begin() + 1, frameTimes.end());  // the first frame waited for start-up
        std::fprintf(stderr, "director: %zu frames, median frame time %.1f ms\n", frameTimes.size() - 1,
                     double(frameTimes[1 + (frameTimes.size() - 1) / 2]));
    }
    shutDownHost();
    return 0;
}
