#include "host/x11/ServerQuestions.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include <xcb/xcb_xrm.h>

#include "core/ErrorLine.h"
#include "core/SharedLibrary.h"
#include "host/x11/X11Connection.h"

// libxcb-xrm, loaded only to read a database the root holds.
#define TOOLBOX_XCB_XRM_FUNCTIONS(F) F(xcb_xrm_database_from_string) F(xcb_xrm_resource_get_string) F(xcb_xrm_database_free)

namespace toolbox {

namespace {

struct XcbXrmFunctions {
    static constexpr const char* kSoname = "libxcb-xrm.so.0";
    TOOLBOX_TABLE_OF(TOOLBOX_XCB_XRM_FUNCTIONS)
};
using XcbXrmLibrary = LoadedLibrary<XcbXrmFunctions>;

}  // namespace

std::optional<ShmOffer::Question> ShmOffer::ask(X11Connection& x) {
    // A request of an extension the server lacks would break the connection.
    if (x.firstEvent(&xcb_shm_id) < 0) return std::nullopt;
    return xcb_shm_query_version(x.get());
}

ShmOffer ShmOffer::answered(X11Connection& x, const std::optional<Question>& question) {
    if (!question) return {};
    XcbReply<xcb_shm_query_version_reply_t> v(xcb_shm_query_version_reply(x.get(), *question, nullptr));
    if (!v) return {};
    const bool fds = v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 2);
    return {fds ? X11Pixels::Sharing::fd : X11Pixels::Sharing::segment,
            v->shared_pixmaps && v->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP, x.firstEvent(&xcb_shm_id) + XCB_SHM_COMPLETION};
}

pixman_box32_t mainMonitorIn(std::span<const uint8_t> reply, const pixman_box32_t& whole) {
    const auto head = readAt<xcb_randr_get_monitors_reply_t>(reply, 0);
    if (!head) return whole;
    std::optional<pixman_box32_t> primary, first;
    size_t at = sizeof(xcb_randr_get_monitors_reply_t);
    for (uint32_t i = 0; i < head->nMonitors; ++i) {
        const auto m = readAt<xcb_randr_monitor_info_t>(reply, at);
        if (!m) return whole;
        at += sizeof(xcb_randr_monitor_info_t) + size_t(m->nOutput) * sizeof(xcb_randr_output_t);
        // Ending exactly at the reply's end is fine for the last monitor. A list that runs past it
        // is given up whole, even if a primary was already found.
        if (at > reply.size()) return whole;
        if (m->width == 0 || m->height == 0) continue;
        // Position and size are 16-bit on the wire and are added as int, so the far edges cannot
        // wrap: x 1920 and width 2560 give 4480.
        const pixman_box32_t box{m->x, m->y, m->x + m->width, m->y + m->height};
        if (m->primary && !primary) primary = box;
        if (!first) first = box;
    }
    return primary.value_or(first.value_or(whole));
}

MonitorQuestion askMainMonitor(X11Connection& x, bool askMonitors) {
    xcb_connection_t* c = x.get();
    // The root's size is asked afresh: the one the connection started with goes stale when
    // the screen changes.
    MonitorQuestion question{xcb_get_geometry(c, x.screen()->root), std::nullopt};
    if (askMonitors) question.monitors = xcb_randr_get_monitors(c, x.screen()->root, 1);
    return question;
}

pixman_box32_t mainMonitorAnswered(X11Connection& x, const MonitorQuestion& question, bool hasMonitors) {
    const xcb_screen_t* s = x.screen();
    const auto root = x.awaitReply<xcb_get_geometry_reply_t>(question.root.sequence);
    const pixman_box32_t whole = root ? pixman_box32_t{0, 0, root->width, root->height}
                                      : pixman_box32_t{0, 0, s->width_in_pixels, s->height_in_pixels};
    if (!question.monitors) return whole;
    // Asked before the server said it speaks RandR 1.5: an older one answers with an error,
    // which is not waited for.
    if (!hasMonitors) {
        xcb_discard_reply(x.get(), question.monitors->sequence);
        return whole;
    }
    const auto reply = x.awaitReply<xcb_randr_get_monitors_reply_t>(question.monitors->sequence);
    return reply ? mainMonitorIn(replyBytes(*reply), whole) : whole;
}

pixman_box32_t mainMonitor(X11Connection& x, bool hasMonitors) {
    // Both questions before either answer: one round trip.
    return mainMonitorAnswered(x, askMainMonitor(x, hasMonitors), hasMonitors);
}

std::optional<xcb_randr_query_version_cookie_t> askMonitors(const X11Connection& x) {
    // A request of an extension the server lacks would break the connection.
    if (x.firstEvent(&xcb_randr_id) < 0) return std::nullopt;
    return xcb_randr_query_version(x.get(), 1, 5);
}

bool hasMonitors(const X11Connection& x, const std::optional<xcb_randr_query_version_cookie_t>& question) {
    if (!question) return false;
    XcbReply<xcb_randr_query_version_reply_t> v(xcb_randr_query_version_reply(x.get(), *question, nullptr));
    // The minor number matters only under major 1, so 1.6 and 2.0 pass and 1.4 does not.
    return v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 5));
}

namespace {

// Far more than the few kilobytes a desktop's database holds; what lies beyond is not read.
constexpr uint32_t kMostWords = 1 << 16;

// The database lives on the first screen's root, whichever screen the program is on.
xcb_window_t firstRoot(const X11Connection& x) {
    return xcb_setup_roots_iterator(xcb_get_setup(x.get())).data->root;
}

}  // namespace

