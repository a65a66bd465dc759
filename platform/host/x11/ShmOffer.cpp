/*
 * Turns the server's answer on its MIT-SHM version into a way of sharing; no question or no reply
 * leaves the defaults, no sharing and no pixmaps.
 */
#include "host/x11/ShmOffer.h"

namespace toolbox {

std::optional<ShmOffer::Question> ShmOffer::ask(X11Connection& x) {
    // A request of an extension the server lacks would break the connection.
    if (x.firstEvent(&xcb_shm_id) < 0) return std::nullopt;
    return xcb_shm_query_version(x.get());
}

ShmOffer ShmOffer::answered(X11Connection& x, const std::optional<Question>& question) {
    if (!question) return {};
    XcbReply<xcb_shm_query_version_reply_t> v(xcb_shm_query_version_reply(x.get(), *question, nullptr));
    if (!v) return {};
    // Descriptor passing came with MIT-SHM 1.2: 1.1 gives segment, 1.2 and 2.0 give fd.
    const bool fds = v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 2);
    // Never built on firstEvent's -1: a question exists only where ask() found the extension.
    x.setCompletionEvent(x.firstEvent(&xcb_shm_id) + XCB_SHM_COMPLETION);
    return {fds ? X11Pixels::Sharing::fd : X11Pixels::Sharing::segment,
            v->shared_pixmaps && v->pixmap_format == XCB_IMAGE_FORMAT_Z_PIXMAP};
}

}  // namespace toolbox
