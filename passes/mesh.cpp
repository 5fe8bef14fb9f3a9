/*
 * Builds static GPU meshes. createMesh copies the vertices and optional indices into the host
 * record and uploads them into a vertex array whose enabled attributes follow a MeshLayout.
 * drawMesh draws elements when indices were kept and arrays otherwise, and destroyMesh releases
 * the GL objects and the host copies. The cube and quad builders fill fixed tables of MeshVertex
 * and pass them with kMeshLayout.
 */
#include "passes/mesh.h"

#include "platform/gl.h"
#include "runtime/runtime.h"

#include <cstddef>

// Only attributes 0, 2 and 3 (position, normal, uv) are enabled; colour at slot 1 is off, so its
// stored value never reaches a shader. Position feeds three of the four stored components.
const MeshLayout kMeshLayout = {
    {
        {true, 3, GL_FLOAT, false, sizeof(MeshVertex), offsetof(MeshVertex, position)},
        {false, 3, GL_FLOAT, false, sizeof(MeshVertex), offsetof(MeshVertex, colour)},
        {true, 3, GL_FLOAT, false, sizeof(MeshVertex), offsetof(MeshVertex, normal)},
        {true, 2, GL_FLOAT, false, sizeof(MeshVertex), offsetof(MeshVertex, uv)},
    },
    true,
};

Mesh* createMesh(const MeshLayout& layout, const MeshVertex* vertices, int vertexCount, const uint32_t* indices,
                 int indexCount) {
    Mesh* mesh = static_cast<Mesh*>(memAllocZeroed(1, sizeof(Mesh)));
    mesh->vertexCount = vertexCount;
    // Indices are kept only when the layout is indexed and an index array is given; otherwise
    // indexCount 0 makes drawMesh use glDrawArrays.
    mesh->indexCount = layout.indexed && indices ? indexCount : 0;
    mesh->indexType = GL_UNSIGNED_INT;
    // These host copies belong to the mesh until destroyMesh frees them.
    mesh->vertices = static_cast<MeshVertex*>(memAlloc(sizeof(MeshVertex) * size_t(vertexCount)));
    memCopy(mesh->vertices, vertices, sizeof(MeshVertex) * size_t(vertexCount));
    if (mesh->indexCount) {
        mesh->indices = static_cast<uint32_t*>(memAlloc(sizeof(uint32_t) * size_t(indexCount)));
        memCopy(mesh->indices, indices, sizeof(uint32_t) * size_t(indexCount));
    }

    glGenVertexArrays(1, &mesh->vertexArray);
    glBindVertexArray(mesh->vertexArray);
    glGenBuffers(1, &mesh->vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh->vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(MeshVertex) * size_t(vertexCount)), mesh->vertices,
                 GL_STATIC_DRAW);
    // Attribute location i takes the layout's i-th entry, so shader locations follow the layout's
    // order.
    for (GLuint i = 0; i < 4; ++i) {
        const MeshAttribute& a = layout.attributes[i];
        if (!a.enabled) continue;
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, a.components, a.type, a.normalised, a.stride,
                              reinterpret_cast<const void*>(intptr_t(a.offset)));
    }
    // The element buffer is bound while the vertex array is bound, so the vertex array records it
    // and drawMesh needs no further binding.
    if (mesh->indexCount) {
        glGenBuffers(1, &mesh->elementBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->elementBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint32_t) * size_t(indexCount)), mesh->indices,
                     GL_STATIC_DRAW);
    }
    // The vertex array is unbound before the array buffer; the element binding stays stored in the
    // vertex array.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return mesh;
}

void drawMesh(const Mesh* mesh, uint32_t primitive) {
    glBindVertexArray(mesh->vertexArray);
    if (mesh->indexCount) glDrawElements(primitive, mesh->indexCount, mesh->indexType, nullptr);
    else glDrawArrays(primitive, 0, mesh->vertexCount);
    glBindVertexArray(0);
}

void destroyMesh(Mesh* mesh) {
    // elementBuffer stays 0 from the zeroed allocation for unindexed meshes, so only an indexed
    // mesh deletes one.
    if (mesh->elementBuffer) glDeleteBuffers(1, &mesh->elementBuffer);
    glDeleteBuffers(1, &mesh->vertexBuffer);
    glDeleteVertexArrays(1, &mesh->vertexArray);
    memFree(mesh->vertices);
    memFree(mesh->indices);
    memFree(mesh);
}

namespace {

MeshVertex vertex(const float position[3], const float normal[3], const float uv[2]) {
    // Every vertex gets a white colour and a position w of 1.
    return {{position[0], position[1], position[2], 1}, {1, 1, 1}, {normal[0], normal[1], normal[2]}, {uv[0], uv[1]}};
}

}  // namespace

Mesh* createCubeMesh() {
    // Four corners per face, in the order whose texture coordinates are (0,0) (1,0) (0,1) (1,1).
    struct Face {
        float normal[3];
        float corners[4][3];
    };
    static const Face kFaces[6] = {
        {{0, 0, 1}, {{-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}}},
        {{1, 0, 0}, {{1, -1, 1}, {1, -1, -1}, {1, 1, 1}, {1, 1, -1}}},
        {{0, 0, -1}, {{1, -1, -1}, {-1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}},
        {{-1, 0, 0}, {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}}},
        {{0, -1, 0}, {{-1, -1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, 1}}},
        {{0, 1, 0}, {{-1, 1, 1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, -1}}},
    };
    static const float kUv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    MeshVertex vertices[24];
    uint32_t indices[36];
    for (uint32_t k = 0; k < 6; ++k) {
        for (int c = 0; c < 4; ++c) vertices[4 * k + c] = vertex(kFaces[k].corners[c], kFaces[k].normal, kUv[c]);
        // Each face becomes two triangles, (0,1,3) and (0,3,2), over its four corners; face k = 1
        // uses vertices 4 to 7 and gives indices 4 5 7 4 7 6.
        const uint32_t triangles[6] = {4 * k, 4 * k + 1, 4 * k + 3, 4 * k, 4 * k + 3, 4 * k + 2};
        for (int i = 0; i < 6; ++i) indices[6 * k + i] = triangles[i];
    }
    return createMesh(kMeshLayout, vertices, 24, indices, 36);
}

Mesh* createQuadMesh() {
    static const float kNormal[3] = {0, 0, 1};
    static const float kCorners[4][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
    static const float kUv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    MeshVertex vertices[4];
    for (int i = 0; i < 4; ++i) vertices[i] = vertex(kCorners[i], kNormal, kUv[i]);
    // With the corners listed as (-1,-1), (-1,1), (1,-1) and (1,1), triangles (0,2,1) and (1,2,3)
    // cover the square.
    const uint32_t indices[6] = {0, 2, 1, 1, 2, 3};
    return createMesh(kMeshLayout, vertices, 4, indices, 6);
}
