/*
 * Draws the title and credit lines as fixed-function bitmap text. compileFontLists turns each of
 * the 256 byte codes of an opened platform font into one display list and records its advance.
 * drawText lays each line out by summing those advances, then calls the lists byte by byte.
 * createTextFont (or resizeTextFont after a size change) must run before drawing, and
 * measureShowTexts must fill the line lengths before drawShowText. The text alpha is
 * textOverlayFade, which createTextFont binds to the sync variable "txt_fade".
 */
#include "passes/text_overlay.h"

#include "platform/gl.h"
#include "platform/platform.h"
#include "runtime/console.h"
#include "runtime/runtime.h"
#include "sync/sync.h"
#include "view/render_size.h"

#include <cstring>

// Zero-initialised, so available is false and drawText returns at once until a font has been
// compiled.
TextFont textFont = {};
float textOverlayFade = 0.0f;

namespace {

const char* const kTitle[] = {"V E S M A R I K A"};
const char* const kCredits[] = {"noct", "veyra", "kolm", "brisk", "tarn", "ostra"};
constexpr const char* kTextFace = "Euphemia";
constexpr int kTitleLines = 1;
constexpr int kCreditLines = 6;
constexpr float kTitleOffset = -0.25f;
constexpr float kCreditsOffset = 0.0f;

// Zero until measureShowTexts runs, so an earlier drawShowText calls no lists.
int g_titleLengths[kTitleLines];
int g_creditLengths[kCreditLines];

// One glyph as a display list: glBitmap wants rows bottom first, tightly packed.
void compileGlyph(uint32_t list, const PlatGlyph& glyph, unsigned char* scratch) {
    // Bytes in one tightly packed bitmap row; a 13-pixel-wide glyph needs (13 + 7) / 8 = 2.
    const int rowBytes = (glyph.width + 7) / 8;
    // Copies source rows from last to first, so row 0 of scratch is the glyph's bottom row, and
    // drops any padding beyond rowBytes in the platform's pitch.
    for (int row = 0; row < glyph.rows; ++row)
        memCopy(scratch + size_t(row) * size_t(rowBytes), glyph.bits + size_t(glyph.rows - 1 - row) * size_t(glyph.pitch),
                size_t(rowBytes));
    glNewList(list, GL_COMPILE);
    // The origin places the bitmap by the glyph's left bearing and its descent (rows - top), and
    // the raster position then moves right by the full advance, so consecutive list calls lay out
    // a line.
    glBitmap(glyph.width, glyph.rows, float(-glyph.left), float(glyph.rows - glyph.top),
             float(glyph.abcA + glyph.abcB + glyph.abcC), 0.0f, scratch);
    glEndList();
}

}  // namespace

void measureShowTexts() {
    for (int i = 0; i < kTitleLines; ++i) g_titleLengths[i] = int(std::strlen(kTitle[i]));
    for (int i = 0; i < kCreditLines; ++i) g_creditLengths[i] = int(std::strlen(kCredits[i]));
}

bool compileFontLists(TextFont* font, const char* face, int pixels) {
    // Pixel heights that round down to zero, as with render heights under 11 (68 * 10 / 720 = 0),
    // ask for a 1-pixel face instead.
    if (!plat_font_open(face, pixels > 0 ? pixels : 1, kTextFontWeight)) return false;
    font->listBase = glGenLists(256);
    // Glyphs of a 68-pixel face fit easily in this scratch area.
    constexpr size_t kScratchBytes = 64 * 1024;
    unsigned char* scratch = static_cast<unsigned char*>(memAlloc(kScratchBytes));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int code = 0; code < 256; ++code) {
        PlatGlyph glyph{};
        // A missing glyph, or one too large for the scratch area, becomes an empty glyph: zero
        // advance and a list that draws nothing, so every code still has a list.
        const bool drawable = plat_font_glyph(static_cast<unsigned char>(code), &glyph) &&
                              size_t((glyph.width + 7) / 8) * size_t(glyph.rows) <= kScratchBytes;
        if (!drawable) glyph = PlatGlyph{};
        font->advance[code] = glyph.abcA + glyph.abcB + glyph.abcC;
        compileGlyph(font->listBase + uint32_t(code), glyph, scratch);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    memFree(scratch);
    font->available = true;
    return true;
}

void createTextFont() {
    const SyncBinding bindings[] = {{"txt_fade", &textOverlayFade, textOverlayFade}};
    bindSyncVariables(bindings);
    // Integer scaling by render height: at 1080 rows the line metric is 16 * 1080 / 720 = 24 and
    // the face 68 * 1080 / 720 = 102 pixels. lineMetric is set even when no font opens.
    textFont.lineMetric = kTextLineMetric * renderHeight / kTextDesignHeight;
    if (!compileFontLists(&textFont, kTextFace, kTextFontPixels * renderHeight / kTextDesignHeight)) {
        printMessage("No font found for the text overlay: the title and credits are not shown.");
        return;
    }
    // The face is a Windows font; elsewhere, or when it is not installed, the system picks another.
    if (std::strcmp(plat_font_name(), kTextFace) != 0)
        printMessage("Text overlay: the face %s is missing, %s stands in", kTextFace, plat_font_name());
    if (plat_font_weight() > kTextLightestHeavy)
        printMessage("No thin face for the text overlay: the title and credits use %s at weight %d.", plat_font_name(),
                     plat_font_weight());
}

void resizeTextFont() {
    if (!textFont.available) return;
    glDeleteLists(textFont.listBase, 256);
    // available stays false if the new compile fails, which turns the overlay off.
    textFont.available = false;
    textFont.lineMetric = kTextLineMetric * renderHeight / kTextDesignHeight;
    compileFontLists(&textFont, kTextFace, kTextFontPixels * renderHeight / kTextDesignHeight);
}

void drawText(const char* const* lines, const int* lengths, int n, float y) {
    if (!textFont.available) return;
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
    // The raster colour is taken from the current colour at glRasterPos, so this must come before
    // the raster positions below.
    glColor4f(0.0f, 0.0f, 0.0f, textOverlayFade);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Saving the list bit lets the pop below restore the list base that was set before.
    glPushAttrib(GL_LIST_BIT);
    glListBase(textFont.listBase);

    const float h = float(textFont.lineMetric);
    // Line step in device units; at height 720 with metric 16 it is 18 * 16 / 1440 = 0.2.
    const float spacing = 18.0f * h / (2.0f * float(renderHeight));
    // Raises the first baseline with the line count: the six credit lines at 720 start at 4 * 6 *
    // 16 / 720 ≈ 0.133 and go down by 0.2 each.
    const float firstBaseline = y + 4.0f * float(n) * h / float(renderHeight);
    for (int i = 0; i < n; ++i) {
        // Read as unsigned so codes above 127 index advance and the lists as 128..255.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(lines[i]);
        int width = 0;
        for (int j = 0; j < lengths[i]; ++j) width += textFont.advance[bytes[j]];
        // Starts the line left of centre by its summed advance: a 400-pixel line at width 1280
        // starts at x = -400 / 2560 ≈ -0.156.
        glRasterPos2f(-float(width) / (2.0f * float(renderWidth)), firstBaseline - float(i) * spacing);
        glCallLists(lengths[i], GL_UNSIGNED_BYTE, bytes);
    }
    glPopAttrib();
    glEnable(GL_DEPTH_TEST);
}

void drawShowText(int k) {
    if (k == 1) drawText(kTitle, g_titleLengths, kTitleLines, kTitleOffset);
    else if (k == 2) drawText(kCredits, g_creditLengths, kCreditLines, kCreditsOffset);
}
