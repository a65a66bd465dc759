// The pool of buffers a display reads, on a display of our own whose releases and clock the
// test sets: at once, a frame or two late, after holding every buffer a while, never
// (answering or silent); and a display that copies what it is handed (an X server's presents
// and puts), holding each buffer a number of frames, or until it finds one held too long and
// lets go of them. Each frame draws a few boxes into the pool and hands its latest buffer over,
// as a host does, or skips the frame when the pool has none to hand over. The display offers
// no wait: drawing has none to reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/BufferPool.h"
#include "quickdraw/PixmanImage.h"

using toolbox::BufferPool;
using toolbox::FilledBox;
using toolbox::PixelBuffer;
using toolbox::PixmanImage;
using toolbox::PoolBuffer;
using toolbox::PoolDisplay;

namespace {

constexpr int kWidth = 64, kHeight = 48;

class FakeBuffer final : public PoolBuffer {
public:
    FakeBuffer(int width, int height) : image_(pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, nullptr, 0)) {}
    pixman_image_t* image() const override { return image_.get(); }
    bool writable() const override { return !held && !showing; }
    bool shown() const override { return showing; }
    std::vector<uint32_t> pixels() const {
        const auto* data = pixman_image_get_data(image_.get());
        return {data, data + kWidth * kHeight};
    }

    bool held = false, showing = false;
    // The pixels as they were handed over.
    std::vector<uint32_t> handedOver;

private:
    PixmanImage image_;
};

enum class Releases { atOnce, aFrameLate, twoFramesLate, heldAWhile, neverAnswering, neverSilent, copies };

// A frame's time on the display's clock; a display that holds a while holds this many frames.
constexpr std::chrono::milliseconds kFrameTime{100};
constexpr int kHeldFrames = 30;

class FakeDisplay final : public PoolDisplay {
public:
    // A display that copies holds each buffer `heldFor` frames after the one it was handed over
    // in (none: never held); one that `letsGoWhenTold` lets go of every buffer when the pool
    // tells it all are held and one has been for the patience.
    explicit FakeDisplay(Releases releases, int heldFor = 0, bool letsGoWhenTold = false)
        : releases_(releases), heldFor_(heldFor), letsGoWhenTold_(letsGoWhenTold) {}

    std::shared_ptr<PoolBuffer> make(int width, int height) override {
        auto buffer = std::make_shared<FakeBuffer>(width, height);
        made.push_back(buffer);
        return buffer;
    }
    Instant now() const override { return now_; }
    uint64_t heard() const override { return heard_; }
    bool mayMake() const override { return !stopped; }
    void everyOneHeld() override {
        ++told;
        if (!letsGoWhenTold_) return;
        const bool overdue = std::any_of(late_.begin(), late_.end(), [&](const Replaced& r) {
            return !r.buffer.expired() && now_ - r.at >= BufferPool::kReleasePatience;
        });
        if (overdue) releaseDue(0);
    }

    // Between frames, as the event loop turns: the clock moves on a frame, and what is due for
    // release is released.
    void frameGoesBy() {
        now_ += kFrameTime;
        ++frame_;
        if (releases_ == Releases::aFrameLate) releaseDue(1);
        if (releases_ == Releases::twoFramesLate) releaseDue(2);
        if (releases_ == Releases::heldAWhile && frame_ >= kHeldFrames) releaseDue(0);
        if (releases_ == Releases::copies) releaseDue(heldFor_ + 1);
    }

