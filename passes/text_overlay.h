// text_overlay.h: the title and the credits, drawn as bitmap text into the text target.
//
//   createTextFont()   start-up (the last module step): 256 display lists, one per byte,
//                      from a 68-pixel thin face (asked for as "Euphemia" at weight 100,
//                      else DejaVu Sans at that weight: its ExtraLight), the advance
//                      widths, the line metric, and the txt_fade binding. Without any font
//                      it prints one line and the overlay draws nothing; with no face of
//                      weight 300 or less it prints the face and weight it uses instead.
//   resizeTextFont()   the display lists again at the render size (a new size); nothing
//                      when there is no font.
//   compileFontLists(&font, face, pixels)  opens `face` at that pixel height (or the
//                      platform's fallback) and makes the font's 256 display lists and
//                      advance widths; false, with nothing made, when no font opens.
//   drawText(lines, lengths, n, y)  draws n centred lines into the bound target (the
//                      double-size text target) in black with alpha txt_fade; y shifts the
//                      block vertically (normalised device units). Depth test off while it
//                      draws, on again afterwards. No program is used.
//   drawShowText(k)    k = 1: the title at y -0.25; k = 2: the six credit lines at y 0;
//                      any other k draws nothing.
//   measureShowTexts() the lengths of the title and credit lines, computed once before the
//                      show starts (a module initialiser); drawShowText uses them.
#pragma once
#include <cstdint>

// Sizes at the show's 1280 x 720: a 68-pixel face, and the line metric (the height of the
// window system's default UI font, which the layout constants are scaled by), a fixed
// small value here. Other render sizes scale both with the render height, so every size
// is laid out like the show.
constexpr int kTextFontPixels = 68;
constexpr int kTextFontWeight = 100;    // thin, on the OpenType scale
constexpr int kTextLightestHeavy = 300;  // a face heavier than light is not what was asked for
constexpr int kTextLineMetric = 16;
constexpr int kTextDesignHeight = 720;

struct TextFont {
    uint32_t listBase;  // first of 256 display lists
    int advance[256];   // leading space + glyph width + trailing space, in pixels
    int lineMetric;
    bool available;
};

extern TextFont textFont;
extern float textOverlayFade;

void createTextFont();
void resizeTextFont();
bool compileFontLists(TextFont* font, const char* face, int pixels);
void drawText(const char* const* lines, const int* lengths, int n, float y);
void drawShowText(int k);
void measureShowTexts();
