#include "host/wayland/WaylandPicture.h"

#include <cstring>
#include <utility>

#include "quickdraw/Box.h"

namespace toolbox {

namespace {

bool coveredByOne(std::span<const pixman_box32_t> boxes, const pixman_box32_t& area) {
    for (const auto& box : boxes)
        if (covers(box, area)) return true;
    return false;
}

void copyBox(pixman_image_t* from, int fromX, int fromY, pixman_image_t* to, const pixman_box32_t& box) {
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, fromX, fromY, 0, 0, box.x1, box.y1, box.x2 - box.x1,
                             box.y2 - box.y1);
}

}  // namespace

void WaylandPicture::present(WaylandPixels& source, int x, int y, std::span<const pixman_box32_t> boxes,
                             bool onlyChanges, std::span<const FilledBox> fills) {
    // What skipped presents owed goes with this one.
    Region owed;
    if (!owed_.empty()) {
        owed_.unite(Region::fromBoxes(boxes));
        std::swap(owed, owed_);
        boxes = owed.boxes();
    }
    if (boxes.empty()) return;
    if (window_.deviceWidth() != width_ || window_.deviceHeight() != height_) {
        // What was shown was of the old size, and everything is presented again.
        width_ = window_.deviceWidth(), height_ = window_.deviceHeight();
        owner_ = 0;
        foreign_.clear();
        composed_.reset();
    }
    if (holdsPicture(source, x, y, boxes, onlyChanges)) {
        const auto latest = source.latest();
        if (!latest) return skip(boxes);
        attach(latest, boxes);
        owner_ = source.id();
        foreign_.clear();
        source.presentedWhole(boxes);
        pixman_box32_t extents = boxes.front();
        for (const auto& box : boxes) extents = hull(extents, box);
        composedLacks_ = hull(composedLacks_, extents);
    } else if (!compose(source, x, y, boxes)) {
        return skip(boxes);
    }
    // Placed at the screen's corner, the screen's boxes are the source's own.
    if (x == 0 && y == 0) source.presentedFills(fills);
    wayland_.flush();
}

bool WaylandPicture::holdsPicture(const WaylandPixels& source, int x, int y, std::span<const pixman_box32_t> boxes,
                                  bool onlyChanges) const {
    if (x != 0 || y != 0 || source.width() != width_ || source.height() != height_) return false;
    // A buffer the picture was not last taken from may hold anything outside the boxes.
    if (!shown_ || source.id() != owner_) return coveredByOne(boxes, {0, 0, width_, height_});
    for (const auto& area : foreign_.boxes())
        if (!coveredByOne(boxes, area)) return false;
    // Everything else the picture shows was taken from this source as its pixels are now.
    if (onlyChanges) return true;
    // What was drawn but is not presented now may show all the same if it left the pixels as
    // they are shown: every frame paints the last frame's band black, a strip of it black
    // already, and presents its own band.
    for (const auto& area : source.unpresented()) {
        if (coveredByOne(boxes, area)) continue;
        const auto rest = boxes.size() == 1 ? outside(area, boxes.front()) : std::nullopt;
        if (!showsAlready(source, rest.value_or(area))) return false;
    }
    return true;
}

bool WaylandPicture::showsAlready(const WaylandPixels& source, const pixman_box32_t& area) const {
    if (isEmpty(area)) return true;
    pixman_image_t* mine = source.image();
    pixman_image_t* shown = shown_->image();
    if (!covers({0, 0, pixman_image_get_width(shown), pixman_image_get_height(shown)}, area)) return false;
    const auto* a = reinterpret_cast<const uint8_t*>(pixman_image_get_data(mine));
    const auto* b = reinterpret_cast<const uint8_t*>(pixman_image_get_data(shown));
    const int strideA = pixman_image_get_stride(mine), strideB = pixman_image_get_stride(shown);
    const size_t bytes = size_t(area.x2 - area.x1) * 4;
    for (int y = area.y1; y < area.y2; ++y)
        if (std::memcmp(a + y * strideA + area.x1 * 4, b + y * strideB + area.x1 * 4, bytes) != 0) return false;
    return true;
}

void WaylandPicture::skip(std::span<const pixman_box32_t> boxes) {
    // The compositor holds every buffer: the frame is not shown, and what it would have shown
    // goes with the next present that has a buffer. Nothing waits for one.
    owed_ = Region::fromBoxes(boxes);
}

bool WaylandPicture::compose(WaylandPixels& source, int x, int y, std::span<const pixman_box32_t> boxes) {
    const pixman_box32_t screen{0, 0, width_, height_};
    if (!composed_) {
        composed_ = std::make_unique<WaylandPixels>(wayland_, width_, height_, 0);
        composedLacks_ = shown_ ? screen : pixman_box32_t{};
    }
    WaylandPixels& picture = *composed_;
    if (!isEmpty(composedLacks_) && shown_) {
        const auto area = intersection(composedLacks_, {0, 0, shown_->width(), shown_->height()});
        if (!isEmpty(area))
            copyBox(shown_->image(), area.x1, area.y1, picture.drawable(area, PixelBuffer::Drawing::replace), area);
    }
    composedLacks_ = {};
    const pixman_box32_t placed = intersection(screen, {x, y, x + source.width(), y + source.height()});
    for (const auto& box : boxes) {
        const auto part = intersection(box, placed);
        if (isEmpty(part)) continue;
        copyBox(source.image(), part.x1 - x, part.y1 - y, picture.drawable(part, PixelBuffer::Drawing::replace),
                part);
    }
    // Composed aside, the picture keeps it for the present that has a buffer.
    const auto latest = picture.latest();
    if (!latest) return false;
    if (source.id() == owner_) {
        source.presented(boxes);
    } else {
        for (const auto& box : boxes) foreign_.unite(Region::fromBox(box));
    }
    attach(latest, boxes);
    return true;
}

void WaylandPicture::attach(const std::shared_ptr<ShmBuffer>& buffer, std::span<const pixman_box32_t> boxes) {
    // Shown already and not drawn into since: the surface shows these pixels.
    if (buffer == shown_) return;
    if (shown_) shown_->replaced();
    buffer->attach();
    window_.show(buffer, boxes);
    shown_ = buffer;
}

}  // namespace toolbox
