// Start-up scaffold: the composition replaces this file with the scene table, the frame
// targets and the per-frame composition. Until then every frame is cleared to black.
#include "scenes/show.h"

#include "platform/gl.h"

void initShow() {}
void renderScene() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
