// The per-frame values every program reads: camera and projection matrices, the eye, the
// sun, the window size with the two clocks, the field of view. Filled and uploaded once a
// frame by the camera rig. u_ScreenSize = (window width, window height, show time, real time).
layout(std140, binding = 10) uniform Common {
    mat4 u_CameraToClip;
    mat4 u_ClipToCamera;
    mat4 u_WorldToCamera;
    mat4 u_CameraToWorld;
    mat4 u_WorldToClip;
    mat4 u_ClipToWorld;
    vec3 u_CameraPosition;
    vec3 u_SunPosition;
    vec3 u_SunDirection;
    vec4 u_ScreenSize;
    float u_FOV;
    float u_Choco;
};