    // The host hands `buffer` over: the one shown before is replaced.
    void handOver(const std::shared_ptr<FakeBuffer>& buffer) {
        if (releases_ == Releases::copies) {
            buffer->held = heldFor_ >= 0;
            buffer->handedOver = buffer->pixels();
            late_.push_back({buffer, frame_, now_});
            ++heard_;
            return;
        }
        if (shown_ && shown_ != buffer) {
            shown_->showing = false;
            if (releases_ == Releases::atOnce) shown_->held = false;
            if (releases_ != Releases::atOnce) late_.push_back({shown_, frame_, now_});
        }
        buffer->showing = buffer->held = true;
        buffer->handedOver = buffer->pixels();
        shown_ = buffer;
        // It answers the frame (done with it), unless it is stopped.
        if (releases_ != Releases::neverSilent) ++heard_;
    }
    // Every buffer the display holds, alive, still holds the pixels it was handed.
    std::string writtenWhileHeld() const {
        for (size_t i = 0; i < made.size(); ++i)
            if (const auto buffer = made[i].lock(); buffer && buffer->held && buffer->pixels() != buffer->handedOver)
                return "buffer " + std::to_string(i) + " was written while held";
        return "";
    }
    size_t alive() const {
        size_t n = 0;
        for (const auto& buffer : made) n += !buffer.expired();
        return n;
    }

    std::vector<std::weak_ptr<FakeBuffer>> made;
    // Times the pool told it every buffer was held.
    int told = 0;
    // It reads nothing: no buffer is to be made.
    bool stopped = false;

private:
    struct Replaced {
        std::weak_ptr<FakeBuffer> buffer;
        int frame;
        Instant at;
    };
    // Releases what was replaced at least `frames` frames ago.
    void releaseDue(int frames) {
        std::erase_if(late_, [&](const Replaced& r) {
            if (frame_ - r.frame < frames) return false;
            if (const auto buffer = r.buffer.lock()) buffer->held = false;
            return true;
        });
    }

    Releases releases_;
    int heldFor_;
    bool letsGoWhenTold_;
    std::shared_ptr<FakeBuffer> shown_;
    std::vector<Replaced> late_;
    uint64_t heard_ = 0;
    Instant now_{};
    int frame_ = 0;
};

void fill(pixman_image_t* image, const pixman_box32_t& box, uint32_t argb) {
    const pixman_color_t colour{uint16_t((argb >> 16 & 0xff) * 0x101), uint16_t((argb >> 8 & 0xff) * 0x101),
                                uint16_t((argb & 0xff) * 0x101), 0xffff};
    const pixman_rectangle16_t rectangle{int16_t(box.x1), int16_t(box.y1), uint16_t(box.x2 - box.x1),
                                         uint16_t(box.y2 - box.y1)};
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &colour, 1, &rectangle);
}

// One frame as the animation draws it: its band black where the last one was, its bar in a
// colour of the frame, a box that blends (read-modify-write) beside it; and, in rows of its
// own, a white bar moving on by a strip a frame, filled as the surface fills it (the strip it
// leaves black, the one it takes white) and told as fills.
struct Frame {
    pixman_box32_t erased, bar, blended;
    uint32_t colour;
};

Frame frameNumber(int n) {
    const int x = n * 5 % (kWidth - 10);
    return {{0, 0, kWidth, 8}, {x, 0, x + 6, 8}, {8, 20, 40, 30}, 0xff000000u | uint32_t(n * 0x010203)};
}

