#include "quickdraw/Surface.h"

#include <algorithm>
#include <array>
#include <limits>

#include "quickdraw/Box.h"
#include "quickdraw/MemoryPixels.h"

namespace toolbox {

namespace {

// Black as fresh memory holds it: the unused byte of x8r8g8b8 is zero there.
bool isBlack(uint32_t pixel) { return (pixel & 0x00FFFFFFu) == 0; }

int64_t areaOf(const pixman_box32_t& b) { return isEmpty(b) ? 0 : int64_t(b.x2 - b.x1) * (b.y2 - b.y1); }

int32_t clamped(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

pixman_box32_t shifted(const pixman_box32_t& b, int64_t dx, int64_t dy) {
    return {clamped(b.x1 + dx), clamped(b.y1 + dy), clamped(b.x2 + dx), clamped(b.y2 + dy)};
}

// `from` less `cut` (which lies inside it), as four bands around `cut`, some maybe empty.
std::array<pixman_box32_t, 4> around(const pixman_box32_t& from, const pixman_box32_t& cut) {
    return {{{from.x1, from.y1, from.x2, cut.y1},
             {from.x1, cut.y2, from.x2, from.y2},
             {from.x1, cut.y1, cut.x1, cut.y2},
             {cut.x2, cut.y1, from.x2, cut.y2}}};
}

// Boxes worked on at once: a frame's few, with room for each to be cut in four.
constexpr size_t kMostPieces = 64;
// Fills that wait at once: a frame's few. A drawing of many (a rounded rectangle, row by row)
// has them written as their room runs out.
constexpr size_t kMostWaiting = 32;

}  // namespace

Surface::Surface(std::unique_ptr<PixelBuffer> buffer) : buffer_(std::move(buffer)) {
    pieces_.reserve(4 * kMostPieces);
    scratch_.reserve(4 * kMostPieces);
    waiting_.reserve(kMostWaiting);
}

Surface::Surface(std::unique_ptr<PixelBuffer> buffer, uint32_t pixel) : Surface(std::move(buffer)) {
    unwritten_ = bounds();
    unwrittenPixel_ = pixel;
    colours_.paint(unwritten_, pixel);
}

Surface::Surface(int width, int height, uint32_t pixel)
    : Surface(std::make_unique<MemoryPixels>(width, height), pixel) {}

uint32_t Surface::pixel(int x, int y) const {
    if (!contains(bounds(), x, y)) return kBlackPixel;
    for (auto w = waiting_.rbegin(); w != waiting_.rend(); ++w)
        if (contains(w->box, x, y)) return w->pixel | 0xFF000000u;
    if (contains(unwritten_, x, y)) return unwrittenPixel_ | 0xFF000000u;
    const auto* bits = pixman_image_get_data(buffer_->image());
    const int stride = pixman_image_get_stride(buffer_->image()) / 4;
    return bits[y * stride + x] | 0xFF000000u;
}

std::optional<uint32_t> Surface::solid() const {
    if (isEmpty(bounds()) || !covers(unwritten_, bounds()) || !waiting_.empty()) return std::nullopt;
    return unwrittenPixel_;
}

PixelBuffer& Surface::readable() {
    // A host may read more than it is given (a Wayland compositor shows a whole buffer), so
    // all of the memory is brought up to date, not just the part presented.
    settle();
    if (!isEmpty(unwritten_) && !isBlack(unwrittenPixel_)) {
        write(unwritten_, unwrittenPixel_);
        unwritten_ = {0, 0, 0, 0};
    }
    return *buffer_;
}

void Surface::claim(const pixman_box32_t& part, PixelBuffer::Drawing drawing) {
    const pixman_box32_t met = intersection(unwritten_, part);
    if (isEmpty(met)) return;
    const bool black = isBlack(unwrittenPixel_);
    // A blending drawing reads what is there.
    if (drawing == PixelBuffer::Drawing::blend && !black) write(met, unwrittenPixel_);
    // What stays unwritten is kept as one box, the largest of the pieces around `met`; the
    // others are written with their colour, or left as they are when that is black.
    const auto pieces = around(unwritten_, met);
    const pixman_box32_t* kept = &pieces[0];
    for (const auto& piece : pieces)
        if (areaOf(piece) > areaOf(*kept)) kept = &piece;
    if (!black)
        for (const auto& piece : pieces)
            if (&piece != kept && !isEmpty(piece)) write(piece, unwrittenPixel_);
    unwritten_ = isEmpty(*kept) ? pixman_box32_t{0, 0, 0, 0} : *kept;
}

void Surface::settle() {
    if (waiting_.empty()) return;
    // Each fill writes what no later one covers and what is not its colour already. Where the
    // cutting runs out of room, a fill writes more than that: in this order, the later ones
    // still write over it, and colours_ is kept true of the memory as it goes.
    for (size_t i = 0; i < waiting_.size(); ++i) {
        const FilledBox& f = waiting_[i];
        pieces_.assign(1, f.box);
        for (size_t later = i + 1; later < waiting_.size() && !pieces_.empty(); ++later)
            subtractBox(pieces_, waiting_[later].box, scratch_);
        colours_.removeColour(f.pixel, pieces_, scratch_);
        for (const auto& piece : pieces_) {
            claim(piece, PixelBuffer::Drawing::replace);
            write(piece, f.pixel);
            colours_.paint(piece, f.pixel);
        }
    }
    // Now every box is its fill's colour where no later one lies over it: known whole, as
    // the fills came, rather than as the pieces written.
    for (const auto& f : waiting_) colours_.paint(f.box, f.pixel);
    waiting_.clear();
}

void Surface::write(const pixman_box32_t& part, uint32_t pixel) { buffer_->fill(part, pixel); }

void Surface::localPieces(std::span<const pixman_box32_t> area, int x, int y) {
    pieces_.clear();
    for (const auto& b : area) {
        const pixman_box32_t part = intersection(shifted(b, -int64_t(x), -int64_t(y)), bounds());
        if (pieces_.size() == kMostPieces)
            // More than a frame's: one box for the rest, which changes() then presents whole.
            pieces_.back() = hull(pieces_.back(), part);
        else if (!isEmpty(part))
            pieces_.push_back(part);
    }
}

std::span<const pixman_box32_t> Surface::changes(std::span<const pixman_box32_t> area, int x, int y,
                                                 std::vector<pixman_box32_t>& changed) {
    settle();
    localPieces(area, x, y);
    colours_.removeSame(taken_, pieces_, scratch_);
    changed.clear();
    for (const auto& b : pieces_) changed.push_back(shifted(b, x, y));
    taken(area, x, y);
    return changed;
}

void Surface::taken(std::span<const pixman_box32_t> area, int x, int y) {
    settle();
    for (const auto& b : area) taken_.take(colours_, intersection(shifted(b, -int64_t(x), -int64_t(y)), bounds()));
}

void Surface::fill(const pixman_box32_t& box, uint32_t pixel) {
    const pixman_box32_t part = intersection(box, bounds());
    if (isEmpty(part)) return;
    if (covers(part, bounds()) && covers(unwritten_, bounds())) {
        // Nothing waiting was written, and this covers all of it.
        waiting_.clear();
        unwrittenPixel_ = pixel;
        colours_.paint(part, pixel);
        return;
    }
    // A waiting fill this one covers would never show.
    std::erase_if(waiting_, [&](const FilledBox& w) { return covers(part, w.box); });
    if (waiting_.size() == kMostWaiting) settle();
    waiting_.push_back({part, pixel});
}

void Surface::fill(const pixman_box32_t& box, uint32_t pixel, const Region& clip) {
    // Box by box rather than through a region: painting here allocates nothing.
    const pixman_box32_t inside = intersection(box, bounds());
    if (isEmpty(inside)) return;
    for (const auto& c : clip.boxes()) {
        const auto part = intersection(inside, c);
        if (!isEmpty(part)) fill(part, pixel);
    }
}

void Surface::copy(Surface& source, const pixman_box32_t& from, int x, int y) {
    source.settle();
    settle();
    const int64_t dx = int64_t(x) - from.x1, dy = int64_t(y) - from.y1;
    const pixman_box32_t to = intersection(shifted(intersection(from, source.bounds()), dx, dy), bounds());
    if (isEmpty(to)) return;
    const pixman_box32_t at = shifted(to, -dx, -dy);
    if (covers(source.unwritten_, at)) {
        fill(to, source.unwrittenPixel_);
        return;
    }
    pixman_image_t* origin = source.buffer_->image();
    colours_.forget(to);
    claim(to, PixelBuffer::Drawing::replace);
    pixman_image_t* target = buffer_->drawable(to, PixelBuffer::Drawing::replace);
    const int width = to.x2 - to.x1, height = to.y2 - to.y1;
    if (!pixman_blt(pixman_image_get_data(origin), pixman_image_get_data(target), pixman_image_get_stride(origin) / 4,
                    pixman_image_get_stride(target) / 4, 32, 32, at.x1, at.y1, to.x1, to.y1, width, height))
        pixman_image_composite32(PIXMAN_OP_SRC, origin, nullptr, target, at.x1, at.y1, 0, 0, to.x1, to.y1, width,
                                 height);
    // What the source never wrote came as black memory.
    const pixman_box32_t unwritten = intersection(shifted(source.unwritten_, dx, dy), to);
    if (!isEmpty(unwritten) && !isBlack(source.unwrittenPixel_)) write(unwritten, source.unwrittenPixel_);
}

void Surface::sort(std::span<const pixman_box32_t> boxes, int x, int y, std::vector<FilledBox>& fills,
                   std::vector<pixman_box32_t>& pixels) {
    settle();
    fills.clear();
    pixels.clear();
    for (const auto& b : boxes) {
        const pixman_box32_t local = intersection(shifted(b, -int64_t(x), -int64_t(y)), bounds());
        if (isEmpty(local)) continue;
        pieces_.assign(1, local);
        // The map's boxes are disjoint: each part of `local` is in one fill at most.
        for (const auto& tile : colours_.tiles()) {
            const pixman_box32_t part = intersection(tile.box, local);
            if (isEmpty(part)) continue;
            fills.push_back({shifted(part, x, y), tile.pixel});
            subtractBox(pieces_, tile.box, scratch_);
        }
        for (const auto& piece : pieces_) pixels.push_back(shifted(piece, x, y));
    }
}

pixman_image_t* Surface::drawable(const pixman_box32_t& area, PixelBuffer::Drawing drawing) {
    settle();
    pixman_box32_t part = intersection(area, bounds());
    if (isEmpty(part)) part = {0, 0, 0, 0};
    colours_.forget(part);
    claim(part, drawing);
    return buffer_->drawable(part, drawing);
}

}  // namespace toolbox
