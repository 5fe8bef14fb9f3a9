/*
 * Turns a camera key into a hand-flown view and back, and writes such a view into the camera table
 * at a sync row. moveFreeView changes the view in place each frame, and freeViewKey turns it into
 * a key. writeCameraKey picks a slot with chooseCameraKey, stores the key in the shared cameraKeys
 * table and its text, then keys the five camera tracks and saves their texts.
 */
#include "programs/director_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kMinPoleAngle = 0.02f;  // radians the view keeps from straight along its up

float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float length(const Vec3& v) { return std::sqrt(dot(v, v)); }

// v turned by `angle` about the unit axis a (Rodrigues' rotation formula).
Vec3 rotate(const Vec3& v, const Vec3& a, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + cross(a, v) * s + a * (dot(a, v) * (1.0f - c));
}

Vec3 unit(Vec3 v) {
    normalize(v);
    return v;
}

// A linear scan by exact name; the first track with that name wins, and -1 means no track has it.
int32_t trackIndex(const SyncDevice* device, const char* name) {
    for (int32_t i = 0; i < device->trackCount; ++i)
        if (!std::strcmp(device->tracks[i]->name, name)) return i;
    return -1;
}

}  // namespace

FreeView freeViewOf(const CameraKey& key, const Vec3& offset, float fov) {
    const CameraBasis basis = cameraBasis(key.position, key.target, key.up);
    return FreeView{moveAlong(basis, key.position, offset), basis.forward, key.up, fov};
}

void moveFreeView(FreeView* view, const FreeMotion& motion) {
    const Vec3 up = unit(view->up);
    // Yaw is applied first, so the elevation below is measured from the already-turned direction.
    Vec3 forward = unit(rotate(view->forward, up, -motion.yaw));
    // The pitch, as a change of the angle above the horizon, stops short of the poles.
    const Vec3 side = unit(cross(forward, up));
    const float limit = float(M_PI / 2) - kMinPoleAngle;
    // Elevation is the angle of forward above the plane square to up; the clamp keeps asin defined
    // when rounding pushes the dot past ±1.
    const float elevation = std::asin(std::clamp(dot(forward, up), -1.0f, 1.0f));
    // Only the difference between the clamped target and the current elevation is turned: with
    // elevation 1.5, pitch 0.1 and a limit of about 1.5508, the turn is about 0.0508.
    forward = unit(rotate(forward, side, std::clamp(elevation + motion.pitch, -limit, limit) - elevation));
    // Roll turns up about the new forward, so up may stop being square to it; cameraBasis receives
    // it as it is.
    view->up = rotate(view->up, forward, motion.roll);
    view->forward = forward;
    // The basis is rebuilt from the turned view, so the move follows the new axes.
    const CameraBasis basis = cameraBasis(view->eye, view->eye + forward, view->up);
    view->eye = moveAlong(basis, view->eye, motion.move);
    // The negated comparison also catches a NaN length, falling back to +z.
    if (!(length(view->forward) > 0.0f)) view->forward = Vec3(0, 0, 1);
}

CameraKey freeViewKey(const FreeView& view) { return CameraKey{view.eye, view.up, view.eye + view.forward}; }

int chooseCameraKey(const SyncTrack* cameraIndex, int32_t row, const uint8_t ownKeys[kCameraKeyCount]) {
    int users[kCameraKeyCount] = {};
    int here = -1;  // the key cam_idx's key on `row` selects
    // users counts how many cam_idx keys select each table key, ignoring values cameraKeyIndex
    // rejects; with a null track every count stays zero and no row matches.
    for (int32_t k = 0; cameraIndex && k < cameraIndex->keyCount; ++k) {
        const int key = cameraKeyIndex(cameraIndex->keys[k].value);
        if (key < 0) continue;
        ++users[key];
        if (cameraIndex->keys[k].row == row) here = key;
    }
    // The row's own key is reused only when it is its sole user and no scene owns it; otherwise
    // the lowest unused, unowned key is taken.
    if (here >= 0 && users[here] == 1 && !ownKeys[here]) return here;
    for (int key = 0; key < kCameraKeyCount; ++key)
        if (!users[key] && !ownKeys[key]) return key;
    return -1;
}

std::vector<int32_t> setCameraKeyTracks(SyncDevice* device, int key, int32_t row, float fov) {
    std::vector<int32_t> tracks;
    for (const char* name : kCameraKeyTracks) {
        const int32_t index = trackIndex(device, name);
        if (index < 0) return {};
        tracks.push_back(index);
    }
    // The values follow the order of kCameraKeyTracks: the table key as a float, zero offsets,
    // then the view's fov, all as step keys.
    const float values[] = {float(key), 0.0f, 0.0f, 0.0f, fov};
    for (size_t i = 0; i < tracks.size(); ++i)
        if (!setTrackKey(device->tracks[tracks[i]], TrackKey{row, values[i], kKeyStep})) return {};
    return tracks;
}

CameraKeyWrite writeCameraKey(SyncDevice* device, const std::string& resources, int32_t row, const FreeView& view,
                              const uint8_t ownKeys[kCameraKeyCount], OwnTexts* own) {
    CameraKeyWrite write{chooseCameraKey(getTrack(device, "cam_idx"), row, ownKeys), "", {}, {}};
    if (write.key < 0) {
        write.why = "all " + std::to_string(kCameraKeyCount) +
                    " keys are taken (by cam_idx keys or a scene's own view): free one in the cam_idx track first";
        return write;
    }
    // The old entry is kept so that a failed save can restore cameraKeys, keeping memory and file
    // in agreement.
    const CameraKey previous = cameraKeys[write.key];
    // saveCameraText writes from cameraKeys, so the entry must be set before it runs.
    cameraKeys[write.key] = freeViewKey(view);
    const std::string path = cameraTextPath(resources);
    std::string why;
    if (!saveCameraText(path, own, &why)) {
        cameraKeys[write.key] = previous;
        write = {-1, path + ": " + why, {}, {}};
        return write;
    }
    // Tracks are keyed only after the camera text is saved; if a track is missing, tracks is empty
    // and no track text is written, while the table key stays written.
    write.tracks = setCameraKeyTracks(device, write.key, row, view.fov);
    // A per-track mask sized to every track, so saveTrackTexts writes only the returned indices.
    std::vector<uint8_t> which(size_t(device->trackCount));
    for (const int32_t track : write.tracks) which[size_t(track)] = 1;
    write.report = saveTrackTexts(device, resources + "/tracks", which.data(), own);
    return write;
}