std::string propertyText(std::span<const uint8_t> reply) {
    const auto head = readAt<xcb_get_property_reply_t>(reply, 0);
    // xcb takes the value's length from the server's word alone.
    if (!head || head->value_len > reply.size() - sizeof(xcb_get_property_reply_t)) return {};
    // The value follows the fixed head directly and has no terminating zero, so the string is
    // built from its length.
    return {reinterpret_cast<const char*>(reply.data()) + sizeof(xcb_get_property_reply_t), head->value_len};
}

xcb_get_property_cookie_t askResources(const X11Connection& x) {
    // The limit is counted in 4-byte units, so 65536 of them allow 256 KiB. The first 0 leaves the
    // property in place after reading; the later one starts at its beginning.
    return xcb_get_property(x.get(), 0, firstRoot(x), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, kMostWords);
}

std::string resourcesText(X11Connection& x, xcb_get_property_cookie_t asked) {
    const auto reply = x.awaitReply<xcb_get_property_reply_t>(asked.sequence);
    // propertyText takes the length as bytes, which holds only for format 8; in format 32 each
    // unit would be four bytes. A root without the property answers with type none and format 0,
    // and stops here too.
    if (!reply || reply->format != 8 || reply->type != XCB_ATOM_STRING) return {};
    return propertyText(replyBytes(*reply));
}

void watchResources(const X11Connection& x) {
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // This replaces the event mask this client had on that root; any other events wanted there
    // must be included in the same mask.
    xcb_change_window_attributes(x.get(), firstRoot(x), XCB_CW_EVENT_MASK, &mask);
}

bool resourcesChanged(const X11Connection& x, const xcb_property_notify_event_t& event) {
    return event.window == firstRoot(x) && event.atom == XCB_ATOM_RESOURCE_MANAGER;
}

namespace {

constexpr double kUnitDpi = 96;

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    // Both searches succeed here, since a character other than a blank exists: " 96" gives "96".
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

template <typename Number>
std::optional<Number> wholeText(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the text. An empty text, a leading plus sign or a value out of range
    // also gives nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

namespace {

// The database text as Xlib reads a string database, in the form libxcb-xrm reads: no
// directive (libxcb-xrm would follow an #include, and any client may write the root's
// database: a FIFO named there would block the process for ever), and a run of bindings that
// holds a loose one is one loose binding ("*.dpi" is "*dpi"), which Xft is given and
// libxcb-xrm refuses; a name ending in a binding is none, as Xlib has it.
std::string asXlibReadsIt(std::string_view resources) {
    std::string text;
    text.reserve(resources.size());
    bool continued = false;
    while (!resources.empty()) {
        const auto end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources.remove_prefix(end == std::string_view::npos ? resources.size() : end + 1);
        const bool continuation = continued;
        continued = !line.empty() && line.back() == '\\';
        const auto first = line.find_first_not_of(" \t");
        if (!continuation && first != std::string_view::npos && line[first] == '#') {
            continued = false;
            continue;
        }
        const auto colon = continuation ? 0 : line.find(':');
        // A name that ends in a binding names no resource.
        if (colon != 0 && colon != std::string_view::npos) {
            const auto last = line.substr(0, colon).find_last_not_of(" \t");
            if (last != std::string_view::npos && (line[last] == '.' || line[last] == '*')) {
                continued = false;
                continue;
            }
        }
        for (size_t i = 0; i < line.size(); ++i) {
            if (i >= colon || (line[i] != '.' && line[i] != '*')) {
                text += line[i];
                continue;
            }
            size_t run = i;
            while (run < colon && run < line.size() && (line[run] == '.' || line[run] == '*')) ++run;
            text += line.substr(i, run - i).find('*') == std::string_view::npos ? line.substr(i, run - i) : "*";
            i = run - 1;
        }
        text += '\n';
    }
    return text;
}

}  // namespace

std::optional<double> resourceDpi(std::string_view resources) {
    // A root without a database (a bare server's) names no dpi: its reader is not loaded.
    if (resources.empty()) return std::nullopt;
    std::string cause;
    const auto xrm = XcbXrmLibrary::load(cause);
    if (!xrm) {
        sayLine(cause + "; the resources' Xft.dpi is not read");
        return std::nullopt;
    }
    // Read by the resource rules, as Xft asks them (XGetDefault's name "Xft.dpi" and class
    // "Program.Name"): "*dpi" and "Xft*dpi" give it as well as "Xft.dpi" does, the most
    // specific pattern wins, and the later of two alike.
    const std::string text = asXlibReadsIt(resources);
    const std::unique_ptr<xcb_xrm_database_t, ReleaseThrough<XcbXrmLibrary, &XcbXrmLibrary::xcb_xrm_database_free>>
        database(xrm->xcb_xrm_database_from_string(text.c_str()), {xrm.get()});
    if (!database) return std::nullopt;
    char* found = nullptr;
    if (xrm->xcb_xrm_resource_get_string(database.get(), "Xft.dpi", "Program.Name", &found) < 0 || !found)
        return std::nullopt;
    const std::unique_ptr<char, XcbFree> value(found);
    if (const auto dpi = wholeText<double>(trimmed(value.get())); dpi && *dpi > 0) return dpi;
    return std::nullopt;
}

Scale chooseScale(const char* gdkScale, std::string_view resources) {
    // A set but unusable value, such as "0" or "1.5", falls through to the database.
    if (gdkScale)
        if (const auto factor = wholeText<int>(trimmed(gdkScale)); factor && *factor > 0) return Scale(*factor);
    if (const auto dpi = resourceDpi(resources)) return Scale(std::max(1.0, *dpi / kUnitDpi));
    return {};
}

}  // namespace toolbox
