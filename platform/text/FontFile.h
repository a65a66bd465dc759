// Where the face that fontconfig picks for a family lies.
#pragma once

#include <optional>
#include <string>

#include "text/FontconfigLibrary.h"

namespace toolbox {

struct FontFile {
    std::string path;
    int index = 0;  // of the face inside the file (a collection holds several)
};

// The best match fontconfig knows for `family`; nothing, with the reason, when it knows none.
std::optional<FontFile> matchFontFile(const FontconfigLibrary& fc, const char* family, std::string& cause);

}  // namespace toolbox
