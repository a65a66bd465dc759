// Where an allocation the Toolbox cannot go on without ends the process, instead of an
// exception that nobody catches (std::terminate). Before start-up is done it is a start-up
// failure, reported as ExitToShell reports one ("cannot WHAT: out of memory", status 1);
// after it, a fatal failure through ErrorLine ("out of memory: cannot WHAT", status 1).
#pragma once

#include <string_view>

namespace toolbox {

// `what` is what could not be done, as a verb phrase: "make the screen's composing surface".
[[noreturn]] void outOfMemory(std::string_view what);

}  // namespace toolbox
