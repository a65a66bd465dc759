#include "text/FontFile.h"

#include "text/FontHandles.h"

namespace toolbox {

std::optional<FontFile> matchFontFile(const char* family, std::string& cause) {
    const FcConfigHandle config(FcInitLoadConfigAndFonts());
    if (!config) {
        cause = "fontconfig cannot load its configuration";
        return std::nullopt;
    }
    const FcPatternHandle pattern(FcNameParse(reinterpret_cast<const FcChar8*>(family)));
    if (!pattern || !FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern)) {
        cause = "out of memory asking fontconfig for a font";
        return std::nullopt;
    }
    FcDefaultSubstitute(pattern.get());
    FcResult result;
    const FcPatternHandle match(FcFontMatch(config.get(), pattern.get(), &result));
    FcChar8* path = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch) {
        cause = std::string("fontconfig knows no ") + family + " face";
        return std::nullopt;
    }
    FontFile file{reinterpret_cast<const char*>(path), 0};
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &file.index);
    return file;
}

}  // namespace toolbox
