#include "view/render_size.h"

#include <cstdint>

int renderWidth = 0;
int renderHeight = 0;

float designPixel() { return float(renderHeight) / float(kDesignRows); }

PictureRect fitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
    if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {0, 0, 0, 0};
    // Compare the aspects in integers: a picture of the window's aspect fills it exactly.
    const int64_t wide = int64_t(windowWidth) * pictureHeight, tall = int64_t(windowHeight) * pictureWidth;
    if (wide >= tall) {  // the window is wider: bars left and right
        const int width = int((int64_t(windowHeight) * pictureWidth * 2 + pictureHeight) / (2 * int64_t(pictureHeight)));
        return {(windowWidth - width) / 2, 0, width, windowHeight};
    }
    const int height = int((int64_t(windowWidth) * pictureHeight * 2 + pictureWidth) / (2 * int64_t(pictureWidth)));
    return {0, (windowHeight - height) / 2, windowWidth, height};
}

int sizeOfRows(int rows, int aspectWidth, int aspectHeight) {
    const int width = int((int64_t(rows) * aspectWidth * 2 + aspectHeight) / (2 * int64_t(aspectHeight)));
    return width > 0 ? width : 1;
}
