// Owning handles for the font libraries' objects: fontconfig's, FreeType's (each given back
// through the table it came from), and pixman's cache of rendered glyphs.
#pragma once

#include <pixman.h>

#include <memory>
#include <type_traits>

#include "text/FontconfigLibrary.h"
#include "text/FreeTypeLibrary.h"

namespace toolbox {

struct DestroyGlyphCache {
    void operator()(pixman_glyph_cache_t* cache) const { pixman_glyph_cache_destroy(cache); }
};

using FcConfigHandle = std::unique_ptr<FcConfig, ReleaseThrough<FontconfigLibrary, &FontconfigLibrary::FcConfigDestroy>>;
using FcPatternHandle = std::unique_ptr<FcPattern, ReleaseThrough<FontconfigLibrary, &FontconfigLibrary::FcPatternDestroy>>;
// A face must go before the library it was opened with.
using FtLibrary = std::unique_ptr<std::remove_pointer_t<FT_Library>,
                                  ReleaseThrough<FreeTypeLibrary, &FreeTypeLibrary::FT_Done_FreeType>>;
using FtFace = std::unique_ptr<std::remove_pointer_t<FT_Face>, ReleaseThrough<FreeTypeLibrary, &FreeTypeLibrary::FT_Done_Face>>;
using GlyphCache = std::unique_ptr<pixman_glyph_cache_t, DestroyGlyphCache>;

}  // namespace toolbox
