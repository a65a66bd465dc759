// The system's font, for the text that the platform itself draws: menus, alerts, window
// titles. fontconfig picks the face, FreeType lays out and renders its glyphs, pixman
// composites them. The two font libraries are loaded when the font is opened, at the first
// text: a run that shows none does without them. Its sizes and places are points; its glyphs
// are rendered, laid out and placed in device pixels, the size in points times the scale, so
// that text is as sharp at scale 2 as at 1. A paragraph is broken into lines by its widths.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quickdraw/Region.h"
#include "quickdraw/Scale.h"
#include "quickdraw/Surface.h"
#include "text/FontLibraries.h"

namespace toolbox {

class Font {
public:
    // The system's sans-serif face at `size` points, rendered at `scale`; null with the reason
    // when there is none.
    static std::unique_ptr<Font> open(int size, std::string& cause, Scale scale = {});

    Scale scale() const { return scale_; }
    // The same face at another scale from now on; false, and the scale as it was, when FreeType
    // cannot size it so.
    bool rescale(Scale scale);

    // From the top of the highest glyph to the bottom of the lowest: one line, in points.
    int height() const { return scale_.pointsCovering(ascender_ - descender_); }
    // How far the pen moves across the UTF-8 `text`, in points (the device pixels' width, rounded up).
    int width(std::string_view text) const;
    // Draws `text` with its top-left corner at (x, y), blended over what is there, only
    // inside `clip`: points on `target`'s device pixels, at the font's scale.
    void draw(Surface& target, int x, int y, std::string_view text, uint32_t pixel, const Region& clip) const;

private:
    struct Glyph {
        FT_UInt index;
        FT_Pos advance;  // in 64ths of a pixel
        bool inked;      // false for a space: nothing to render, nothing to draw
    };

    struct Libraries {
        std::unique_ptr<const FontconfigLibrary> fc;
        std::unique_ptr<const FreeTypeLibrary> ft;
    };

    Font(Libraries libraries, FtLibraryHandle freeType, FtFaceHandle face, GlyphCache cache, int size, Scale scale);
    // The face's line in device pixels, from its size.
    void measureLine();

    // The glyph of `c`, its metrics loaded on first sight.
    const Glyph& glyph(char32_t c) const;
    // Its coverage in the cache, rendered if the cache does not hold it; null if it has none.
    // Only while the cache is frozen.
    const void* rendered(const Glyph& glyph) const;
    // Calls place(glyph, pen) for each glyph of `text` in turn, the pen in 64ths of a pixel
    // from the start; returns where the pen ends.
    template <typename Place>
    FT_Pos layOut(std::string_view text, Place place) const;

    // Declared first, so that they go last, after everything made with them.
    Libraries libraries_;
    // The FreeType instance the face was opened with.
    FtLibraryHandle freeType_;
    FtFaceHandle face_;
    // What was drawn once is drawn again from here, not rendered again.
    GlyphCache cache_;
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
    int size_;
    Scale scale_;
    int ascender_ = 0, descender_ = 0;  // device pixels above and below (negative) the baseline
};

// A font asked for only when text is first measured or drawn; null when there is none.
using FontSource = std::function<const Font*()>;

// `text` broken into lines that fit `width` in `font`, for the platform's own paragraphs
// (alert text): at spaces, and always at a line feed or carriage return; a word wider than
// `width` gets a line of its own. The lines point into `text`.
std::vector<std::string_view> breakLines(const Font& font, std::string_view text, int width);

}  // namespace toolbox
