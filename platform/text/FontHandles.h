// Owning handles for the font libraries' objects: fontconfig's, FreeType's, and pixman's
// cache of rendered glyphs.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <memory>
#include <type_traits>

namespace toolbox {

struct DestroyFcConfig {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct DestroyFcPattern {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct DoneFtLibrary {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct DoneFtFace {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct DestroyGlyphCache {
    void operator()(pixman_glyph_cache_t* cache) const { pixman_glyph_cache_destroy(cache); }
};

using FcConfigHandle = std::unique_ptr<FcConfig, DestroyFcConfig>;
using FcPatternHandle = std::unique_ptr<FcPattern, DestroyFcPattern>;
// A face must go before the library it was opened with.
using FtLibrary = std::unique_ptr<std::remove_pointer_t<FT_Library>, DoneFtLibrary>;
using FtFace = std::unique_ptr<std::remove_pointer_t<FT_Face>, DoneFtFace>;
using GlyphCache = std::unique_ptr<pixman_glyph_cache_t, DestroyGlyphCache>;

}  // namespace toolbox