struct PoolRun {
    int frames;
    FakeDisplay display;
    BufferPool pool;
    PixmanImage expected;
    size_t mostAlive = 0;
    // Frames not handed over: the display held every buffer.
    int skipped = 0;
    // What changed since the last frame handed over.
    std::vector<pixman_box32_t> owed;
    explicit PoolRun(Releases releases, BufferPool::Limits limits = {}, int heldFor = 0, bool letsGoWhenTold = false)
        : frames(0), display(releases, heldFor, letsGoWhenTold), pool(display, kWidth, kHeight, limits),
          expected(pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, nullptr, 0)) {}

    // Draws frame n in the pool and in plain memory, hands the pool's latest buffer over, and
    // says how they differ.
    std::string draw(int n) {
        const Frame f = frameNumber(n);
        fill(pool.drawable(f.erased, PixelBuffer::Drawing::replace), f.erased, 0xff000000u);
        fill(expected.get(), f.erased, 0xff000000u);
        fill(pool.drawable(f.bar, PixelBuffer::Drawing::replace), f.bar, f.colour);
        fill(expected.get(), f.bar, f.colour);
        // A blend keeps what was there: of its box one row is repainted, another each frame,
        // and the rest must hold what earlier frames left.
        const int row = f.blended.y1 + n % (f.blended.y2 - f.blended.y1);
        const pixman_box32_t part{f.blended.x1 + n % 7, row, f.blended.x2, row + 1};
        fill(pool.drawable(f.blended, PixelBuffer::Drawing::blend), part, f.colour ^ 0x00ffffffu);
        fill(expected.get(), part, f.colour ^ 0x00ffffffu);
        const auto barAt = [](int k) { return k < 0 ? -100 : k * 3 % (kWidth - 12); };
        const int was = barAt(n - 1), now = barAt(n);
        std::vector<FilledBox> told;
        if (was >= 0 && now > was) {
            told = {{{was, 32, now, 40}, 0xff000000u}, {{was + 8, 32, now + 8, 40}, 0xffffffffu}};
        } else {
            if (was >= 0) told.push_back({{was, 32, was + 8, 40}, 0xff000000u});
            told.push_back({{now, 32, now + 8, 40}, 0xffffffffu});
        }
        for (const auto& t : told) {
            pool.fill(t.box, t.pixel);
            fill(expected.get(), t.box, t.pixel);
        }
        // A skipped frame's boxes are owed, as the hosts owe them: the next present tells them.
        owed.insert(owed.end(), {f.erased, f.blended});
        for (const auto& t : told) owed.push_back(t.box);
        const auto latest = std::static_pointer_cast<FakeBuffer>(pool.latest());
        mostAlive = std::max(mostAlive, display.alive());
        if (!latest) {
            ++skipped;
            display.frameGoesBy();
            return display.writtenWhileHeld();
        }
        display.handOver(latest);
        pool.presentedWhole(owed);
        owed.clear();
        pool.presentedFills(told);
        mostAlive = std::max(mostAlive, display.alive());
        display.frameGoesBy();
        if (std::memcmp(pixman_image_get_data(latest->image()), pixman_image_get_data(expected.get()),
                        size_t(kWidth) * kHeight * 4) != 0)
            return "frame " + std::to_string(n) + " handed over other pixels than were drawn";
        return display.writtenWhileHeld();
    }
};

struct Case {
    const char* name;
    Releases releases;
    // Buffers alive at most, and made in all, over 40 frames; frames skipped.
    size_t mostAlive, mostMade;
    int skipped;
};

TEST(BufferPool, DrawsIntoBuffersTheDisplayIsNotReadingAndBringsThemUpToDate) {
    constexpr int kFrames = 40;
    const std::vector<Case> cases{
        // The one shown and the one drawn into.
        {"releases at once", Releases::atOnce, 2, 2, 0},
        {"releases a frame late", Releases::aFrameLate, 2, 2, 0},
        // A third while the second waits for its release, none skipped.
        {"releases two frames late", Releases::twoFramesLate, 3, 3, 0},
        // Three held from the fourth frame: the frames of the patience (10) are skipped, drawn
        // aside; then a fourth, and then, since it answers, a fresh buffer each frame, the one
        // held longest let go, until it releases them all and they are drawn into again.
        {"holds every buffer a while", Releases::heldAWhile, 4, kHeldFrames - 10, 10},
        // The same without the release.
        {"never releases, answers every frame", Releases::neverAnswering, 4, kFrames - 10, 10},
        // Stopped: a fresh buffer each patience, the frames between skipped (3 x 11 + 4 past
        // the first three).
        {"never releases, silent", Releases::neverSilent, 4, 3 + 3, 3 * 10 + 4},
    };
    for (const auto& c : cases) {
        PoolRun run(c.releases);
        for (int n = 0; n < kFrames; ++n) {
            const std::string fault = run.draw(n);
            ASSERT_EQ(fault, "") << c.name;
        }
        EXPECT_EQ(run.mostAlive, c.mostAlive) << c.name;
        EXPECT_LE(run.display.made.size(), c.mostMade) << c.name;
        EXPECT_EQ(run.skipped, c.skipped) << c.name;
        EXPECT_LE(run.pool.buffers(), BufferPool::Limits{}.most) << c.name;
        EXPECT_EQ(run.display.told, 0) << c.name;
    }
}

