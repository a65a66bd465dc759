// Where an allocation the Toolbox cannot go on without ends the process, instead of an
// exception that nobody catches (std::terminate): one line through ErrorLine ("out of memory:
// cannot WHAT", status 1), unless the handler installed from above ends it first (the
// Toolbox does before start-up is done: a start-up failure, "cannot WHAT: out of memory").
#pragma once

#include <string_view>

namespace toolbox {

// `what` is what could not be done, as a verb phrase: "make the screen's composing surface".
[[noreturn]] void outOfMemory(std::string_view what);

// Called first with `what`; it ends the process or returns, and then the line above follows.
// A plain function, so that calling it needs no memory. None until one is installed.
using OutOfMemoryHandler = void (*)(std::string_view what);
void setOutOfMemoryHandler(OutOfMemoryHandler handler);

}  // namespace toolbox
