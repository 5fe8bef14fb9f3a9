// camera_text.h: the authoring text of the camera key table (resources/camera/keys.txt).
//
// One key a line: "K px py pz ux uy uz tx ty tz", the key's number (0 to 32, every one
// once, in order), then its position (the eye), up and target (one unit from the eye),
// each value a plain decimal number. Fields are separated by blanks or tabs; '#' starts a
// comment that runs to the end of the line; blank lines are allowed. The build compiles
// the text into the table (tools/generators/camera_compiler); the director rewrites it.
//
//   parseCameraText(text, fileName, keys, &error)  the 33 keys of the text, or false with
//       error = "<fileName>:<line>: <what is wrong>" for the first bad line (or the end,
//       when keys are missing).
//   formatCameraText(text, keys)  `text` (which parses) with `keys` written over it: a
//       line whose key is unchanged stays as written, a changed key's line is written
//       anew keeping its comment, every other line is kept. Values are written as
//       formatTrackValue writes them (the shortest plain decimal with the same bits), so
//       parsing the result gives `keys` exactly.
//   formatCameraKey(k, key)  the line of key k without a comment.
#pragma once
#include "view/camera.h"

#include <string>

bool parseCameraText(const std::string& text, const std::string& fileName, CameraKey keys[kCameraKeyCount],
                     std::string* error);
std::string formatCameraText(const std::string& text, const CameraKey keys[kCameraKeyCount]);
std::string formatCameraKey(int k, const CameraKey& key);