// Buffers made while the display held every one (a storm of resizes, a slow stretch) go once
// it lets go of them and the frames do without them, and the pictures stay right meanwhile.
TEST(BufferPool, BuffersTheFramesNoLongerNeedGo) {
    struct SurplusCase {
        const char* name;
        Releases releases;
        int heldFor;
        BufferPool::Limits limits;
        size_t atMost;
    };
    const std::vector<SurplusCase> cases{
        // Shown one and the one drawn into, once the display releases each as it is replaced.
        {"held a while, then released", Releases::heldAWhile, 0, {3, 4, true, true}, 2},
        // A display that holds each buffer five frames keeps the six it needs in turn; one
        // that never holds any, the one drawn into again each frame.
        {"copies, held five frames", Releases::copies, 5, {8, 8, false, true}, 6},
        {"copies, never held", Releases::copies, -1, {8, 8, false, true}, 1},
    };
    for (const auto& c : cases) {
        PoolRun run(c.releases, c.limits, c.heldFor);
        for (int n = 0; n < 60; ++n) ASSERT_EQ(run.draw(n), "") << c.name;
        EXPECT_LE(run.pool.buffers(), c.atMost) << c.name;
    }
}

constexpr int kNever = 1000;

struct CopyCase {
    const char* name;
    // The frames after the one it was handed over in that the display holds a buffer (-1:
    // none, plain memory the display is sent); the pool's most, made as they are needed.
    int heldFor;
    size_t most;
    bool letsGoWhenTold;
    // Buffers made, and frames skipped, of forty.
    size_t made;
    int skipped;
    bool stopped = false;
};

// A display that copies what it is handed and then lets go of the buffer (an X server's
// presents, IdleNotify after the copy at the refresh; its puts, held until their completion):
// as many buffers as the frames in flight need, up to a most a memory bound sets; past it the
// frames are drawn aside and skipped, and no buffer is let go of behind the display's back.
TEST(BufferPool, ADisplayThatCopiesGetsAsManyBuffersAsTheFramesInFlightUpToTheMost) {
    constexpr int kFrames = 40;
    const std::vector<CopyCase> cases{
        {"never held (plain memory)", -1, 8, false, 1, 0},
        {"held for its frame", 0, 4, false, 1, 0},
        {"held for the next frame", 1, 4, false, 2, 0},
        {"held three frames", 3, 4, false, 4, 0},
        // Four in flight, then two frames skipped until the first is let go: every six frames.
        {"held five frames, four at most", 5, 4, false, 4, 6 * 2},
        {"held five frames, room for eight", 5, 8, false, 6, 0},
        {"never let go, four at most", kNever, 4, false, 4, kFrames - 4},
        {"never let go, one at most", kNever, 1, false, 1, kFrames - 1},
        {"never let go, asked for more than the pool has", kNever, 100, false, BufferPool::kMaxBuffers,
         int(kFrames - BufferPool::kMaxBuffers)},
        // Stopped after the first buffer was made: no other is asked for.
        {"stopped", kNever, 4, false, 1, kFrames - 1, true},
        // Told every frame from the fifth; the tenth finds the first held for the patience (10
        // frames), and the display lets go of all four: six frames skipped in each ten.
        {"lets go when told, past the patience", kNever, 4, true, 4, 4 * 6},
    };
    for (const auto& c : cases) {
        PoolRun run(Releases::copies, {c.most, c.most, false}, c.heldFor, c.letsGoWhenTold);
        run.display.stopped = c.stopped;
        for (int n = 0; n < kFrames; ++n) {
            const std::string fault = run.draw(n);
            ASSERT_EQ(fault, "") << c.name;
        }
        EXPECT_EQ(run.display.made.size(), c.made) << c.name;
        EXPECT_EQ(run.skipped, c.skipped) << c.name;
        // Told each time a frame found them all held, before drawing went aside.
        EXPECT_EQ(run.display.told > 0, c.skipped > 0) << c.name;
    }
}

