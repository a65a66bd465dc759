// A host presents only pixels it allocated itself, whose type it knows: a buffer from another
// allocator is a programming error, ended here with one line rather than read as the wrong
// type further on.
#pragma once

#include <string>
#include <string_view>

#include "core/ErrorLine.h"
#include "quickdraw/PixelBuffer.h"

namespace toolbox {

// `buffer` as the host's own type `Own`; fatal, naming the host (`host`: "X11"), when it is not one.
template <typename Own>
Own& ownPixels(PixelBuffer& buffer, std::string_view host) {
    if (auto* own = dynamic_cast<Own*>(&buffer)) return *own;
    fatal("the " + std::string(host) + " host was asked to present pixels another allocator made");
}

}  // namespace toolbox
