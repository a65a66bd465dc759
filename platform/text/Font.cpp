#include "text/Font.h"

#include <cstring>
#include <optional>
#include <vector>

#include "quickdraw/DeviceBoxes.h"
#include "quickdraw/PixmanImage.h"

namespace toolbox {

namespace {

// Light hinting keeps the outlines' shapes and fits them to the pixel grid vertically only;
// outlines always, since bitmap strikes come in a few sizes only.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

std::string describe(const FreeTypeLibrary& ft, FT_Error error) {
    // Debian's FreeType is built without its error strings.
    if (const char* text = ft.FT_Error_String(error)) return text;
    return "FreeType error " + std::to_string(error);
}

// Where the face that fontconfig picks for a family lies.
struct FontFile {
    std::string path;
    int index = 0;  // of the face inside the file (a collection holds several)
};

// The best match fontconfig knows for `family`; nothing, with the reason, when it knows none.
std::optional<FontFile> matchFontFile(const FontconfigLibrary& fc, const char* family, std::string& cause) {
    const FcConfigHandle config(fc.FcInitLoadConfigAndFonts(), {&fc});
    if (!config) {
        cause = "fontconfig cannot load its configuration";
        return std::nullopt;
    }
    const FcPatternHandle pattern(fc.FcNameParse(reinterpret_cast<const FcChar8*>(family)), {&fc});
    if (!pattern || !fc.FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern)) {
        cause = "out of memory asking fontconfig for a font";
        return std::nullopt;
    }
    fc.FcDefaultSubstitute(pattern.get());
    FcResult result;
    const FcPatternHandle match(fc.FcFontMatch(config.get(), pattern.get(), &result), {&fc});
    FcChar8* path = nullptr;
    if (!match || fc.FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch) {
        cause = std::string("fontconfig knows no ") + family + " face";
        return std::nullopt;
    }
    FontFile file{reinterpret_cast<const char*>(path), 0};
    fc.FcPatternGetInteger(match.get(), FC_INDEX, 0, &file.index);
    return file;
}

int pixels(FT_Pos pos) { return static_cast<int>((pos + 32) >> 6); }

// The grey coverage FreeType rendered into the glyph slot, as a mask pixman can use.
PixmanImage coverageOf(const FT_Bitmap& bitmap) {
    const int width = static_cast<int>(bitmap.width), rows = static_cast<int>(bitmap.rows);
    PixmanImage mask(pixman_image_create_bits(PIXMAN_a8, width, rows, nullptr, 0));
    if (!mask) return mask;
    auto* bits = reinterpret_cast<unsigned char*>(pixman_image_get_data(mask.get()));
    const int stride = pixman_image_get_stride(mask.get());
    for (int row = 0; row < rows; ++row) std::memcpy(bits + row * stride, bitmap.buffer + row * bitmap.pitch, width);
    return mask;
}

// Lookups and insertions are valid, and what they return stays, only while the cache is frozen.
class Frozen {
public:
    explicit Frozen(pixman_glyph_cache_t* cache) : cache_(cache) { pixman_glyph_cache_freeze(cache_); }
    ~Frozen() { pixman_glyph_cache_thaw(cache_); }
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;

private:
    pixman_glyph_cache_t* cache_;
};

// pixman composites the glyphs inside the destination's clip region; the surface is
// shared, so the clip goes again as soon as they are drawn.
class ClippedTo {
public:
    ClippedTo(pixman_image_t* target, const Region& clip) : image_(target) {
        pixman_image_set_clip_region32(image_, const_cast<pixman_region32_t*>(clip.pixmanRegion()));
    }
    ~ClippedTo() { pixman_image_set_clip_region32(image_, nullptr); }
    ClippedTo(const ClippedTo&) = delete;
    ClippedTo& operator=(const ClippedTo&) = delete;

private:
    pixman_image_t* image_;
};

}  // namespace

