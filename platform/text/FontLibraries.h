// The font libraries, loaded when the first text is to be measured or drawn: fontconfig and
// FreeType as tables of their functions, and owning handles for their objects (each given
// back through the table it came from) and for pixman's cache of rendered glyphs.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <memory>
#include <type_traits>

#include "core/SharedLibrary.h"

#define TOOLBOX_FONTCONFIG_FUNCTIONS(F)                                                                  \
    F(FcInitLoadConfigAndFonts) F(FcConfigDestroy) F(FcNameParse) F(FcPatternDestroy)                    \
    F(FcConfigSubstitute) F(FcDefaultSubstitute) F(FcFontMatch) F(FcPatternGetString)                    \
    F(FcPatternGetInteger) F(FcUtf8ToUcs4)

#define TOOLBOX_FREETYPE_FUNCTIONS(F)                                                                    \
    F(FT_Init_FreeType) F(FT_Done_FreeType) F(FT_New_Face) F(FT_Done_Face) F(FT_Set_Pixel_Sizes)         \
    F(FT_Get_Char_Index) F(FT_Load_Glyph) F(FT_Render_Glyph) F(FT_Get_Kerning) F(FT_Error_String)

namespace toolbox {

struct FontconfigFunctions {
    static constexpr const char* kSoname = "libfontconfig.so.1";
    TOOLBOX_TABLE_OF(TOOLBOX_FONTCONFIG_FUNCTIONS)
};
using FontconfigLibrary = LoadedLibrary<FontconfigFunctions>;

struct FreeTypeFunctions {
    static constexpr const char* kSoname = "libfreetype.so.6";
    TOOLBOX_TABLE_OF(TOOLBOX_FREETYPE_FUNCTIONS)
};
using FreeTypeLibrary = LoadedLibrary<FreeTypeFunctions>;

struct DestroyGlyphCache {
    void operator()(pixman_glyph_cache_t* cache) const { pixman_glyph_cache_destroy(cache); }
};

using FcConfigHandle = std::unique_ptr<FcConfig, ReleaseThrough<FontconfigLibrary, &FontconfigLibrary::FcConfigDestroy>>;
using FcPatternHandle = std::unique_ptr<FcPattern, ReleaseThrough<FontconfigLibrary, &FontconfigLibrary::FcPatternDestroy>>;
// A face must go before the library it was opened with.
using FtLibraryHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>,
                                        ReleaseThrough<FreeTypeLibrary, &FreeTypeLibrary::FT_Done_FreeType>>;
using FtFaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, ReleaseThrough<FreeTypeLibrary, &FreeTypeLibrary::FT_Done_Face>>;
using GlyphCache = std::unique_ptr<pixman_glyph_cache_t, DestroyGlyphCache>;

}  // namespace toolbox
