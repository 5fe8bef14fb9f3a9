// GDI backend of the platform font (see platform.h): the face through CreateFontA, the
// glyph bitmaps through GetGlyphOutlineA and the advances through GetCharABCWidthsA.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

namespace {

HDC g_context = nullptr;  // a memory context the font stays selected into
HFONT g_font = nullptr;
char g_faceName[LF_FACESIZE] = {};
int g_weight = 0;
std::vector<unsigned char> g_bits;

}  // namespace

bool plat_font_open(const char* face, int pixelHeight, int weight) {
    if (!g_context) g_context = CreateCompatibleDC(nullptr);
    if (!g_context) return false;
    // A negative height asks for the character height in pixels. When the face is missing,
    // the font mapper picks the nearest one it has.
    g_font = CreateFontA(-pixelHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                         CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    if (!g_font) return false;
    SelectObject(g_context, g_font);
    GetTextFaceA(g_context, LF_FACESIZE, g_faceName);
    TEXTMETRICA metrics = {};
    g_weight = GetTextMetricsA(g_context, &metrics) ? int(metrics.tmWeight) : weight;
    return true;
}

const char* plat_font_name() { return g_faceName; }

int plat_font_weight() { return g_weight; }

bool plat_font_glyph(unsigned char code, PlatGlyph* glyph) {
    if (!g_font) return false;
    ABC widths = {};
    if (!GetCharABCWidthsA(g_context, code, code, &widths)) return false;
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS metrics = {};
    const DWORD size = GetGlyphOutlineA(g_context, code, GGO_BITMAP, &metrics, 0, nullptr, &identity);
    *glyph = PlatGlyph{};
    glyph->abcA = widths.abcA;
    glyph->abcB = int(widths.abcB);
    glyph->abcC = widths.abcC;
    // Blank glyphs (the space, control characters) have no bitmap, only their advance.
    if (size == GDI_ERROR || size == 0) return true;
    g_bits.resize(size);
    if (GetGlyphOutlineA(g_context, code, GGO_BITMAP, &metrics, size, g_bits.data(), &identity) == GDI_ERROR)
        return true;
    glyph->width = int(metrics.gmBlackBoxX);
    glyph->rows = int(metrics.gmBlackBoxY);
    glyph->pitch = int((metrics.gmBlackBoxX + 31) / 32 * 4);  // rows are padded to whole 32-bit words
    glyph->left = metrics.gmptGlyphOrigin.x;
    glyph->top = metrics.gmptGlyphOrigin.y;
    glyph->bits = g_bits.data();
    return true;
}
