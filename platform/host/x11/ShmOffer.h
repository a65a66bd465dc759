// What of MIT-SHM the server offers: how the ports' memory can be shared with it, and whether
// it makes pixmaps of that memory (which presenting them needs). Asked with the host's other
// questions and answered with them: one round trip for all.
#pragma once

#include <xcb/shm.h>

#include <optional>

#include "host/x11/X11Connection.h"
#include "host/x11/X11Pixels.h"

namespace toolbox {

struct ShmOffer {
    using Question = xcb_shm_query_version_cookie_t;
    // No question where the server has no MIT-SHM.
    static std::optional<Question> ask(X11Connection& x);
    // Also tells the connection which event is a put's completion, where there is one.
    static ShmOffer answered(X11Connection& x, const std::optional<Question>& question);

    X11Pixels::Sharing sharing = X11Pixels::Sharing::none;
    bool pixmaps = false;
};

}  // namespace toolbox
