#include "core/SharedLibrary.h"

#include <dlfcn.h>

#include <string_view>

namespace toolbox {

std::optional<SharedLibrary> SharedLibrary::open(const char* name, std::string& cause, Lifetime lifetime) {
    // A library is bound lazily, each function when first called. Code kept for the process's
    // life is bound at once, so that a symbol it lacks shows now, in one line, not mid-run.
    const int flags = RTLD_LOCAL | (lifetime == Lifetime::process ? RTLD_NOW | RTLD_NODELETE : RTLD_LAZY);
    void* handle = dlopen(name, flags);
    if (!handle) {
        const char* said = dlerror();
        std::string_view why = said ? said : "unknown reason";
        // The loader starts its reason with the name again.
        if (why.starts_with(name) && why.substr(std::string_view(name).size()).starts_with(": "))
            why.remove_prefix(std::string_view(name).size() + 2);
        cause = std::string("cannot load ") + name + ": " + std::string(why);
        return std::nullopt;
    }
    return SharedLibrary(handle, name);
}

void SharedLibrary::Close::operator()(void* handle) const { dlclose(handle); }

void* SharedLibrary::symbol(const char* name, std::string& cause) const {
    dlerror();
    void* address = dlsym(handle_.get(), name);
    if (!address) cause = name_ + " has no " + name + ": it is older than the one built against";
    return address;
}

}  // namespace toolbox
