#include "host/HeadlessHost.h"

#include <algorithm>
#include <new>

namespace toolbox {

namespace {
constexpr size_t kRecordLimit = 4096;
}

HeadlessHost::HeadlessHost(int width, int height)
    : screen_(pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, nullptr, 0)) {
    if (!screen_) throw std::bad_alloc();
}

void HeadlessHost::present(std::span<const pixman_box32_t> boxes) {
    ++presentCount_;
    if (!recording_ || boxes.empty()) return;
    pixman_box32_t e = boxes.front();
    for (const auto& b : boxes) {
        e.x1 = std::min(e.x1, b.x1), e.y1 = std::min(e.y1, b.y1);
        e.x2 = std::max(e.x2, b.x2), e.y2 = std::max(e.y2, b.y2);
    }
    if (presents_.size() == kRecordLimit) presents_.pop_front();
    presents_.push_back(Present{now_, e, {boxes.begin(), boxes.end()}});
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

uint32_t HeadlessHost::pixel(int x, int y) const {
    const auto* bits = pixman_image_get_data(screen_.get());
    return bits[y * (pixman_image_get_stride(screen_.get()) / 4) + x];
}

}  // namespace toolbox
