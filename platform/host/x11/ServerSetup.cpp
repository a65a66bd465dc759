#include "host/x11/ServerSetup.h"

#include <xcb/xcb.h>

#include "host/x11/WireBytes.h"

namespace toolbox {

namespace {

size_t padded(size_t n) { return (n + 3) & ~size_t(3); }

}  // namespace

const char* setupFault(std::span<const uint8_t> setup) {
    // The layout xcb's iterators walk: the fixed part, the vendor's name padded to four bytes,
    // the pixmap formats, then each screen with its depths and their visuals.
    const auto head = readAt<xcb_setup_t>(setup, 0);
    if (!head) return "it is shorter than its fixed part";
    size_t at = sizeof(xcb_setup_t) + padded(head->vendor_len) + size_t(head->pixmap_formats_len) * sizeof(xcb_format_t);
    if (at > setup.size()) return "its vendor and pixmap formats run past its end";
    for (int i = 0; i < head->roots_len; ++i) {
        const auto s = readAt<xcb_screen_t>(setup, at);
        if (!s) return "its screens run past its end";
        at += sizeof(xcb_screen_t);
        for (int d = 0; d < s->allowed_depths_len; ++d) {
            const auto depth = readAt<xcb_depth_t>(setup, at);
            if (!depth) return "its depths run past its end";
            at += sizeof(xcb_depth_t) + size_t(depth->visuals_len) * sizeof(xcb_visualtype_t);
            if (at > setup.size()) return "its visuals run past its end";
        }
    }
    return nullptr;
}

}  // namespace toolbox