// A buffer the display has let go of is brought up to date with only what it lacks: what was
// drawn since it was current, or, while each present hands over the whole picture, only what
// those presents changed. The test paints the released buffer a colour of its own behind the
// pool's back: what the pool copies in covers it, the rest shows it.
TEST(BufferPool, AReusedBufferIsBroughtUpToDateWithTheBoxesChangedSince) {
    constexpr uint32_t kRed = 0xffff0000u, kGreen = 0xff00ff00u, kWhite = 0xffffffffu, kMark = 0xff0000ffu;
    const pixman_box32_t first{0, 0, 10, 10}, second{20, 0, 40, 10}, third{0, 30, 10, 40};
    struct ReuseCase {
        const char* name;
        bool whole;
        // What the reused buffer gets copied in: the second frame's box, or what it changed.
        pixman_box32_t copied;
    };
    const std::vector<ReuseCase> cases{
        {"drawn since", false, second},
        {"presents of the whole picture: what they changed", true, {20, 0, 30, 10}},
    };
    for (const auto& c : cases) {
        FakeDisplay display(Releases::atOnce);
        BufferPool pool(display, kWidth, kHeight);
        const auto frame = [&](const pixman_box32_t& box, uint32_t colour, const pixman_box32_t& changed) {
            fill(pool.drawable(box, PixelBuffer::Drawing::replace), box, colour);
            const auto latest = std::static_pointer_cast<FakeBuffer>(pool.latest());
            display.handOver(latest);
            const std::vector<pixman_box32_t> boxes{changed};
            if (c.whole)
                pool.presentedWhole(boxes);
            else
                pool.presented(boxes);
            return latest;
        };
        const auto reused = frame(first, kRed, first);
        // The second frame paints a box of which only part changes (it was green already).
        fill(pool.drawable(second, PixelBuffer::Drawing::replace), second, kGreen);
        frame(second, kGreen, c.copied);
        ASSERT_TRUE(reused->writable()) << c.name;
        fill(reused->image(), {0, 0, kWidth, kHeight}, kMark);
        ASSERT_EQ(frame(third, kWhite, third), reused) << c.name;
        const auto pixels = reused->pixels();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const auto inside = [&](const pixman_box32_t& b) { return x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2; };
                const uint32_t want = inside(third) ? kWhite : inside(c.copied) ? kGreen : kMark;
                ASSERT_EQ(pixels[size_t(y * kWidth + x)], want) << c.name << " at " << x << "," << y;
            }
    }
}

