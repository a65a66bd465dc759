// A host in memory: a screen of pixels that holds what was presented, input injected by the
// caller, a virtual clock that jumps straight to the next deadline, and a record of every
// present. Its buffers end where a page no one may touch begins: a drawing past the end of
// one faults there and then, instead of spoiling other memory unseen.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "host/Host.h"
#include "quickdraw/Surface.h"

namespace toolbox {

class HeadlessHost : public Host {
public:
    struct Present {
        const PixelBuffer* source;
        Instant when;
        pixman_box32_t extents;
        std::vector<pixman_box32_t> boxes;
        // The frame it belongs to (`beginFrame`), none outside a frame.
        std::optional<Instant> frame;
        // Of a present of sorted changes (presentSorted), the boxes of one colour and the
        // boxes of other pixels; both empty otherwise.
        std::vector<FilledBox> fills;
        std::vector<pixman_box32_t> pixels;
    };

    // A screen of width x height points at `scale`: its pixels, where presents land, are
    // device pixels.
    HeadlessHost(int width, int height, Scale scale = {});

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    Scale scale() const override { return scale_; }
    std::unique_ptr<PixelBuffer> allocate(int width, int height) override;
    // The screen starts black, as an X window with a black background does.
    std::optional<uint32_t> background() const override { return kBlackPixel; }
    void present(PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) override;
    void presentSorted(PixelBuffer& source, int x, int y, const SortedChanges& changes) override;
    void beginFrame(Instant moment) override { frameMoment_ = moment; }
    void endFrame() override { frameMoment_.reset(); }
    std::optional<HostInput> waitInput(std::optional<Instant> deadline) override;
    Instant now() const override { return now_; }
    bool inputExhausted() const override { return input_.empty(); }
    void setCursorVisible(bool visible) override { cursorVisible_ = visible; }
    void restore() override { cursorVisible_ = true; }

    // Input handed out in order by waitInput: now, or once the clock reaches `at`. A
    // ScreenChange gives the screen its size when it is handed out, as a display's would.
    void inject(HostInput input) { input_.push_back({now_, std::move(input)}); }
    void injectAt(Instant at, HostInput input) { input_.push_back({at, std::move(input)}); }
    void advance(Clock::duration by) { now_ += by; }
    // The screen takes a new size or scale, as a monitor change does; the Toolbox hears of it
    // as input.
    void resizeScreen(int width, int height, Scale scale = {});

    bool cursorVisible() const { return cursorVisible_; }
    // A device pixel of the screen.
    uint32_t pixel(int x, int y) const { return screen_->pixel(x, y); }
    // The screen's pixels: its size in device pixels.
    pixman_box32_t deviceBounds() const { return screen_->bounds(); }
    size_t buffersAllocated() const { return allocated_; }
    // The record keeps the latest presents only, and keeps none while it is off: a record
    // that grows allocates.
    const std::deque<Present>& presents() const { return presents_; }
    void clearPresents() { presents_.clear(); }
    void setRecording(bool on) { recording_ = on; }
    size_t presentCount() const { return presentCount_; }
    // Pixels written into the buffers this host allocated, as the drawings that write them
    // say (PixelBuffer::drawable with an area), since it was made.
    int64_t pixelsWritten() const { return *written_; }

private:
    // A black screen of that many points at that scale.
    void makeScreen(int width, int height, Scale scale);

    int width_ = 0, height_ = 0;
    Scale scale_;
    std::unique_ptr<Surface> screen_;
    struct Timed {
        Instant at;
        HostInput input;
    };
    std::deque<Timed> input_;
    std::deque<Present> presents_;
    Instant now_{};
    std::optional<Instant> frameMoment_;
    bool cursorVisible_ = true;
    bool recording_ = true;
    size_t presentCount_ = 0;
    size_t allocated_ = 0;
    // Shared with the buffers, which may outlive the host.
    std::shared_ptr<int64_t> written_ = std::make_shared<int64_t>(0);
};

}  // namespace toolbox
