// When the compositor shows the surface's frames. Where the compositor offers presentation-
// time, each commit asks for the feedback that says when the frame reached the screen and at
// what refresh; elsewhere for the frame callback, which says the compositor has taken the frame
// for a refresh. Either says the compositor is done with the frame: one event a frame, so that
// the host wakes no more often than it must. A compositor may offer presentation-time and yet
// tell nothing of some frames (one that scans the buffer out directly, as sway 1.7 does): once
// three frames in a row went untold, frame callbacks are asked for instead.
//
// A frame is committed at once, so that it lands on the refresh its time falls in, unless the
// compositor is not yet done with the frame before: committed now, that one would be replaced
// before it was ever shown. It is then committed as soon as the compositor is done, on the next
// refresh. A compositor that says nothing for two refreshes is not painting the surface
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
    // `takeFrame` is called, from the event that says the compositor is done, for a frame
    // that waits.
    WaylandFrameClock(WaylandConnection& wayland, wl_surface* surface, std::function<void()> takeFrame);
    WaylandFrameClock(const WaylandFrameClock&) = delete;
    WaylandFrameClock& operator=(const WaylandFrameClock&) = delete;

    // Whether a frame of `moment` (its timer's deadline, or now outside a frame) committed now
    // would be shown: the compositor is done with the last, or the two frames' moments are two
    // refreshes apart, each its own refresh then whenever the drawing got done.
    bool ready(Instant moment) const;
    // The surface is about to be committed with the frame of `moment`: asks for the feedback,
    // or the frame callback.
    void committing(Instant moment);
    // Keeps the frame that ready() refused, to be committed once the compositor is done.
    void hold() { holding_ = true; }

private:
    static void frameDone(void* clock, wl_callback*, uint32_t);
    static void presented(void* clock, struct wp_presentation_feedback* feedback, uint32_t secondsHigh,
                          uint32_t secondsLow, uint32_t nanoseconds, uint32_t refresh, uint32_t sequenceHigh,
                          uint32_t sequenceLow, uint32_t flags);
    static void discarded(void* clock, struct wp_presentation_feedback* feedback);
    void done();
    void forget(struct wp_presentation_feedback* feedback);

    WaylandConnection& wayland_;
    wl_surface* surface_;
    std::function<void()> takeFrame_;
    WlCallback frame_;
    // The last commit's moment, and when it was made: a compositor silent for two refreshes
    // since is not painting the surface.
    Instant committed_{}, committedAt_{};
    bool waiting_ = false;
    bool holding_ = false;
    // Feedback not yet told, oldest overwritten: a compositor that tells none (stopped) keeps
    // no more than these. The last one asked for is the one that says the compositor is done.
    std::array<WpPresentationFeedback, 8> feedback_;
    size_t nextFeedback_ = 0;
    // Frames committed in a row while the feedback for the one before was still untold; from
    // kUntold on, frame callbacks.
    static constexpr int kUntold = 3;
    int untold_ = 0;
    bool callbacks_ = false;
    struct wp_presentation_feedback* latest_ = nullptr;
    // What the last feedback said: when the frame reached the screen (the compositor's
    // presentation clock), the refresh then (0: the compositor does not say), its counter.
    struct Presented {
        uint64_t seconds = 0;
        uint32_t nanoseconds = 0;
        uint32_t refreshNanoseconds = 0;
        uint64_t sequence = 0;
    };
    Presented presented_;
};

}  // namespace toolbox
