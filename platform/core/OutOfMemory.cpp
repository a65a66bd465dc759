#include "core/OutOfMemory.h"

#include <cstdlib>
#include <string>

#include "core/ErrorLine.h"

namespace toolbox {

namespace {

OutOfMemoryHandler installed = nullptr;

}  // namespace

void setOutOfMemoryHandler(OutOfMemoryHandler handler) { installed = handler; }

void outOfMemory(std::string_view what) {
    try {
        if (installed) installed(what);
        fatal("out of memory: cannot " + std::string(what));
    } catch (...) {
        // Not even the line could be made.
        std::_Exit(EXIT_FAILURE);
    }
}

}  // namespace toolbox
