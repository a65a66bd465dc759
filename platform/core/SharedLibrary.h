// A shared object opened at run time, when what it does is first needed, and the typed tables
// of functions made from it. A table's members are declared with the type of the function in
// the library's own header, so that each call is checked by the compiler as a direct call
// would be; only the address comes from the loader.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace toolbox {

class SharedLibrary {
public:
    // How long the library's code may be needed: while this handle lives, or for as long as the
    // process does (code that objects made from it keep running after the handle is gone).
    enum class Lifetime { handle, process };

    // `name` is an exact soname ("libfoo.so.1") or a path; nothing, with the loader's reason in
    // `cause`, when it cannot be loaded.
    static std::optional<SharedLibrary> open(const char* name, std::string& cause,
                                             Lifetime lifetime = Lifetime::handle);

    // Points `function` at the library's `name`; false, with the reason in `cause`, if the
    // library has none (an older version than the one built against).
    template <typename Function>
    bool find(Function*& function, const char* name, std::string& cause) const {
        function = reinterpret_cast<Function*>(symbol(name, cause));
        return function != nullptr;
    }

private:
    struct Close {
        void operator()(void* handle) const;
    };

    SharedLibrary(void* handle, const char* name) : handle_(handle), name_(name) {}
    void* symbol(const char* name, std::string& cause) const;

    std::unique_ptr<void, Close> handle_;
    std::string name_;
};

// An object made by a loaded library, given back through the same table's function.
template <typename Table, auto release>
struct ReleaseThrough {
    const Table* table = nullptr;
    template <typename Object>
    void operator()(Object* object) const {
        (table->*release)(object);
    }
};

// A library's table: `Functions` holds its soname and, through TOOLBOX_TABLE_OF, one member per
// function; this loads the one and resolves the others.
template <typename Functions>
class LoadedLibrary : public Functions {
public:
    // Null, with one line saying which library or function is missing, when it cannot.
    static std::unique_ptr<const LoadedLibrary> load(std::string& cause) {
        auto library = SharedLibrary::open(Functions::kSoname, cause);
        if (!library) return nullptr;
        std::unique_ptr<LoadedLibrary> table(new LoadedLibrary(std::move(*library)));
        if (!table->resolve(table->library_, cause)) return nullptr;
        return table;
    }

private:
    explicit LoadedLibrary(SharedLibrary library) : library_(std::move(library)) {}

    SharedLibrary library_;
};

}  // namespace toolbox

// In a table's declaration: one member per function, of the type its header declares, and
// what finds them all. LIST(F) applies F to each function's name.
#define TOOLBOX_TABLE_OF(LIST)                                                       \
    LIST(TOOLBOX_TABLE_MEMBER)                                                       \
    bool resolve(const ::toolbox::SharedLibrary& library, std::string& cause) {      \
        return true LIST(TOOLBOX_TABLE_FIND);                                        \
    }
#define TOOLBOX_TABLE_MEMBER(function) decltype(&::function) function = nullptr;
#define TOOLBOX_TABLE_FIND(function) &&library.find(function, #function, cause)
