// The per-frame values every program reads: camera and projection matrices, the eye, the
// sun, the render size with the two clocks, the field of view. Filled and uploaded once a
// frame by the camera rig. u_ScreenSize = (render width, render height, show time, real
// time). Pixel-sized constants are stated in pixels of a picture 720 rows tall, whatever
// size the frame is drawn at: u_DesignPixel is the frame's pixels per such pixel (its
// height / 720; exactly 1 at 720 rows).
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
    float u_DesignPixel;
};

// The screen's size in pixels of the 720-row picture.
vec2 common_designScreenSize() { return u_ScreenSize.xy / u_DesignPixel; }
