// A sphere of radius 40 around the object origin, written to the shape-source contract,
// for tests that draw bounded SDF objects. Material: albedo (0.25, 0.5, 0.75).
#pragma once

constexpr float kTestSphereRadius = 40.0f;

inline const char* testSphereShape() {
    return "int materialID;\r\n"
           "float fScene(in vec3 p, in float lod) { materialID = 3; return length(p) - 40.0; }\r\n"
           "float fSceneCheap(in vec3 p, in float lod) { return fScene(p, lod); }\r\n"
           "void getMaterial(out vec3 albedo, out vec3 specular, out vec3 RME)\r\n"
           "{\r\n"
           "    albedo = vec3(0.25, 0.5, float(materialID) * 0.25);\r\n"
           "    specular = vec3(1.0);\r\n"
           "    RME = vec3(0.5, 0.0, 0.0);\r\n"
           "}\r\n";
}

// The same sphere written to the ship render source's contract (uScale, uSDFRot,
// getMaterial2); albedo is the occlusion value.
inline const char* testShipSphereShape() {
    return "layout(location = 100) uniform vec3 uSDFRot;\r\n"
           "layout(location = 666) uniform float uScale;\r\n"
           "int materialID;\r\n"
           "float fScene(in vec3 p, in float lod) { return (length(p / uScale) - 40.0) * uScale; }\r\n"
           "float fSceneCheap(in vec3 p, in float lod) { return fScene(p, lod); }\r\n"
           "void getMaterial2(vec3 pos, float ao, out vec3 albedo, out vec3 specular, out vec3 RME)\r\n"
           "{\r\n"
           "    albedo = vec3(0.5);\r\n"
           "    specular = vec3(1.0);\r\n"
           "    RME = vec3(0.3, 0.0, 0.0);\r\n"
           "}\r\n";
}
