/*
 * Builds and draws SdfObjects. createSdfObject allocates the placement array and a cube mesh, then
 * builds the object's program from the shared GLSL files, the shape source and the render source.
 * addInstance appends placements until capacity is reached. drawSdfObject binds that program and
 * sets the per-object uniforms once. It then works out each placement's matrix, the two
 * transformed cube corners, the distance-function origin and the rotation in radians, and draws
 * the cube once per placement. Every build overwrites object->program, and drawing reads whatever
 * pointer is stored there.
 */
#include "passes/sdf_object.h"

#include "gpu/program.h"
#include "passes/mesh.h"
#include "platform/gl.h"
#include "resources/embedded.h"
#include "runtime/console.h"
#include "runtime/runtime.h"
#include "view/camera.h"

namespace {

// degToRad works in double, so the result is narrowed back to float for the matrix helpers and the
// uniforms.
float radians(float degrees) { return float(degToRad(double(degrees))); }

// T(position) * Rx * Ry * Rz * S(scale): a cube corner is scaled, turned about Z, Y, X,
// then moved into place.
Mat4 instanceMatrix(const SdfInstance& instance) {
    Mat4 m = kIdentity;
    // Worked case with no rotation: scale (2,1,1) and position (10,0,0) send the cube corner
    // (1,1,1) to (12,1,1).
    translate(m, instance.position.x, instance.position.y, instance.position.z);
    rotateX(m, radians(instance.rotationDegrees.x));
    rotateY(m, radians(instance.rotationDegrees.y));
    rotateZ(m, radians(instance.rotationDegrees.z));
    scale(m, instance.scale.x, instance.scale.y, instance.scale.z);
    return m;
}

// The object's program from its shape text; `shapeName` is the embedded file the text is,
// or null.
ShaderProgram* buildSdfProgramFromShape(SdfObject* object, const char* shapeText, const char* shapeName) {
    // A GLSL function has to be declared before it is used, so the shared files come first, then
    // the shape text, then the render source that marches it.
    SourceList* list = newSourceList();
    appendEmbeddedSources(list, {"common_hg_sdf.glsl", "common_noise.glsl", "common_sdf.glsl", "common_uniforms.glsl",
                                 "common_functions.glsl"});
    appendNamedSource(list, shapeText, shapeName);
    appendEmbeddedSources(list, {object->renderSourceName});
    // Each build gets a fresh zeroed record and leaves the earlier record untouched. A failed
    // allocation stores null, and drawSdfObject then draws nothing.
    auto* program = static_cast<ShaderProgram*>(memAllocZeroed(1, sizeof(ShaderProgram)));
    object->program = program ? buildProgram(program, list, kProgramVertexFragment) : nullptr;
    return object->program;
}

}  // namespace

void createSdfObject(SdfObject* object, uint32_t capacity, const char* sdfSourceName, int32_t raymarchIterations,
                     float stepScale, const char* renderSourceName) {
    object->instances = static_cast<SdfInstance*>(memAllocZeroed(capacity, sizeof(SdfInstance)));
    // If the allocation fails, capacity becomes 0, so every addInstance call prints its message
    // instead of writing through a null array.
    object->capacity = object->instances ? capacity : 0;
    object->count = 0;
    // Each object owns its own cube mesh rather than sharing one.
    object->box = createCubeMesh();
    object->sdfSourceName = sdfSourceName;
    object->renderSourceName = renderSourceName;
    object->raymarchIterations = raymarchIterations;
    object->stepScale = stepScale;
    object->program = nullptr;
    // The program is built at once, so the object can be drawn as soon as it is created.
    buildSdfProgram(object);
}

ShaderProgram* buildSdfProgram(SdfObject* object) {
    return buildSdfProgramFromShape(object, copyEmbeddedText(object->sdfSourceName, nullptr), object->sdfSourceName);
}

ShaderProgram* buildSdfProgramFromText(SdfObject* object, const char* shapeText) {
    // A null name marks shape text that has no embedded file behind it.
    return buildSdfProgramFromShape(object, shapeText, nullptr);
}

SdfInstance makeSdfInstance(const Vec3& scale, const Vec3& position, const Vec3& originOffset, int32_t id,
                            const Vec3& rotationDegrees) {
    // The braces follow the field order of SdfInstance (scale, position, originOffset,
    // rotationDegrees, id), while the parameters take id before rotationDegrees.
    return {scale, position, originOffset, rotationDegrees, id};
}

void addInstance(SdfObject* object, const SdfInstance& instance) {
    // count never exceeds capacity. Once the array is full, further placements are dropped with a
    // message and the existing ones are kept.
    if (object->count >= object->capacity) {
        printMessage("addInstance: no room for another instance");
        return;
    }
    object->instances[object->count++] = instance;
}

void drawSdfObject(const SdfObject* object, float lod) {
    // A program that failed to build would leave the fixed-function pipeline drawing the
    // bare cube over the picture.
    if (!object->program || !object->program->linked) return;
    useProgram(object->program);  // may build it again: its name is read after
    const GLuint program = object->program->program;
    // Both names are looked up on every draw. A render source that lacks one gets location -1, and
    // GL ignores glUniform calls at -1.
    const GLint idLocation = glGetUniformLocation(program, "uID");
    const GLint lodLocation = glGetUniformLocation(program, "uLod");
    bindCommon();
    // These two are set once per object because every placement shares them.
    glUniform1i(kSdfRaymarchIterations, object->raymarchIterations);
    glUniform1f(kSdfStepScale, object->stepScale);
    glUniform1f(lodLocation, lod);
    // Depth-only drawing must not leave undefined values in the colour attachments.
    const bool depthOnly = lod > 1.0f;
    if (depthOnly) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);

    for (uint32_t i = 0; i < object->count; ++i) {
        const SdfInstance& instance = object->instances[i];
        const Mat4 m = instanceMatrix(instance);
        // Worked case with no rotation, scale (2,1,1) and position (10,0,0): minCorner is
        // (8,-1,-1) and maxCorner is (12,1,1).
        const Vec3 minCorner = transformPoint(m, Vec3(-1.0f));
        const Vec3 maxCorner = transformPoint(m, Vec3(1.0f));
        // originOffset is added in world space after the transform, so the box's rotation and
        // scale do not act on it.
        const Vec3 origin = transformPoint(m, Vec3(0.0f)) + instance.originOffset;
        // uSDFRot takes radians, so the degrees stored in the instance are converted here.
        const Vec3 rotation(radians(instance.rotationDegrees.x), radians(instance.rotationDegrees.y),
                            radians(instance.rotationDegrees.z));
        glUniformMatrix4fv(kSdfToWorld, 1, GL_FALSE, m.m);
        glUniform3f(kSdfMinAABB, minCorner.x, minCorner.y, minCorner.z);
        glUniform3f(kSdfMaxAABB, maxCorner.x, maxCorner.y, maxCorner.z);
        glUniform3f(kSdfOrigin, origin.x, origin.y, origin.z);
        glUniform3f(kSdfRotation, rotation.x, rotation.y, rotation.z);
        glUniform1i(idLocation, instance.id);
        drawMesh(object->box, GL_TRIANGLES);
    }

    // All four channels are switched back on, whatever the mask was before the call.
    if (depthOnly) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    unbindCommon();
    // No program is left bound after the draw.
    glUseProgram(0);
}
