#include "resources/ResourceManager.h"

#include <cstddef>

// Defined by the file the build generates from the program's resource file; weak, so that a
// program built without one links and simply has no resources.
namespace toolbox {
extern const unsigned char kEmbeddedResourceFile[] __attribute__((weak));
extern const std::size_t kEmbeddedResourceFileSize __attribute__((weak));
}  // namespace toolbox

namespace toolbox {

namespace {

template <typename Map>
const typename Map::mapped_type* find(const Map& map, SInt16 id) {
    const auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

ResourceManager::ResourceManager() {
    const std::size_t* size = &kEmbeddedResourceFileSize;
    if (!size) return;
    // Checked when the program was built, so this cannot fail for the program's own file.
    std::string error;
    load(std::string_view(reinterpret_cast<const char*>(kEmbeddedResourceFile), *size), error);
}

bool ResourceManager::load(std::string_view text, std::string& error) {
    auto parsed = ResourceFile::parse(text, error);
    file_ = parsed ? std::move(*parsed) : ResourceFile{};
    return parsed.has_value();
}

const std::vector<SInt16>* ResourceManager::menuBar(SInt16 id) const { return find(file_.menuBars, id); }

const MenuResource* ResourceManager::menu(SInt16 id) const { return find(file_.menus, id); }

const AlertResource* ResourceManager::alert(SInt16 id) const { return find(file_.alerts, id); }

const IconResource* ResourceManager::icon(SInt16 id) const { return find(file_.icons, id); }

}  // namespace toolbox
