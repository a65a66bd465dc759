#include "host/x11/X11SpareSegments.h"

#include <bit>
#include <cstring>

#include "host/x11/X11Connection.h"
#include "host/x11/X11PresentState.h"
#include "host/x11/X11PutState.h"

namespace toolbox {

namespace {

// Past this many times the pixels' size, a spare would hold more than they are worth for as
// long as they last: a screen's for a quarter of it at most.
constexpr size_t kFarLarger = 4;

}  // namespace

size_t X11SpareSegments::withRoom(size_t bytes) {
    if (bytes < 4096) return 4096;
    // Rounded up to the next quarter of the power of two below it.
    const size_t step = std::bit_floor(bytes) / 4;
    return (bytes + step - 1) / step * step;
}

std::optional<X11SpareSegments::Segment> X11SpareSegments::take(const X11PresentState& presents, const X11PutState& puts, size_t bytes,
                                                                bool writable) {
    std::optional<size_t> best;
    for (size_t i = 0; i < kept_.size(); ++i) {
        const Segment& s = kept_[i];
        const size_t size = s.memory->size();
        const bool idle = (!s.lastPut || puts.done(s.lastPut)) && (!s.lastPresent || presents.done(s.lastPresent));
        if (s.writable == writable && idle && size >= bytes && size / kFarLarger <= bytes &&
            (!best || size < kept_[*best].memory->size()))
            best = i;
    }
    if (!best) return std::nullopt;
    Segment taken = std::move(kept_[*best]);
    bytes_ -= taken.memory->size();
    kept_.erase(kept_.begin() + ptrdiff_t(*best));
    // Fresh pixels are black: every byte zero, as a new segment's.
    std::memset(taken.memory->data(), 0, bytes);
    return taken;
}

void X11SpareSegments::give(X11Connection& x, Segment segment) {
    segment.given = Clock::now();
    bytes_ += segment.memory->size();
    kept_.push_back(std::move(segment));
    while (kept_.size() > kMostKept || bytes_ > kMostBytes) drop(x, 0);
}

void X11SpareSegments::dropStale(X11Connection& x, Instant now) {
    for (size_t i = kept_.size(); i-- > 0;)
        if (now - kept_[i].given > kKeptFor) drop(x, i);
}

void X11SpareSegments::drop(X11Connection& x, size_t i) {
    // The server keeps the memory mapped for what it still reads from it.
    xcb_shm_detach(x.get(), kept_[i].id);
    bytes_ -= kept_[i].memory->size();
    kept_.erase(kept_.begin() + ptrdiff_t(i));
}

}  // namespace toolbox