// Where a present told the colour of a box, a buffer that lacks a box inside it is filled with
// that colour instead of copied; one only partly told, or drawn into after it was told, is
// copied. A fill beside a lacking box told its colour, with the same rows or columns, fills
// that box too, in the same call; one of another colour or not quite beside it leaves the box
// to be brought in on its own. Marked behind the pool's back as above.
TEST(BufferPool, AReusedBufferIsFilledWhereAPresentToldTheColour) {
    constexpr uint32_t kRed = 0xffff0000u, kGreen = 0xff00ff00u, kWhite = 0xffffffffu, kMark = 0xff0000ffu;
    const pixman_box32_t first{0, 0, 10, 10}, changed{20, 0, 30, 10}, inner{24, 2, 26, 8};
    struct FillCase {
        const char* name;
        std::vector<FilledBox> told;
        // Drawn after the present told its fills, before the buffer was handed over.
        bool drawnAfter;
        // The pixels the reused buffer is brought up to date with, filled and copied, and of
        // those filled, the ones filled along with the next frame's fill of `box`.
        uint64_t filled, copied, joined = 0;
        pixman_box32_t box = {0, 30, 10, 40};
        uint32_t colour = 0xffffffffu;
    };
    const std::vector<FillCase> cases{
        {"nothing told", {}, false, 0, 100},
        {"the changed box told one colour", {{changed, kGreen}}, false, 100, 0},
        {"a colour told of the box it lies in", {{{10, 0, 40, 10}, kGreen}}, false, 100, 0},
        {"a colour told of part of it", {{{20, 0, 25, 10}, kGreen}}, false, 0, 100},
        {"drawn into after it was told", {{changed, kGreen}}, true, 0, 100},
        {"its colour filled on its right", {{changed, kGreen}}, false, 100, 0, 100, {30, 0, 40, 10}, kGreen},
        {"its colour filled on its left", {{changed, kGreen}}, false, 100, 0, 100, {10, 0, 20, 10}, kGreen},
        {"its colour filled below it", {{changed, kGreen}}, false, 100, 0, 100, {20, 10, 30, 25}, kGreen},
        {"its colour beside it, told of a larger box", {{{10, 0, 40, 10}, kGreen}}, false, 100, 0, 100,
         {30, 0, 40, 10}, kGreen},
        {"another colour beside it", {{changed, kGreen}}, false, 100, 0, 0, {30, 0, 40, 10}, kWhite},
        {"its colour beside it over fewer rows", {{changed, kGreen}}, false, 100, 0, 0, {30, 0, 40, 8}, kGreen},
        {"its colour a column apart", {{changed, kGreen}}, false, 100, 0, 0, {31, 0, 40, 10}, kGreen},
        {"its colour beside it, nothing told", {}, false, 0, 100, 0, {30, 0, 40, 10}, kGreen},
    };
    for (const auto& c : cases) {
        FakeDisplay display(Releases::atOnce);
        BufferPool pool(display, kWidth, kHeight);
        PixmanImage expected(pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, nullptr, 0));
        const auto draw = [&](const pixman_box32_t& box, uint32_t colour) {
            pool.fill(box, colour);
            fill(expected.get(), box, colour);
        };
        const auto handOver = [&](const pixman_box32_t& box) {
            const auto latest = std::static_pointer_cast<FakeBuffer>(pool.latest());
            display.handOver(latest);
            pool.presentedWhole(std::vector<pixman_box32_t>{box});
            return latest;
        };
        draw(first, kRed);
        const auto reused = handOver(first);
        draw({20, 0, 40, 10}, kGreen);
        pool.presentedFills(c.told);
        if (c.drawnAfter) draw(inner, kRed);
        handOver(changed);
        ASSERT_TRUE(reused->writable()) << c.name;
        fill(reused->image(), {0, 0, kWidth, kHeight}, kMark);
        const auto before = pool.broughtUpToDate();
        draw(c.box, c.colour);
        ASSERT_EQ(handOver(c.box), reused) << c.name;
        EXPECT_EQ(pool.broughtUpToDate().filled - before.filled, c.filled) << c.name;
        EXPECT_EQ(pool.broughtUpToDate().copied - before.copied, c.copied) << c.name;
        EXPECT_EQ(pool.broughtUpToDate().joined - before.joined, c.joined) << c.name;
        const auto pixels = reused->pixels();
        const auto* want = pixman_image_get_data(expected.get());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const auto inside = [&](const pixman_box32_t& b) { return x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2; };
                const size_t at = size_t(y * kWidth + x);
                ASSERT_EQ(pixels[at], inside(c.box) || inside(changed) ? want[at] : kMark)
                    << c.name << " at " << x << "," << y;
            }
    }
}

}  // namespace
