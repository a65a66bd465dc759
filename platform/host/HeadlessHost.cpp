/*
 * Runs the host interface without a display: present() composites a buffer's boxes onto a screen
 * surface in memory and records them, while waitInput() hands out queued input and moves a virtual
 * clock instead of sleeping. Buffers and screen alike are mapped so that they end at an
 * inaccessible page. A screen change replaces the screen surface by a black one, so earlier
 * presents are lost.
 */
#include "host/HeadlessHost.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "quickdraw/PixmanImage.h"
#include "quickdraw/Box.h"

namespace toolbox {

namespace {

constexpr size_t kRecordLimit = 4096;

// Fresh pages, the pixels' last byte right before one mapped with no access.
class GuardedPixels final : public PixelBuffer {
public:
    // `written`, when given, counts the pixels drawings say they write.
    GuardedPixels(int width, int height, std::shared_ptr<int64_t> written = nullptr) : written_(std::move(written)) {
        // The pixels are pushed to the end of the whole pages they need. With 4096-byte pages, 10
        // x 10 pixels take 400 bytes: one page is used, the pixels start at offset 3696 and the
        // guard begins at 4096. An empty buffer still maps the guard page, as mmap refuses a
        // length of zero.
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t bytes = size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4;
        const size_t used = (bytes + page - 1) / page * page;
        size_ = used + page;
        memory_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory_ == MAP_FAILED) throw std::bad_alloc();
        auto* base = static_cast<uint8_t*>(memory_);
        mprotect(base + used, page, PROT_NONE);
        image_.reset(pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height,
                                              reinterpret_cast<uint32_t*>(base + used - bytes), width * 4));
        if (!image_) {
            // The destructor does not run when a constructor throws, so the mapping is released
            // here.
            munmap(memory_, size_);
            throw std::bad_alloc();
        }
    }
    ~GuardedPixels() override {
        // The image points into the mapping, so it goes first; left to member destruction, it
        // would outlive the pages.
        image_.reset();
        munmap(memory_, size_);
    }
    GuardedPixels(const GuardedPixels&) = delete;
    GuardedPixels& operator=(const GuardedPixels&) = delete;

    pixman_image_t* drawable() override { return image_.get(); }
    pixman_image_t* drawable(const pixman_box32_t& area, Drawing) override {
        // Counts the area as announced, neither clipped nor checked for overlap with earlier ones.
        if (written_ && !isEmpty(area)) *written_ += int64_t(area.x2 - area.x1) * (area.y2 - area.y1);
        return image_.get();
    }
    pixman_image_t* image() const override { return image_.get(); }

private:
    std::shared_ptr<int64_t> written_;
    void* memory_ = nullptr;
    size_t size_ = 0;
    PixmanImage image_;
};

}  // namespace

HeadlessHost::HeadlessHost(int width, int height, Scale scale) { makeScreen(width, height, scale); }

void HeadlessHost::makeScreen(int width, int height, Scale scale) {
    width_ = width, height_ = height, scale_ = scale;
    // No counter is passed, so presents landing on the screen stay out of pixelsWritten().
    screen_ = std::make_unique<Surface>(
        std::make_unique<GuardedPixels>(scale.toDevice(width), scale.toDevice(height)), kBlackPixel);
}

std::unique_ptr<PixelBuffer> HeadlessHost::allocate(int width, int height) {
    ++allocated_;
    return std::make_unique<GuardedPixels>(width, height, written_);
}

void HeadlessHost::presentSorted(PixelBuffer& source, int x, int y, const SortedChanges& changes) {
    // The screen takes the pixels of every box, so that what it shows proves the source's
    // pixels right; the record keeps how the changes were told apart.
    const size_t before = presentCount_;
    // The base class ends up in present(), which appends the record that the fills and pixels are
    // then added to.
    Host::presentSorted(source, x, y, changes);
    if (!recording_ || presentCount_ == before || presents_.empty() || presents_.back().source != &source) return;
    presents_.back().fills.assign(changes.fills.begin(), changes.fills.end());
    presents_.back().pixels.assign(changes.pixels.begin(), changes.pixels.end());
}

void HeadlessHost::present(PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) {
    ++presentCount_;
    const Surface& shown = *screen_;
    const pixman_box32_t screen{0, 0, shown.width(), shown.height()};
    const pixman_box32_t from{x, y, x + pixman_image_get_width(source.image()),
                              y + pixman_image_get_height(source.image())};
    for (const auto& b : boxes) {
        // A source 100 wide placed at x = 50 trims a box from 40 to 80 to 50 to 80, read from the
        // source's column 0.
        const auto part = intersection(intersection(b, screen), from);
        if (isEmpty(part)) continue;
        pixman_image_composite32(PIXMAN_OP_SRC, source.image(), nullptr,
                                 screen_->drawable(part, PixelBuffer::Drawing::replace),
                                 part.x1 - x, part.y1 - y, 0, 0, part.x1, part.y1, part.x2 - part.x1,
                                 part.y2 - part.y1);
    }
    // The record keeps the boxes as given, before clipping.
    if (!recording_ || boxes.empty()) return;
    pixman_box32_t e = boxes.front();
    for (const auto& b : boxes) e = hull(e, b);
    if (presents_.size() == kRecordLimit) presents_.pop_front();
    presents_.push_back(Present{&source, now_, e, {boxes.begin(), boxes.end()}, frameMoment_, {}, {}});
}

std::optional<HostInput> HeadlessHost::waitInput(std::optional<Instant> deadline) {
    // Without a deadline the front input is taken however far ahead it lies. Only the front is
    // looked at: input comes out in the order injected, not sorted by time.
    if (!input_.empty() && (!deadline || input_.front().at <= *deadline)) {
        // The clock only moves forward: at 0 ms, with input due at 30 ms, a deadline of 50 ms
        // returns it at 30, and one of 20 ms returns nothing at 20.
        if (input_.front().at > now_) now_ = input_.front().at;
        HostInput next = std::move(input_.front().input);
        input_.pop_front();
        // resizeScreen() has already made its screen, so an equal size and scale must not blacken
        // it again.
        if (const auto* change = std::get_if<ScreenChange>(&next))
            if (change->width != width_ || change->height != height_ || change->scale != scale_)
                makeScreen(change->width, change->height, change->scale);
        return next;
    }
    if (deadline && *deadline > now_) now_ = *deadline;
    return std::nullopt;
}

void HeadlessHost::resizeScreen(int width, int height, Scale scale) {
    makeScreen(width, height, scale);
    inject(ScreenChange{width, height, scale});
}

}  // namespace toolbox