std::unique_ptr<Font> Font::open(int size, std::string& cause, Scale scale) {
    Libraries libraries{FontconfigLibrary::load(cause), nullptr};
    if (!libraries.fc) return nullptr;
    libraries.ft = FreeTypeLibrary::load(cause);
    if (!libraries.ft) return nullptr;
    const FreeTypeLibrary& ft = *libraries.ft;
    const auto file = matchFontFile(*libraries.fc, "sans-serif", cause);
    if (!file) return nullptr;
    FT_Library library = nullptr;
    if (const FT_Error error = ft.FT_Init_FreeType(&library)) {
        cause = "cannot start FreeType: " + describe(ft, error);
        return nullptr;
    }
    FtLibraryHandle ownedLibrary(library, {&ft});
    FT_Face face = nullptr;
    if (const FT_Error error = ft.FT_New_Face(library, file->path.c_str(), file->index, &face)) {
        cause = "cannot open the font " + file->path + ": " + describe(ft, error);
        return nullptr;
    }
    FtFaceHandle ownedFace(face, {&ft});
    if (!FT_IS_SCALABLE(face)) {
        cause = "the font " + file->path + " has no outlines";
        return nullptr;
    }
    if (const FT_Error error = ft.FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(scale.toDevice(size)))) {
        cause = "cannot size the font " + file->path + ": " + describe(ft, error);
        return nullptr;
    }
    GlyphCache cache(pixman_glyph_cache_create());
    if (!cache) {
        cause = "out of memory for the glyph cache";
        return nullptr;
    }
    return std::unique_ptr<Font>(new Font(std::move(libraries), std::move(ownedLibrary), std::move(ownedFace),
                                          std::move(cache), size, scale));
}

Font::Font(Libraries libraries, FtLibraryHandle freeType, FtFaceHandle face, GlyphCache cache, int size, Scale scale)
    : libraries_(std::move(libraries)),
      freeType_(std::move(freeType)),
      face_(std::move(face)),
      cache_(std::move(cache)),
      size_(size),
      scale_(scale) {
    measureLine();
}

void Font::measureLine() {
    // Whole pixels, rounded outwards, so that a line holds every glyph.
    const FT_Size_Metrics& metrics = face_->size->metrics;
    ascender_ = static_cast<int>((metrics.ascender + 63) >> 6);
    descender_ = static_cast<int>(metrics.descender >> 6);
}

bool Font::rescale(Scale scale) {
    if (scale == scale_) return true;
    GlyphCache cache(pixman_glyph_cache_create());
    if (!cache) throw std::bad_alloc();
    if (libraries_.ft->FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(scale.toDevice(size_))) != 0) {
        libraries_.ft->FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(scale_.toDevice(size_)));
        return false;
    }
    // What was measured and rendered at the old size is of no use at the new one.
    cache_ = std::move(cache);
    glyphs_.clear();
    scale_ = scale;
    measureLine();
    return true;
}

const Font::Glyph& Font::glyph(char32_t c) const {
    if (auto found = glyphs_.find(c); found != glyphs_.end()) return found->second;
    const FreeTypeLibrary& ft = *libraries_.ft;
    Glyph g{ft.FT_Get_Char_Index(face_.get(), c), 0, false};
    if (ft.FT_Load_Glyph(face_.get(), g.index, kLoadFlags) == 0) {
        const FT_GlyphSlot slot = face_->glyph;
        g.advance = slot->advance.x;
        g.inked = slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0;
    }
    return glyphs_.emplace(c, g).first->second;
}

