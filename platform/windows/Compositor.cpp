#include "windows/Compositor.h"

#include "core/OutOfMemory.h"
#include "quickdraw/Box.h"
#include "quickdraw/DeviceBoxes.h"
#include "windows/WindowFrame.h"

namespace toolbox {

namespace {

constexpr uint32_t kDesktop = pixelOf(0x5A5A, 0x6E6E, 0x8C8C);

}  // namespace

Compositor::Compositor(Host& host, Screen& screen, WindowManager& windows)
    : host_(host), screen_(screen), windows_(windows), uniform_(host.background()) {
    windows_.reportTo(*this);
    // A frame's changes are a few boxes: room for them from the start, kept from frame to frame.
    changed_.reserve(32);
    fills_.reserve(64);
    pixelBoxes_.reserve(64);
}

const Region& Compositor::screenArea() {
    scratch_.setRect(screen_.bounds());
    return scratch_;
}

std::span<const pixman_box32_t> Compositor::toDevice(const Region& area, const pixman_box32_t& source) {
    const Scale scale = screen_.scale();
    if (scale.unit()) return area.boxes();
    return deviceBoxes(scale, area, deviceBoxes_, source);
}

void Compositor::recompose(const Region& area) {
    // Clipped to the screen when it is used: the screen may change before then.
    pending_.unite(area);
}

void Compositor::exposed(const Region& area) {
    // The screen shows one colour still only where that is the background's.
    if (uniform_ != host_.background()) uniform_.reset();
    recompose(area);
}

void Compositor::flush(Window& window, const Region* area) {
    Port& port = window.port();
    if (area) {
        flushed_ = *area;
    } else {
        const auto& u = port.unflushed();
        flushed_.setRect(u.x1, u.y1, u.x2, u.y2);
    }
    scratch_.setRect(port.bounds());
    flushed_.intersect(scratch_);
    if (flushed_.boxes().size() == 1 || flushed_.empty()) port.markFlushed(flushed_.extents());

    flushed_.translate(window.content().left, window.content().top);
    flushed_.intersect(window.visible());
    flushed_.intersect(screenArea());
    if (!pending_.empty()) {
        pending_.unite(flushed_);
        presentPending();
        return;
    }
    present(window, flushed_, Presenting::changes);
}

void Compositor::presentPending() {
    if (pending_.empty()) return;
    try {
        presentComposed();
    } catch (const std::bad_alloc&) {
        // Text drawn into the screen (titles, menus) takes memory of its own.
        outOfMemory("compose the screen");
    }
}

void Compositor::presentComposed() {
    // Window by window, what of each one's content shows comes from its port; the rest of
    // the area is composed.
    Region rest = pending_;
    pending_.clear();
    rest.intersect(screenArea());
    for (const auto& w : windows_.frontToBack()) {
        if (!w->shown()) continue;
        Region part = rest;
        part.intersect(w->visible());
        part.intersect(Region::fromRect(w->content()));
        if (part.empty()) continue;
        present(*w, part, Presenting::all);
        rest.subtract(part);
    }
    if (rest.empty()) return;
    compose(rest);
    PixelBuffer& composed = screen_.surface().readable();
    host_.present(composed, 0, 0, toDevice(rest, screen_.surface().bounds()));
    uniform_.reset();
}

void Compositor::compose(const Region& area) {
    const Canvas screen = screen_.canvas();
    for (const auto& box : area.boxes()) screen.fill(box, kDesktop);
    const auto& all = windows_.frontToBack();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const Window& window = **it;
        if (!window.shown()) continue;
        Region part = area;
        part.intersect(window.visible());
        if (part.empty()) continue;
        const WindowFrame frame(window);
        frame.paint(screen, part, frame.titled() && titleFont_ ? titleFont_() : nullptr);
    }
    if (overlay_) overlay_(screen, area);
}

void Compositor::present(Window& window, const Region& area, Presenting what) {
    if (area.empty()) return;
    Surface& pixels = window.port().pixels();
    const Scale scale = screen_.scale();
    const int x = scale.toDevice(window.content().left), y = scale.toDevice(window.content().top);
    std::span<const pixman_box32_t> boxes = toDevice(area, {x, y, x + pixels.width(), y + pixels.height()});
    const auto solid = pixels.solid();
    // The screen shows these pixels already (the host's background, before the first frame).
    if (solid && uniform_ == solid) {
        pixels.taken(boxes, x, y);
        return;
    }
    if (what == Presenting::changes)
        boxes = pixels.changes(boxes, x, y, changed_);
    else
        pixels.taken(boxes, x, y);
    if (!boxes.empty()) {
        try {
            if (what == Presenting::changes) {
                PixelBuffer& source = pixels.readable();
                pixels.sort(boxes, x, y, fills_, pixelBoxes_);
                host_.presentSorted(source, x, y, {boxes, fills_, pixelBoxes_});
            } else
                host_.present(pixels.readable(), x, y, boxes);
        } catch (const std::bad_alloc&) {
            // A host may compose in a buffer of its own, made when first needed.
            outOfMemory("present to the display");
        }
    }
    const bool everything = area.boxes().size() == 1 && covers(area.extents(), screenArea().extents());
    uniform_ = everything ? solid : std::nullopt;
}

}  // namespace toolbox
