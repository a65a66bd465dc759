/*
 * Keeps events in arrival order at indexes 0 to count_ - 1, closing the gap after each removal.
 */
#include "events/EventQueue.h"

namespace toolbox {

bool EventQueue::admits(EventMask mask, EventKind what) {
    if (what == kHighLevelEvent) return mask & highLevelEventMask;
    // The bound is tested first, so the shift never meets a kind of 32 or more, where it would be
    // undefined.
    return what < 16 && (mask & (1u << what));
}

void EventQueue::post(const EventRecord& event) {
    // If all 64 queued events are high-level, the new one is lost, whatever its kind.
    if (count_ == kCapacity && !dropOldestLowLevel()) return;
    at(count_++) = event;
}

bool EventQueue::dropOldestLowLevel() {
    for (size_t i = 0; i < count_; ++i) {
        if (at(i).what == kHighLevelEvent) continue;
        remove(i);
        return true;
    }
    return false;
}

void EventQueue::remove(size_t i) {
    for (size_t j = i; j + 1 < count_; ++j) at(j) = at(j + 1);
    --count_;
}

bool EventQueue::take(EventMask mask, EventRecord& out) {
    for (size_t i = 0; i < count_; ++i) {
        if (!admits(mask, at(i).what)) continue;
        out = at(i);
        remove(i);
        return true;
    }
    return false;
}

}  // namespace toolbox
