/*
 * Reads a JSON text of menus, menu bars, alerts and icons into maps by number. parse() limits the
 * size, gets the tree from parseJson(), then runs entries() over each of the four lists with a
 * reader for that kind of resource. The readers pass down a path such as menus[2].items[0].text
 * for their messages. The first thing wrong ends the whole read: fail() throws, and parse() turns
 * that into the error text and an empty result.
 */
#include "resources/ResourceFile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <stdexcept>

namespace toolbox {

namespace {

using nlohmann::json;

// Carries a message up from any depth of readers; parse() catches it, so a bad file never reaches
// the caller as an exception.
struct Invalid : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw Invalid(where + ": " + what); }

std::string at(const std::string& where, const char* name) { return where.empty() ? name : where + "." + name; }
std::string at(const std::string& where, size_t index) { return where + "[" + std::to_string(index) + "]"; }

// An object with no fields beyond `allowed`: a misspelt field is an error, not a default.
const json& object(const json& v, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!v.is_object()) fail(where, "expected an object");
    for (const auto& entry : v.items()) {
        const std::string& key = entry.key();
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
            fail(where, "unknown field \"" + key + "\"");
    }
    return v;
}

const json* optionalField(const json& o, const char* name) {
    // Null means the field is absent. A field given as JSON null is found, and then fails its
    // reader's type check.
    const auto it = o.find(name);
    return it == o.end() ? nullptr : &*it;
}

const json& field(const json& o, const std::string& where, const char* name) {
    const json* v = optionalField(o, name);
    if (!v) fail(where, std::string("missing field \"") + name + "\"");
    return *v;
}

const json::array_t& array(const json& v, const std::string& where, size_t maxCount) {
    if (!v.is_array()) fail(where, "expected an array");
    // This refers into the parsed tree rather than copying it, so it is good only while the tree
    // lives.
    const auto& a = v.get_ref<const json::array_t&>();
    if (a.size() > maxCount) fail(where, "more than " + std::to_string(maxCount) + " entries");
    return a;
}

int64_t integer(const json& v, const std::string& where, int64_t low, int64_t high) {
    const std::string range = "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    // The parser keeps numbers without a minus sign as unsigned. They are compared before the
    // cast, as 2^63 and above would turn negative in an int64_t. `low` is not tested here, so it
    // must be 0 or less, as it is for the callers.
    if (v.is_number_unsigned()) {
        const auto n = v.get<uint64_t>();
        if (n > static_cast<uint64_t>(high)) fail(where, range);
        return static_cast<int64_t>(n);
    }
    // A number written 1.0 or 1e2 is a float to the parser and is refused, whole or not.
    if (!v.is_number_integer()) fail(where, range);
    const auto n = v.get<int64_t>();
    if (n < low || n > high) fail(where, range);
    return n;
}

SInt16 resourceId(const json& v, const std::string& where) {
    return static_cast<SInt16>(integer(v, where, std::numeric_limits<SInt16>::min(), std::numeric_limits<SInt16>::max()));
}

