#include "host/Poller.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ErrorLine.h"

namespace toolbox {

Poller::Watch& Poller::Watch::operator=(Watch&& other) noexcept {
    if (this != &other) {
        if (poller_) poller_->unwatch(id_);
        poller_ = std::exchange(other.poller_, nullptr);
        id_ = other.id_;
    }
    return *this;
}

Poller::Watch::~Watch() {
    if (poller_) poller_->unwatch(id_);
}

Poller::Watch Poller::watch(Source source) {
    entries_.push_back({++lastId_, std::move(source)});
    fds_.reserve(entries_.size() + 1);
    return Watch(*this, lastId_);
}

Poller::Watch Poller::watch(int fd, short events, std::function<void(short revents)> ready) {
    return watch({[fd, events] { return pollfd{fd, events, 0}; },
                  [ready = std::move(ready)](short revents) {
                      if (revents) ready(revents);
                  }});
}

void Poller::unwatch(int id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

bool Poller::poll(std::optional<Instant> deadline) {
    // A source's handler that waits again would poll descriptors whose reads are half done.
    if (polling_) fatal("a wait for the display was started inside another");
    polling_ = true;
    if (noWaits_ && (!deadline || *deadline > std::chrono::steady_clock::now())) {
        ++forbiddenWaits_;
        assert(!"a wait for the display inside drawing");
    }
    fds_.clear();
    fds_.push_back({signals_.fd(), POLLIN, 0});
    bool ready = false;
    for (const Entry& e : entries_) {
        fds_.push_back(e.source.prepare());
        ready = ready || fds_.back().revents;
    }

    timespec timeout{};
    if (ready) {
        deadline = std::chrono::steady_clock::now();
    } else if (deadline) {
        const auto left = std::max<int64_t>(
            0, std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - std::chrono::steady_clock::now()).count());
        timeout = {time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
    }
    const int found = ppoll(fds_.data(), fds_.size(), deadline ? &timeout : nullptr, signals_.waitMask());
    // Interrupted (a quit signal let in by the mask), nothing was found on any descriptor.
    if (found < 0)
        for (pollfd& fd : fds_) fd.revents = 0;
    if (signals_.take(fds_[0].revents)) quitAsked_ = true;
    // By index: a handler may add a source (none removes one while the poll runs).
    for (size_t i = 0; i < entries_.size() && i + 1 < fds_.size(); ++i) {
        // A source that sat this poll out was not polled: nothing was found there.
        const short revents = fds_[i + 1].fd < 0 ? 0 : fds_[i + 1].revents;
        entries_[i].source.finish(revents);
    }
    polling_ = false;
    return found != 0 || ready;
}

bool Poller::takeQuit() {
    if (!quitAsked_) return false;
    quitAsked_ = false, quitting_ = true;
    return true;
}

void Poller::sayForbiddenWaits() const {
    if (forbiddenWaits_) sayLine(std::to_string(forbiddenWaits_) + " waits for the display inside drawing");
}

void Poller::quitNow() {
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

}  // namespace toolbox
