// FreeType + fontconfig backend of the platform font (see platform.h).
#include "platform/platform.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace {

FT_Library g_library = nullptr;
FT_Face g_face = nullptr;
std::string g_family;
int g_weight = 0;  // of the face opened, OpenType scale

// The file fontconfig picks for `family` at `weight` (OpenType scale), its family and the
// weight it has; empty when there is none.
std::string matchFont(const char* family, int weight, std::string* matchedFamily, int* matchedWeight) {
    FcPattern* query = FcPatternCreate();
    if (!query) return {};
    FcPatternAddString(query, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddDouble(query, FC_WEIGHT, FcWeightFromOpenTypeDouble(double(weight)));
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, query, &result);
    std::string file;
    if (match) {
        FcChar8* path = nullptr;
        FcChar8* name = nullptr;
        double matched = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) *matchedFamily = reinterpret_cast<char*>(name);
        if (FcPatternGetDouble(match, FC_WEIGHT, 0, &matched) == FcResultMatch)
            *matchedWeight = int(FcWeightToOpenTypeDouble(matched) + 0.5);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(query);
    return file;
}

}  // namespace

bool plat_font_open(const char* face, int pixelHeight, int weight) {
    if (!FcInit()) return false;
    if (!g_library && FT_Init_FreeType(&g_library) != 0) return false;
    std::string family;
    std::string file = matchFont(face, weight, &family, &g_weight);
    // fontconfig always answers with something; take it only when it is the face asked for.
    // The fallbacks are asked at the same weight: DejaVu Sans (ExtraLight for a thin face),
    // then any sans.
    if (file.empty() || family != face) file = matchFont("DejaVu Sans", weight, &family, &g_weight);
    if (file.empty()) file = matchFont("sans-serif", weight, &family, &g_weight);
    if (g_face) FT_Done_Face(g_face);  // a second open replaces the face
    g_face = nullptr;
    if (file.empty() || FT_New_Face(g_library, file.c_str(), 0, &g_face) != 0) return false;
    FT_Set_Pixel_Sizes(g_face, 0, FT_UInt(pixelHeight));
    g_family = family;
    return true;
}

int plat_font_weight() { return g_weight; }

const char* plat_font_name() { return g_family.c_str(); }

bool plat_font_glyph(unsigned char code, PlatGlyph* glyph) {
    if (!g_face) return false;
    // Byte values are Latin-1 code points; control characters get the face's empty glyph.
    if (FT_Load_Char(g_face, FT_ULong(code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
        return false;
    const FT_GlyphSlot slot = g_face->glyph;
    glyph->width = int(slot->bitmap.width);
    glyph->rows = int(slot->bitmap.rows);
    glyph->pitch = slot->bitmap.pitch;
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    const int advance = int((slot->advance.x + 32) >> 6);
    glyph->abcA = slot->bitmap_left;
    glyph->abcB = glyph->width;
    glyph->abcC = advance - glyph->abcA - glyph->abcB;
    glyph->bits = slot->bitmap.buffer;
    return true;
}
