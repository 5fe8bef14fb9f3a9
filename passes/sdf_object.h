// sdf_object.h: shapes given by a GLSL distance function, ray-marched inside boxes.
//
// One SdfObject is one program (a shape source combined with a render source) and a short
// list of placements. Each placement draws the unit cube scaled, rotated and moved into
// place; its fragments march from the camera through the box and write the G-buffer
// (albedo, specular, normal, roughness-metal-emission, occlusion, depth) like rasterised
// geometry. Scenes hold their objects by value and fill them at start-up.
//
//   createSdfObject(o, capacity, sdfSource, iterations, stepScale, renderSource)
//       fills o: instance storage for `capacity` placements, its own cube mesh, count 0,
//       then buildSdfProgram. Source names are embedded files ("bomber_sdf.glsl",
//       "bounded_sdf_render.glsl" or "bounded_sdf_render_ship.glsl").
//   buildSdfProgram(o)   a new program from "common_hg_sdf.glsl", "common_noise.glsl",
//       "common_sdf.glsl", "common_uniforms.glsl", "common_functions.glsl", the shape
//       source and the render source; stored in o->program and returned (null when out of
//       memory). May be called again; the previous program is left alone.
//   buildSdfProgramFromText(o, shapeText)  the same with the shape given as text.
//   makeSdfInstance(scale, position, originOffset, id, rotationDegrees)  one placement.
//   addInstance(o, instance)  appends a copy; beyond capacity it prints
//       "addInstance: no room for another instance" and adds nothing.
//   drawSdfObject(o, lod)  draws every placement into the bound G-buffer with the
//       object's program; lod 0 in the frame, lod above 1 writes depth only. An object
//       whose program did not build draws nothing.
//
// Uniform locations of the render sources: 2 uToWorld, 3 uMinAABB, 4 uMaxAABB,
// 5 uSDFOrigin, 6 uRaymarchIterations, 7 uStepScale, 100 uSDFRot (radians); uLod and uID
// are looked up by name. Scenes may set their own uniforms on o->program (the ship render
// source's own are in scenes/ship_uniforms.h).
#pragma once
#include "view/math.h"

#include <cstdint>

struct Mesh;
struct ShaderProgram;

struct SdfInstance {
    Vec3 scale;            // half-extent of the box along its own axes (the cube spans -1..1)
    Vec3 position;         // world position of the box centre
    Vec3 originOffset;     // added to the box centre: the origin of the distance function
    Vec3 rotationDegrees;  // box rotation about X, Y, Z
    int32_t id;            // sent as uID
};

struct SdfObject {
    ShaderProgram* program;
    SdfInstance* instances;
    uint32_t capacity;
    uint32_t count;
    Mesh* box;
    const char* sdfSourceName;
    const char* renderSourceName;
    int32_t raymarchIterations;
    float stepScale;  // over-relaxation of the march; 1 is plain sphere tracing
};

enum SdfUniformLocation {
    kSdfToWorld = 2,
    kSdfMinAABB = 3,
    kSdfMaxAABB = 4,
    kSdfOrigin = 5,
    kSdfRaymarchIterations = 6,
    kSdfStepScale = 7,
    kSdfRotation = 100,
};

void createSdfObject(SdfObject* object, uint32_t capacity, const char* sdfSourceName, int32_t raymarchIterations,
                     float stepScale, const char* renderSourceName);
ShaderProgram* buildSdfProgram(SdfObject* object);
ShaderProgram* buildSdfProgramFromText(SdfObject* object, const char* shapeText);
SdfInstance makeSdfInstance(const Vec3& scale, const Vec3& position, const Vec3& originOffset, int32_t id,
                            const Vec3& rotationDegrees);
void addInstance(SdfObject* object, const SdfInstance& instance);
void drawSdfObject(const SdfObject* object, float lod);
