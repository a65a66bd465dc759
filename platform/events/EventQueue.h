// The queue of posted events: a fixed ring, so that posting never allocates. When it is
// full the oldest event goes, as on the original system.
#pragma once

#include <array>
#include <cstddef>

#include "Events.h"

namespace toolbox {

class EventQueue {
public:
    static constexpr size_t kCapacity = 64;

    void post(const EventRecord& event);
    // Takes the oldest event that the mask lets through; the others keep their order.
    bool take(EventMask mask, EventRecord& out);
    size_t size() const { return count_; }
    // Whether a queued event satisfies `match`; nothing is taken.
    template <typename Match>
    bool holds(Match match) const {
        for (size_t i = 0; i < count_; ++i)
            if (match(ring_[(first_ + i) % kCapacity])) return true;
        return false;
    }

    static bool admits(EventMask mask, EventKind what);

private:
    EventRecord& at(size_t i) { return ring_[(first_ + i) % kCapacity]; }

    std::array<EventRecord, kCapacity> ring_{};
    size_t first_ = 0;
    size_t count_ = 0;
};

}  // namespace toolbox
