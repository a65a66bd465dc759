// When the compositor shows the surface's frames. Each commit asks for the frame callback,
// which says the compositor has taken the frame for a refresh and is ready for the next, and,
// where the compositor offers presentation-time, for the feedback that says when the frame
// reached the screen and at what refresh.
//
// A frame is committed at once, so that it lands on the refresh its time falls in, unless the
// compositor has not yet taken the frame before: committed now, that one would be replaced
// before it was ever shown. It is then committed as soon as the callback comes, on the next
// refresh. A compositor that sends no callback for two refreshes is not painting the surface
// (hidden, stopped): frames are committed at once again.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "host/Host.h"
#include "host/wayland/WaylandConnection.h"

namespace toolbox {

class WaylandFrameClock {
public:
    // `takeFrame` is called from the callback's arrival for a frame that waits.
    WaylandFrameClock(WaylandConnection& wayland, wl_surface* surface, std::function<void()> takeFrame);
    WaylandFrameClock(const WaylandFrameClock&) = delete;
    WaylandFrameClock& operator=(const WaylandFrameClock&) = delete;

    // Whether a frame committed at `now` would be shown: the compositor took the last one.
    bool ready(Instant now) const;
    // The surface is about to be committed: asks for the callback and the feedback.
    void committing(Instant now);
    // Keeps the frame that ready() refused, for the callback to commit.
    void hold() { holding_ = true; }

private:
    // What the last feedback said: when the frame reached the screen (the compositor's
    // presentation clock), the refresh then (0: the compositor does not say), its counter.
    struct Presented {
        uint64_t seconds = 0;
        uint32_t nanoseconds = 0;
        uint32_t refreshNanoseconds = 0;
        uint64_t sequence = 0;
    };

    static void frameDone(void* clock, wl_callback*, uint32_t);
    static void presented(void* clock, struct wp_presentation_feedback* feedback, uint32_t secondsHigh, uint32_t secondsLow,
                          uint32_t nanoseconds, uint32_t refresh, uint32_t sequenceHigh, uint32_t sequenceLow,
                          uint32_t flags);
    static void discarded(void* clock, struct wp_presentation_feedback* feedback);
    void forget(struct wp_presentation_feedback* feedback);

    WaylandConnection& wayland_;
    wl_surface* surface_;
    std::function<void()> takeFrame_;
    WlCallback frame_;
    Instant committed_{};
    bool holding_ = false;
    // Feedback not yet told, oldest overwritten: a compositor that tells none (stopped) keeps
    // no more than these.
    std::array<WpPresentationFeedback, 8> feedback_;
    size_t nextFeedback_ = 0;
    Presented presented_;
};

}  // namespace toolbox
