// fontconfig, loaded when the first text is to be measured or drawn.
#pragma once

#include <fontconfig/fontconfig.h>

#include "core/SharedLibrary.h"

#define TOOLBOX_FONTCONFIG_FUNCTIONS(F)                                                                  \
    F(FcInitLoadConfigAndFonts) F(FcConfigDestroy) F(FcNameParse) F(FcPatternDestroy)                    \
    F(FcConfigSubstitute) F(FcDefaultSubstitute) F(FcFontMatch) F(FcPatternGetString)                    \
    F(FcPatternGetInteger) F(FcUtf8ToUcs4)

namespace toolbox {

struct FontconfigFunctions {
    static constexpr const char* kSoname = "libfontconfig.so.1";
    TOOLBOX_TABLE_OF(TOOLBOX_FONTCONFIG_FUNCTIONS)
};
using FontconfigLibrary = LoadedLibrary<FontconfigFunctions>;

}  // namespace toolbox