std::string text(const json& v, const std::string& where) {
    if (!v.is_string()) fail(where, "expected a string");
    const auto& s = v.get_ref<const std::string&>();
    if (s.empty()) fail(where, "empty text");
    // The limit counts bytes, so a letter outside ASCII uses up more than one.
    if (s.size() > ResourceFile::kMaxText)
        fail(where, "text longer than " + std::to_string(ResourceFile::kMaxText) + " bytes");
    // Without the cast, a UTF-8 byte such as 0xC3 would be negative where char is signed, and be
    // taken for a control character.
    if (std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        fail(where, "control character in text");
    return s;
}

bool flag(const json& o, const std::string& where, const char* name, bool otherwise) {
    const json* v = optionalField(o, name);
    if (!v) return otherwise;
    if (!v->is_boolean()) fail(at(where, name), "expected true or false");
    return v->get<bool>();
}

Rect rect(const json& v, const std::string& where, int limit) {
    object(v, where, {"top", "left", "bottom", "right"});
    const auto side = [&](const char* name) {
        // No side is negative, and the cast keeps the value as long as `limit` itself fits in an
        // SInt16.
        return static_cast<SInt16>(integer(field(v, where, name), at(where, name), 0, limit));
    };
    const Rect r{side("top"), side("left"), side("bottom"), side("right")};
    if (r.bottom <= r.top || r.right <= r.left) fail(where, "empty rectangle");
    return r;
}

MenuItemResource menuItem(const json& v, const std::string& where) {
    object(v, where, {"text", "key", "enabled", "separator"});
    MenuItemResource item;
    if (flag(v, where, "separator", false)) {
        // The one field counted is "separator" itself. With "separator": false the item is an
        // ordinary one and still needs its text.
        if (v.size() != 1) fail(where, "a separator has no other fields");
        item.enabled = false;
        return item;
    }
    item.text = text(field(v, where, "text"), at(where, "text"));
    item.enabled = flag(v, where, "enabled", true);
    if (const json* key = optionalField(v, "key")) {
        // A key that is not a string becomes empty here, and so fails the length test below. A
        // space is refused, and so is a letter outside ASCII, which takes several bytes.
        const std::string k = key->is_string() ? key->get<std::string>() : std::string();
        if (k.size() != 1 || k[0] <= ' ' || k[0] > '~') fail(at(where, "key"), "expected one printable character");
        item.key = k[0];
    }
    return item;
}

MenuResource menu(const json& v, const std::string& where) {
    object(v, where, {"id", "title", "items"});
    MenuResource m;
    m.id = resourceId(field(v, where, "id"), at(where, "id"));
    m.title = text(field(v, where, "title"), at(where, "title"));
    const std::string itemsAt = at(where, "items");
    const auto& items = array(field(v, where, "items"), itemsAt, ResourceFile::kMaxItems);
    for (size_t i = 0; i < items.size(); ++i) m.items.push_back(menuItem(items[i], at(itemsAt, i)));
    return m;
}

AlertItemResource alertItem(const json& v, const std::string& where, const Rect& alert) {
    object(v, where, {"kind", "text", "bounds"});
    AlertItemResource item;
    const json& kind = field(v, where, "kind");
    // A kind that is not a string equals neither name, so it ends in the same failure.
    if (kind == "button")
        item.kind = AlertItemResource::Kind::button;
    else if (kind == "text")
        item.kind = AlertItemResource::Kind::text;
    else
        fail(at(where, "kind"), "expected \"button\" or \"text\"");
    item.text = text(field(v, where, "text"), at(where, "text"));
    item.bounds = rect(field(v, where, "bounds"), at(where, "bounds"), ResourceFile::kMaxAlertSize);
    // An item's bounds count from the alert's top left corner, so they are held against its size,
    // not its edges: in an alert from top 100 to bottom 220, an item's bottom may be 120 at most.
    // Top and left need no test, since rect() refuses negative sides.
    if (item.bounds.bottom > alert.bottom - alert.top || item.bounds.right > alert.right - alert.left)
        fail(at(where, "bounds"), "reaches outside the alert");
    return item;
}

AlertResource alert(const json& v, const std::string& where) {
    object(v, where, {"id", "bounds", "items"});
    AlertResource a;
    a.id = resourceId(field(v, where, "id"), at(where, "id"));
    // Read before the items, each of which is checked against it.
    a.bounds = rect(field(v, where, "bounds"), at(where, "bounds"), ResourceFile::kMaxAlertSize);
    const std::string itemsAt = at(where, "items");
    const auto& items = array(field(v, where, "items"), itemsAt, ResourceFile::kMaxAlertItems);
    for (size_t i = 0; i < items.size(); ++i) a.items.push_back(alertItem(items[i], at(itemsAt, i), a.bounds));
    return a;
}

IconResource icon(const json& v, const std::string& where) {
    object(v, where, {"id", "rows"});
    IconResource icon;
    icon.id = resourceId(field(v, where, "id"), at(where, "id"));
    const std::string rowsAt = at(where, "rows");
    const auto& rows = array(field(v, where, "rows"), rowsAt, ResourceFile::kMaxIconSize);
    // The width comes from the first row, so there must be one.
    if (rows.empty()) fail(rowsAt, "no rows");
    for (size_t y = 0; y < rows.size(); ++y) {
        const std::string rowAt = at(rowsAt, y);
        if (!rows[y].is_string()) fail(rowAt, "expected a string");
        const auto& row = rows[y].get_ref<const std::string&>();
        // Holding the later rows to the first one's width keeps `pixels` at exactly width times
        // height, row after row from the top.
        if (y == 0) {
            if (row.empty() || row.size() > ResourceFile::kMaxIconSize)
                fail(rowAt, "expected 1 to " + std::to_string(ResourceFile::kMaxIconSize) + " pixels");
            icon.width = int(row.size());
        } else if (row.size() != size_t(icon.width)) {
            fail(rowAt, "not as wide as the first row");
        }
        for (char c : row) {
            if (c != '#' && c != '.') fail(rowAt, "expected only '#' (white) and '.' (black)");
            icon.pixels.push_back(c == '#' ? 0xFFFFFFFFu : 0xFF000000u);
        }
    }
    icon.height = int(rows.size());
    return icon;
}

std::vector<SInt16> menuBar(const json& v, const std::string& where, const ResourceFile& file, SInt16& id) {
    object(v, where, {"id", "menus"});
    // The number goes out through `id` because the list returned has no place for it.
    id = resourceId(field(v, where, "id"), at(where, "id"));
    const std::string menusAt = at(where, "menus");
    const auto& ids = array(field(v, where, "menus"), menusAt, ResourceFile::kMaxMenusInBar);
    std::vector<SInt16> menus;
    for (size_t i = 0; i < ids.size(); ++i) {
        const SInt16 menuId = resourceId(ids[i], at(menusAt, i));
        // This needs file.menus to be filled already, so parse() must read the menus before the
        // bars.
        if (!file.menus.contains(menuId)) fail(at(menusAt, i), "no menu " + std::to_string(menuId));
        if (std::find(menus.begin(), menus.end(), menuId) != menus.end())
            fail(at(menusAt, i), "menu " + std::to_string(menuId) + " twice");
        menus.push_back(menuId);
    }
    return menus;
}

// Each entry of the array `name` read by `read` into `into`, by its number.
template <typename Map, typename Read>
void entries(const json& root, const char* name, size_t maxCount, Map& into, Read read) {
    const json* list = optionalField(root, name);
    // Each list may be left out and its map then stays empty, so {} is a valid file.
    if (!list) return;
    const auto& a = array(*list, name, maxCount);
    for (size_t i = 0; i < a.size(); ++i) {
        SInt16 id = 0;
        auto value = read(a[i], at(name, i), id);
        // emplace() leaves an entry already there alone and reports false, so a repeated number is
        // an error rather than a silently dropped resource.
        if (!into.emplace(id, std::move(value)).second) fail(at(at(name, i), "id"), "number used twice");
    }
}

// A reader for `entries` of the resources that carry their own number.
template <typename Read>
auto numbered(Read read) {
    // `read` is captured by value, as the returned function outlives this call.
    return [read](const json& v, const std::string& where, SInt16& id) {
        auto resource = read(v, where);
        id = resource.id;
        return resource;
    };
}

json parseJson(std::string_view text) {
    // The parser itself does not recurse; this bounds how much a deep document can make.
    bool tooDeep = false;
    // Once the limit is passed this returns false for everything that follows, so the parser drops
    // those values instead of storing them.
    const auto limitDepth = [&](int depth, json::parse_event_t, json&) {
        if (depth > ResourceFile::kMaxDepth) tooDeep = true;
        return !tooDeep;
    };
    try {
        json root = json::parse(text.begin(), text.end(), limitDepth);
        // Parsing has run to the end by now, so a syntax error anywhere in the text is reported
        // ahead of the depth.
        if (tooDeep) throw Invalid("nested deeper than " + std::to_string(ResourceFile::kMaxDepth) + " levels");
        return root;
    } catch (const json::parse_error& e) {
        // Its message starts with the library's own tag, which says nothing to a reader.
        const std::string what = e.what();
        const auto tag = what.find("] ");
        throw Invalid(tag == std::string::npos ? what : what.substr(tag + 2));
    }
}

}  // namespace

std::optional<ResourceFile> ResourceFile::parse(std::string_view text, std::string& error) {
    // Tested before parsing, so an oversized text costs no memory for a tree.
    if (text.size() > kMaxBytes) {
        error = "larger than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    try {
        const json root = parseJson(text);
        object(root, "the file", {"menus", "menuBars", "alerts", "icons"});
        // Filled locally and returned only when all four lists have passed, so a caller never gets
        // a half-read file.
        ResourceFile file;
        entries(root, "menus", kMaxMenus, file.menus, numbered(menu));
        entries(root, "menuBars", kMaxMenuBars, file.menuBars,
                [&](const json& v, const std::string& where, SInt16& id) { return menuBar(v, where, file, id); });
        entries(root, "alerts", kMaxAlerts, file.alerts, numbered(alert));
        entries(root, "icons", kMaxIcons, file.icons, numbered(icon));
        // `error` is written only on failure; here it keeps whatever the caller had in it.
        return file;
    } catch (const Invalid& e) {
        error = e.what();
    } catch (const json::exception& e) {
        // Syntax errors have become Invalid in parseJson(); this takes what else the library may
        // throw.
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    return std::nullopt;
}

}  // namespace toolbox
