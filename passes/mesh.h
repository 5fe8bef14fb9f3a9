// mesh.h: indexed triangle meshes with one vertex array each, and the two shapes the
// show draws with them (the unit cube of the SDF boxes and the full-screen quad).
//
//   createMesh(layout, vertices, vertexCount, indices, indexCount)  copies the data and
//       builds the vertex array, vertex buffer and (when indices are given) element buffer,
//       all GL_STATIC_DRAW. Returns a heap-allocated Mesh.
//   drawMesh(mesh, primitive)  binds the vertex array, draws (indexed when it has indices),
//       unbinds. Every caller passes GL_TRIANGLES.
//   destroyMesh(mesh)          deletes the GL objects and frees the copies and the record.
//   createCubeMesh()           24 vertices (4 per face: +Z, +X, -Z, -X, -Y, +Y), 36 indices,
//                              corners at +-1, counter-clockwise seen from outside.
//   createQuadMesh()           4 vertices covering clip space, indices (0,2,1) (1,2,3).
#pragma once
#include <cstdint>

struct MeshVertex {
    float position[4];  // w is 1
    float colour[3];    // 1, 1, 1; never bound
    float normal[3];
    float uv[2];
};
static_assert(sizeof(MeshVertex) == 48, "a mesh vertex is twelve floats");

struct MeshAttribute {
    bool enabled;
    int components;
    uint32_t type;
    bool normalised;
    int stride;
    int offset;
};

struct MeshLayout {
    MeshAttribute attributes[4];  // 0 position, 1 colour, 2 normal, 3 texture coordinate
    bool indexed;
};

// The one layout the show uses: position, normal and uv; colour left unbound.
extern const MeshLayout kMeshLayout;

struct Mesh {
    MeshVertex* vertices;
    uint32_t* indices;
    int vertexCount;
    int indexCount;
    uint32_t indexType;
    uint32_t vertexArray;
    uint32_t vertexBuffer;
    uint32_t elementBuffer;
};

Mesh* createMesh(const MeshLayout& layout, const MeshVertex* vertices, int vertexCount, const uint32_t* indices,
                 int indexCount);
void drawMesh(const Mesh* mesh, uint32_t primitive);
void destroyMesh(Mesh* mesh);
Mesh* createCubeMesh();
Mesh* createQuadMesh();
