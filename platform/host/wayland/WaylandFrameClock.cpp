/*
 * Decides when a frame may be committed, holding back a new one while the compositor is still busy
 * with the last. The caller asks ready(), then calls either committing() just before the commit or
 * hold(). The compositor's event reaches done(), which ends the waiting and has takeFrame_ deal
 * with a held frame.
 */
#include "host/wayland/WaylandFrameClock.h"

#include <chrono>

namespace toolbox {

namespace {

// A refresh at 60 Hz, until the compositor tells its own.
constexpr uint32_t kUsualRefreshNanoseconds = 16'666'667;

}  // namespace

WaylandFrameClock::WaylandFrameClock(WaylandConnection& wayland, wl_surface* surface, std::function<void()> takeFrame)
    : wayland_(wayland), surface_(surface), takeFrame_(std::move(takeFrame)) {}

bool WaylandFrameClock::ready(Instant moment) const {
    if (!waiting_) return true;
    const uint32_t refresh = presented_.refreshNanoseconds ? presented_.refreshNanoseconds : kUsualRefreshNanoseconds;
    const auto twoRefreshes = 2 * std::chrono::nanoseconds(refresh);
    // At the default 16,666,667 ns the limit is 33,333,334 ns, measured between the two frames'
    // moments or in real time since the last commit.
    return moment - committed_ >= twoRefreshes || Clock::now() - committedAt_ >= twoRefreshes;
}

void WaylandFrameClock::committing(Instant moment) {
    committed_ = moment;
    committedAt_ = Clock::now();
    waiting_ = true;
    holding_ = false;
    wp_presentation* presentation = wayland_.presentation();
    // latest_ still set means the last frame's feedback has not come. If none comes at all, the
    // count runs 0, 1, 2, 3, so the fourth commit switches to callbacks.
    untold_ = latest_ ? untold_ + 1 : 0;
    if (untold_ >= kUntold) callbacks_ = true;
    if (!presentation || callbacks_) {
        static constexpr wl_callback_listener kFrame{.done = frameDone};
        // A callback still to come is for a frame this commit replaces.
        frame_.reset(wl_surface_frame(surface_));
        wl_callback_add_listener(frame_.get(), &kFrame, this);
        return;
    }
    static constexpr wp_presentation_feedback_listener kFeedback{
        .sync_output = ignoreEvent<struct wp_presentation_feedback*, wl_output*>,
        .presented = presented,
        .discarded = discarded};
    auto& slot = feedback_[nextFeedback_];
    nextFeedback_ = (nextFeedback_ + 1) % feedback_.size();
    slot.reset(wp_presentation_feedback(presentation, surface_));
    wp_presentation_feedback_add_listener(slot.get(), &kFeedback, this);
    latest_ = slot.get();
}

void WaylandFrameClock::done() {
    // Cleared before takeFrame_ runs, so that ready() agrees when asked from there; holding_ stays
    // set until committing().
    waiting_ = false;
    if (holding_) takeFrame_();
}

void WaylandFrameClock::frameDone(void* data, wl_callback*, uint32_t) {
    auto& c = *static_cast<WaylandFrameClock*>(data);
    // Dropped before done(), whose takeFrame_ may commit and put a new callback into frame_.
    c.frame_.reset();
    c.done();
}

void WaylandFrameClock::presented(void* data, struct wp_presentation_feedback* feedback, uint32_t secondsHigh,
                                  uint32_t secondsLow, uint32_t nanoseconds, uint32_t refresh, uint32_t sequenceHigh,
                                  uint32_t sequenceLow, uint32_t) {
    auto& c = *static_cast<WaylandFrameClock*>(data);
    c.presented_ = {uint64_t(secondsHigh) << 32 | secondsLow, nanoseconds, refresh,
                    uint64_t(sequenceHigh) << 32 | sequenceLow};
    c.forget(feedback);
}

void WaylandFrameClock::discarded(void* data, struct wp_presentation_feedback* feedback) {
    static_cast<WaylandFrameClock*>(data)->forget(feedback);
}

void WaylandFrameClock::forget(struct wp_presentation_feedback* feedback) {
    const bool latest = feedback == latest_;
    // The compositor destroys its side once it has told; ours goes now.
    for (auto& slot : feedback_)
        if (slot.get() == feedback) slot.reset();
    if (!latest) return;
    // Cleared before done(), since a commit made from there sets latest_ anew and would count the
    // old value as untold.
    latest_ = nullptr;
    done();
}

}  // namespace toolbox
