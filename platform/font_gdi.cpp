// GDI backend of the platform font (see platform.h): the face through CreateFontA, the
// glyph bitmaps through GetGlyphOutlineA and the advances through GetCharABCWidthsA.
//
// The title's face is an optional Windows font with one weight, missing on most machines,
// where the font mapper's substitute is never thin. The zip carries the thin face the
// Linux build falls back to, fonts\DejaVuSans-ExtraLight.ttf beside the executable: when
// the face asked for is missing it is loaded for this process alone and asked for by its
// own family name, so every machine draws the same thin letters.
#include "platform/platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <vector>

namespace {

HDC g_context = nullptr;  // a memory context the font stays selected into
HFONT g_font = nullptr;
char g_faceName[LF_FACESIZE] = {};
int g_weight = 0;
std::vector<unsigned char> g_bits;

constexpr const char* kShippedFontFile = "fonts\\DejaVuSans-ExtraLight.ttf";
constexpr const char* kShippedFontFamily = "DejaVu Sans Light";  // GDI's family of that file

// Selects `face` into the context, replacing the font selected before; the face opened
// lands in g_faceName (the font mapper's choice when `face` is missing).
bool selectFace(const char* face, int pixelHeight, int weight) {
    // A negative height asks for the character height in pixels.
    HFONT font = CreateFontA(-pixelHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    if (!font) return false;
    SelectObject(g_context, font);
    if (g_font) DeleteObject(g_font);
    g_font = font;
    GetTextFaceA(g_context, LF_FACESIZE, g_faceName);
    return true;
}

// Adds the shipped face for this process (once); false when its file is not there.
bool addShippedFace() {
    static int added = -1;
    if (added < 0) {
        const std::string path = std::string(plat_executable_dir()) + kShippedFontFile;
        std::wstring wide(size_t(MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0)), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), int(wide.size()));
        added = AddFontResourceExW(wide.c_str(), FR_PRIVATE, nullptr);
    }
    return added > 0;
}

}  // namespace

bool plat_font_open(const char* face, int pixelHeight, int weight) {
    if (!g_context) g_context = CreateCompatibleDC(nullptr);
    if (!g_context) return false;
    if (!selectFace(face, pixelHeight, weight)) return false;
    if (lstrcmpiA(g_faceName, face) != 0 && addShippedFace()) selectFace(kShippedFontFamily, pixelHeight, weight);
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
