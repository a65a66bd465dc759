#include "host/HeadlessHost.h"

#include <algorithm>

#include "quickdraw/Box.h"
#include "quickdraw/MemoryPixels.h"

namespace toolbox {

namespace {
constexpr size_t kRecordLimit = 4096;
}

HeadlessHost::HeadlessHost(int width, int height) : screen_(std::make_unique<Surface>(width, height, kBlackPixel)) {}

std::unique_ptr<PixelBuffer> HeadlessHost::allocate(int width, int height) {
    ++allocated_;
    return std::make_unique<MemoryPixels>(width, height);
}

void HeadlessHost::present(PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) {
    ++presentCount_;
    const Surface& shown = *screen_;
    const pixman_box32_t screen{0, 0, shown.width(), shown.height()};
    const pixman_box32_t from{x, y, x + pixman_image_get_width(source.image()),
                              y + pixman_image_get_height(source.image())};
    for (const auto& b : boxes) {
        const auto part = intersection(intersection(b, screen), from);
        if (isEmpty(part)) continue;
        pixman_image_composite32(PIXMAN_OP_SRC, source.image(), nullptr, screen_->buffer().drawable(),
                                 part.x1 - x, part.y1 - y, 0, 0, part.x1, part.y1, part.x2 - part.x1,
                                 part.y2 - part.y1);
    }
    if (!recording_ || boxes.empty()) return;
    pixman_box32_t e = boxes.front();
    for (const auto& b : boxes) e = hull(e, b);
    if (presents_.size() == kRecordLimit) presents_.pop_front();
    presents_.push_back(Present{&source, now_, e, {boxes.begin(), boxes.end()}});
}

std::optional<HostInput> HeadlessHost::waitInput(std::optional<Instant> deadline) {
    if (!input_.empty() && (!deadline || input_.front().at <= *deadline)) {
        if (input_.front().at > now_) now_ = input_.front().at;
        HostInput next = std::move(input_.front().input);
        input_.pop_front();
        return next;
    }
    if (deadline && *deadline > now_) now_ = *deadline;
    return std::nullopt;
}

void HeadlessHost::resizeScreen(int width, int height) {
    screen_ = std::make_unique<Surface>(width, height, kBlackPixel);
    inject(ScreenChange{width, height});
}

}  // namespace toolbox
