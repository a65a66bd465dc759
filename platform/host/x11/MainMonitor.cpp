/*
 * Finds the main monitor's box by way of a version query that is sent early and read later. The
 * cookie from askMonitors goes to hasMonitors, which can read its reply only once, and that answer
 * goes to mainMonitor, which fetches the monitor list and has mainMonitorIn walk its bytes. A
 * failure on the way yields the whole screen's box instead of an error.
 */
#include "host/x11/MainMonitor.h"

#include "host/x11/WireBytes.h"

namespace toolbox {

pixman_box32_t mainMonitorIn(std::span<const uint8_t> reply, const pixman_box32_t& whole) {
    const auto head = readAt<xcb_randr_get_monitors_reply_t>(reply, 0);
    if (!head) return whole;
    std::optional<pixman_box32_t> primary, first;
    size_t at = sizeof(xcb_randr_get_monitors_reply_t);
    for (uint32_t i = 0; i < head->nMonitors; ++i) {
        const auto m = readAt<xcb_randr_monitor_info_t>(reply, at);
        if (!m) return whole;
        // Records vary in length: after a 32-byte head, a 24-byte record with two 4-byte outputs
        // puts the second record at 64. The step comes before the zero-area test so that a skipped
        // monitor is still passed over.
        at += sizeof(xcb_randr_monitor_info_t) + size_t(m->nOutput) * sizeof(xcb_randr_output_t);
        if (at > reply.size()) return whole;
        if (m->width == 0 || m->height == 0) continue;
        const pixman_box32_t box{m->x, m->y, m->x + m->width, m->y + m->height};
        if (m->primary && !primary) primary = box;
        if (!first) first = box;
    }
    return primary.value_or(first.value_or(whole));
}

pixman_box32_t mainMonitor(X11Connection& x, bool hasMonitors) {
    xcb_connection_t* c = x.get();
    const xcb_screen_t* s = x.screen();
    // Both questions before either answer: one round trip. The root's size is asked afresh:
    // the one the connection started with goes stale when the screen changes.
    const auto rootAsked = xcb_get_geometry(c, s->root);
    std::optional<xcb_randr_get_monitors_cookie_t> monitorsAsked;
    if (hasMonitors) monitorsAsked = xcb_randr_get_monitors(c, s->root, 1);
    const auto root = x.awaitReply<xcb_get_geometry_reply_t>(rootAsked.sequence);
    const pixman_box32_t whole = root ? pixman_box32_t{0, 0, root->width, root->height}
                                      : pixman_box32_t{0, 0, s->width_in_pixels, s->height_in_pixels};
    if (!monitorsAsked) return whole;
    const auto reply = x.awaitReply<xcb_randr_get_monitors_reply_t>(monitorsAsked->sequence);
    return reply ? mainMonitorIn(replyBytes(*reply), whole) : whole;
}

std::optional<xcb_randr_query_version_cookie_t> askMonitors(const X11Connection& x) {
    // A request of an extension the server lacks would break the connection.
    if (x.firstEvent(&xcb_randr_id) < 0) return std::nullopt;
    return xcb_randr_query_version(x.get(), 1, 5);
}

bool hasMonitors(const X11Connection& x, const std::optional<xcb_randr_query_version_cookie_t>& question) {
    if (!question) return false;
    XcbReply<xcb_randr_query_version_reply_t> v(xcb_randr_query_version_reply(x.get(), *question, nullptr));
    // A missing reply counts as no; 1.4 fails, while 2.0 passes on its major number alone.
    return v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 5));
}

}  // namespace toolbox
