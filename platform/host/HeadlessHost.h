// A host in memory: a screen of pixels, input injected by the caller, a virtual clock that
// jumps straight to the next deadline, and a record of every present.
#pragma once

#include <deque>
#include <vector>

#include "core/Handles.h"
#include "host/Host.h"

namespace toolbox {

class HeadlessHost : public Host {
public:
    struct Present {
        Instant when;
        pixman_box32_t extents;
        std::vector<pixman_box32_t> boxes;
    };

    HeadlessHost(int width, int height);

    pixman_image_t* screen() override { return screen_.get(); }
    void present(std::span<const pixman_box32_t> boxes) override;
    std::optional<HostInput> waitInput(std::optional<Instant> deadline) override;
    Instant now() const override { return now_; }
    bool inputExhausted() const override { return input_.empty(); }
    void setCursorVisible(bool visible) override { cursorVisible_ = visible; }
    void restore() override { cursorVisible_ = true; }

    // Input handed out in order by waitInput: now, or once the clock reaches `at`.
    void inject(HostInput input) { input_.push_back({now_, std::move(input)}); }
    void injectAt(Instant at, HostInput input) { input_.push_back({at, std::move(input)}); }
    void advance(Clock::duration by) { now_ += by; }

    bool cursorVisible() const { return cursorVisible_; }
    uint32_t pixel(int x, int y) const;
    // The record keeps the latest presents only, and keeps none while it is off: a record
    // that grows allocates.
    const std::deque<Present>& presents() const { return presents_; }
    void clearPresents() { presents_.clear(); }
    void setRecording(bool on) { recording_ = on; }
    size_t presentCount() const { return presentCount_; }

private:
    PixmanImage screen_;
    struct Timed {
        Instant at;
        HostInput input;
    };
    std::deque<Timed> input_;
    std::deque<Present> presents_;
    Instant now_{};
    bool cursorVisible_ = true;
    bool recording_ = true;
    size_t presentCount_ = 0;
};

}  // namespace toolbox