const void* Font::rendered(const Glyph& g) const {
    if (!g.inked) return nullptr;
    // The face's address tells this font's glyphs from others'; the glyph's index, its own.
    void* const fontKey = face_.get();
    void* const glyphKey = reinterpret_cast<void*>(static_cast<uintptr_t>(g.index));
    if (const void* cached = pixman_glyph_cache_lookup(cache_.get(), fontKey, glyphKey)) return cached;
    const FreeTypeLibrary& ft = *libraries_.ft;
    if (ft.FT_Load_Glyph(face_.get(), g.index, kLoadFlags) != 0 || ft.FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return nullptr;
    const FT_GlyphSlot slot = face_->glyph;
    if (slot->bitmap.width == 0 || slot->bitmap.rows == 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return nullptr;
    const PixmanImage coverage = coverageOf(slot->bitmap);
    if (!coverage) return nullptr;
    // The origin is where the pen stands on the baseline, from the bitmap's top-left corner.
    return pixman_glyph_cache_insert(cache_.get(), fontKey, glyphKey, -slot->bitmap_left, slot->bitmap_top,
                                     coverage.get());
}

template <typename Place>
FT_Pos Font::layOut(std::string_view text, Place place) const {
    const bool kerned = FT_HAS_KERNING(face_.get());
    FT_Pos pen = 0;
    FT_UInt previous = 0;
    for (size_t at = 0; at < text.size();) {
        FcChar32 c = 0;
        const int length = libraries_.fc->FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(text.data() + at), &c,
                                        static_cast<int>(text.size() - at));
        // A byte that starts no character stands for one that could not be read.
        if (length <= 0) c = 0xFFFD;
        at += length <= 0 ? 1 : static_cast<size_t>(length);
        const Glyph& g = glyph(c);
        FT_Vector kerning{0, 0};
        if (kerned && previous && g.index &&
            libraries_.ft->FT_Get_Kerning(face_.get(), previous, g.index, FT_KERNING_DEFAULT, &kerning) == 0)
            pen += kerning.x;
        place(g, pen);
        pen += g.advance;
        previous = g.index;
    }
    return pen;
}

int Font::width(std::string_view text) const {
    return scale_.pointsCovering(pixels(layOut(text, [](const Glyph&, FT_Pos) {})));
}

void Font::draw(Surface& target, int x, int y, std::string_view text, uint32_t pixel, const Region& clip) const {
    if (text.empty() || clip.empty()) return;
    const pixman_color_t ink{uint16_t((pixel >> 16 & 0xFF) * 0x101), uint16_t((pixel >> 8 & 0xFF) * 0x101),
                             uint16_t((pixel & 0xFF) * 0x101), 0xFFFF};
    const PixmanImage colour(pixman_image_create_solid_fill(&ink));
    if (!colour) return;
    const Frozen frozen(cache_.get());
    std::vector<pixman_glyph_t> placed;
    placed.reserve(text.size());
    const int left = scale_.toDevice(x), baseline = scale_.toDevice(y) + ascender_;
    layOut(text, [&](const Glyph& g, FT_Pos pen) {
        if (const void* image = rendered(g)) placed.push_back({left + pixels(pen), baseline, image});
    });
    std::vector<pixman_box32_t> boxes;
    std::optional<Region> device;
    const Region& area = scale_.unit() ? clip : device.emplace(Region::fromBoxes(deviceBoxes(scale_, clip, boxes)));
    // Glyphs may reach past their advances: all of the clip is what the drawing may touch.
    pixman_image_t* into = target.drawable(area.extents(), PixelBuffer::Drawing::blend);
    const ClippedTo clipped(into, area);
    pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, colour.get(), into, 0, 0, 0, 0, cache_.get(),
                                    static_cast<int>(placed.size()), placed.data());
}

namespace {

bool isBreak(char c) { return c == '\n' || c == '\r'; }

// Greedy filling of one paragraph, which holds no forced break.
void breakParagraph(const Font& font, std::string_view paragraph, int width, std::vector<std::string_view>& lines) {
    size_t start = 0;
    while (start < paragraph.size() && paragraph[start] == ' ') ++start;
    if (start == paragraph.size()) {
        lines.push_back(paragraph.substr(paragraph.size()));
        return;
    }
    while (start < paragraph.size()) {
        size_t end = paragraph.find(' ', start);
        if (end == std::string_view::npos) end = paragraph.size();
        // Take words while the line still fits.
        while (end < paragraph.size()) {
            size_t next = paragraph.find(' ', end + 1);
            if (next == std::string_view::npos) next = paragraph.size();
            if (font.width(paragraph.substr(start, next - start)) > width) break;
            end = next;
        }
        lines.push_back(paragraph.substr(start, end - start));
        start = end;
        while (start < paragraph.size() && paragraph[start] == ' ') ++start;
    }
}

}  // namespace

std::vector<std::string_view> breakLines(const Font& font, std::string_view text, int width) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < text.size() && !isBreak(text[end])) ++end;
        breakParagraph(font, text.substr(start, end - start), width, lines);
        if (end == text.size()) break;
        // A CR LF pair is one break.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

}  // namespace toolbox
