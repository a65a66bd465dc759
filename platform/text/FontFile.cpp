/*
 * Turns a family name into a pattern, completes it with the configuration's rules and fontconfig's
 * defaults, and takes the file path and face index from the best match. Both substitutions must
 * come before matching; a failing step fills `cause` and returns nothing.
 */
#include "text/FontFile.h"

#include "text/FontHandles.h"

namespace toolbox {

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
    // Copies the path, which belongs to `match` and goes with it; the index stays 0 if the pattern
    // holds none.
    FontFile file{reinterpret_cast<const char*>(path), 0};
    fc.FcPatternGetInteger(match.get(), FC_INDEX, 0, &file.index);
    return file;
}

}  // namespace toolbox
