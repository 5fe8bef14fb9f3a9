// frame_size.h: the size the show's frames are drawn at, chosen as the settings say.
//
// The picture fills the window's rectangle of its aspect (fitPicture); the render size is
// fixed (a size, or a share of that rectangle) or, by default, chosen to hold the frame
// rate: the adaptive controller (view/adaptive_size.h) follows the frame times.
//
//   firstRenderSize(settings, &w, &h)  the size the start-up builds the show at (after
//                     the window is open): a fixed size itself; auto: its smallest, so that
//                     the warm-up, which warms the programs and not the pixels, costs little.
//   startFrameSize(settings)  after the start-up and its warm-up, before the first frame:
//                     a fixed size stays; auto: a frame at the smallest size is drawn (the
//                     tracks at time 0, waited for) and timed, and the first size is the one
//                     that frame's time promises. Prints "render size W x H (why)".
//   frameSizeDrawn(seconds)  the frame just shown took `seconds` (the time between two
//                     frames, as the viewer sees it): auto may choose another size, made
//                     at once (setRenderSize) and printed; nothing for a fixed size. A frame
//                     of another scene than the one before (a cut) starts the frame times
//                     afresh (forgetFrameTimes).
//   frameSizeWindowResized()  the window has another size now (after startFrameSize): a
//                     scale stays that share of the new picture; auto keeps its rows within
//                     the new bounds (from the new picture's size). A render size that
//                     changes is made at once and printed ("window resized").
// Not for the capture, which draws at exactly the size it is told.
#pragma once
#include "host/show_settings.h"

void firstRenderSize(const ShowSettings& settings, int* width, int* height);
void startFrameSize(const ShowSettings& settings);
void frameSizeDrawn(double seconds);
void frameSizeWindowResized();
