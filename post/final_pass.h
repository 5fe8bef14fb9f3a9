// final_pass.h: the last step of the chain, into the window.
//
// The final pass adds to the depth-of-field image (chromatic fringe by chr_abb) the three
// bloom levels tinted by the dirty lens, the flares modulated by the lens overlay, the
// streaks and, while txt_idx shows no text, the forward layer; grades it (pp_grade 1..5),
// applies the brightness (bright) and a 0.45 gamma, dithers it with the noise texture and
// writes the rows of finalTarget that FXAA reads (rowsReadForBand; the others stay black).
// FXAA then draws finalTarget into the letterbox band of the picture (frameState.letterbox
// of its height, letterboxBand) and lays the 2 x 2 average of textTarget over it while
// txt_idx shows text. The picture lands in the window (windowWidth x windowHeight, any
// size) at fitPicture's rectangle, its aspect kept, black outside it: FXAA draws straight
// into the window when that rectangle is the render size (a capture, the show on a screen
// of the picture's size), else into pictureTarget, which is then drawn scaled into the
// rectangle with a bilinear filter.
//
// Kept for reading back (keepPicture), FXAA always draws into pictureTarget, which is then
// copied (or scaled) into the window: a program without a window to read (the capture off
// screen) reads the picture there, byte for byte what a window of its size would hold.
//
//   buildFinalProgram(), buildFxaaProgram()  build the two programs (createPostPrograms).
//   renderFinalPass()   both passes; the frame is then ready to be shown.
//   keepPicture(on)     whether the frames from now on keep their picture in pictureTarget.
//   readPicture(rgb)    the kept picture as 8-bit RGB, bottom row first (as glReadPixels
//                       gives it): pictureTarget's width x height x 3 bytes.
#pragma once

void buildFinalProgram();
void buildFxaaProgram();
void renderFinalPass();
void keepPicture(bool on);
void readPicture(unsigned char* rgb);
