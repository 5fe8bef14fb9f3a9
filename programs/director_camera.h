// director_camera.h: the director's free camera and the camera keys it writes.
//
// The free camera is an eye, a viewing direction and an up, flown by hand; it is shown
// through a camera table key made from it (freeViewKey), the way the show will show that
// key once it is written, so what the director shows is what a key written there gives.
//
//   freeViewOf(key, offset, fov)  the view the rig gives for a key moved by an offset
//       (the eye moved along the key's axes, the key's aim and up): where the free camera
//       starts from the tracks' view.
//   moveFreeView(&view, motion)  one frame of flying: a turn (yaw about the view's up, then
//       pitch about its right side, never past straight up or down), a roll about the
//       viewing direction, and a move along the view's right, up and viewing axes.
//   freeViewKey(view)     the camera key of the view: position the eye, up the view's up,
//       target one unit along the viewing direction.
//
//   chooseCameraKey(cameraIndex, row, ownKeys)  the table key a view written at `row`
//       goes into: the key that cam_idx's key on that very row selects, when no other
//       cam_idx key selects it and no scene looks through it itself (its shot starts
//       here and is its only user: it is updated); else the lowest key that no cam_idx
//       key selects and no scene uses (ownKeys[k] != 0); -1 when every key is taken.
//   setCameraKeyTracks(device, key, row, fov)  step keys on `row` for cam_idx (key),
//       cam_xoff, cam_yoff and cam_zoff (0) and cam_fov (fov): the shot from `row` on
//       looks through table key `key` as it stands. Returns the indices of those five
//       tracks in the device (to save, and to send to an editor); an empty list, with
//       nothing changed, when a track is missing (and when memory runs out, with the
//       tracks set before it changed).
//   writeCameraKey(device, resources, row, view, ownKeys, &own)  all of K: the key
//       chooseCameraKey gives takes freeViewKey(view) (in cameraKeys and in
//       camera/keys.txt), then setCameraKeyTracks, and the five track texts are saved
//       (saveTrackTexts). Nothing is changed when no key is free or the camera text cannot
//       be read, parsed or written: `key` is -1 and `why` says why in one line.
#pragma once
#include "programs/director_files.h"
#include "sync/track.h"
#include "view/camera.h"

#include <cstdint>
#include <string>
#include <vector>

struct FreeView {
    Vec3 eye, forward, up;  // forward is a unit vector; up need not be square to it
    float fov;              // full vertical angle in degrees
};

struct FreeMotion {
    Vec3 move;        // along the view's right, up and viewing axes, in world units
    float yaw;        // radians, positive turns right
    float pitch;      // radians, positive looks up
    float roll;       // radians, positive rolls clockwise as seen from behind the eye
};

struct CameraKeyWrite {
    int key;                      // the table key written; -1 when nothing was
    std::string why;              // when nothing was written
    std::vector<int32_t> tracks;  // the five camera tracks' indices in the device
    SaveReport report;            // their texts
};

constexpr const char* kCameraKeyTracks[] = {"cam_idx", "cam_xoff", "cam_yoff", "cam_zoff", "cam_fov"};

FreeView freeViewOf(const CameraKey& key, const Vec3& offset, float fov);
void moveFreeView(FreeView* view, const FreeMotion& motion);
CameraKey freeViewKey(const FreeView& view);
int chooseCameraKey(const SyncTrack* cameraIndex, int32_t row, const uint8_t ownKeys[kCameraKeyCount]);
std::vector<int32_t> setCameraKeyTracks(SyncDevice* device, int key, int32_t row, float fov);
CameraKeyWrite writeCameraKey(SyncDevice* device, const std::string& resources, int32_t row, const FreeView& view,
                              const uint8_t ownKeys[kCameraKeyCount], OwnTexts* own);
