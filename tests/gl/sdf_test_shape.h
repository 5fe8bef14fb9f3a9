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
