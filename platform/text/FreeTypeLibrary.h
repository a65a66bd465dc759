// FreeType, loaded when the first text is to be measured or drawn.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/SharedLibrary.h"

#define TOOLBOX_FREETYPE_FUNCTIONS(F)                                                                    \
    F(FT_Init_FreeType) F(FT_Done_FreeType) F(FT_New_Face) F(FT_Done_Face) F(FT_Set_Pixel_Sizes)         \
    F(FT_Get_Char_Index) F(FT_Load_Glyph) F(FT_Render_Glyph) F(FT_Get_Kerning) F(FT_Error_String)

namespace toolbox {

struct FreeTypeFunctions {
    static constexpr const char* kSoname = "libfreetype.so.6";
    TOOLBOX_TABLE_OF(TOOLBOX_FREETYPE_FUNCTIONS)
};
using FreeTypeLibrary = LoadedLibrary<FreeTypeFunctions>;

}  // namespace toolbox
