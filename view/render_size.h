// render_size.h: the size the frame is drawn at, and where its picture lands in the window.
//
// The frame targets are drawn at renderWidth x renderHeight; the window (gpu/window.h) can
// be any size, and the final pass scales the picture into it with its aspect kept. The
// passes state their pixel-sized constants (blur steps, sprite and point sizes, the text's
// size, fringes) in pixels of a picture kDesignRows rows tall, so every render size gives
// the picture a 1280 x 720 frame gives, scaled.
//
//   renderWidth, renderHeight  the frame targets' size, set when they are made
//                     (createFrameTargets; setRenderSize makes them again at another size);
//                     0 before.
//   designPixel()     render pixels per pixel of the 720-row picture: renderHeight / 720.
//   fitPicture(windowWidth, windowHeight, pictureWidth, pictureHeight)  the largest
//                     rectangle of the picture's aspect inside the window, centred (bottom
//                     left origin, as GL counts): black bars only where the aspects differ.
//                     A picture of the window's size, or of its aspect, fills it exactly.
//   sizeOfRows(rows, aspectWidth, aspectHeight)  the width of a picture `rows` tall of that
//                     aspect, rounded to a whole pixel (at least 1).
#pragma once

constexpr int kDesignWidth = 1280;
constexpr int kDesignRows = 720;

struct PictureRect {
    int x, y;
    int width, height;
};

extern int renderWidth;
extern int renderHeight;

float designPixel();
PictureRect fitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);
int sizeOfRows(int rows, int aspectWidth, int aspectHeight);
