// A port's pixels on Wayland: the pool of wl_buffers that hold them (host/BufferPool), as many
// as the compositor makes necessary, none drawn into while the compositor may read it.
#pragma once

#include <pixman.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/BufferPool.h"
#include "host/Poller.h"
#include "host/SharedMemory.h"
#include "host/wayland/WaylandConnection.h"
#include "host/wayland/WaylandHandles.h"
#include "quickdraw/PixelBuffer.h"
#include "quickdraw/PixmanImage.h"
#include "quickdraw/Region.h"

namespace toolbox {

// One wl_buffer: x8r8g8b8 pixels in a memfd of its own that the compositor maps too, and
// whether the compositor may be reading them.
class ShmBuffer final : public PoolBuffer {
public:
    // Throws std::bad_alloc when the memory cannot be had; ends the process with one line when
    // no descriptor can be had for it.
    ShmBuffer(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* get() const { return buffer_.get(); }
    pixman_image_t* image() const override { return image_.get(); }
    int width() const { return pixman_image_get_width(image_.get()); }
    int height() const { return pixman_image_get_height(image_.get()); }

    // Attached to the surface; committed, the compositor reads it until it releases it. A
    // buffer replaced before its commit was never the compositor's.
    void attach() { shown_ = true; }
    void committed() { held_ = true; }
    // Another buffer took its place on the surface; the compositor still holds it until release.
    void replaced() { shown_ = false; }
    // Safe to draw into: the compositor has let go of it, and the surface does not show it
    // (what the surface shows is also what a new picture is completed from).
    bool writable() const override { return !held_ && !shown_; }
    bool shown() const override { return shown_; }

private:
    static void release(void* buffer, wl_buffer*);

    std::unique_ptr<SharedMemory> memory_;
    WlBuffer buffer_;
    PixmanImage image_;
    bool held_ = false;
    bool shown_ = false;
};

class WaylandPixels final : public PixelBuffer {
public:
    // `id` tells this buffer from every other one the host made, past or present.
    WaylandPixels(WaylandConnection& wayland, int width, int height, uint64_t id)
        : buffers_(wayland), pool_(buffers_, width, height), poller_(wayland.poller()), id_(id) {}

    pixman_image_t* drawable() override { return drawable({0, 0, width(), height()}, Drawing::blend); }
    pixman_image_t* drawable(const pixman_box32_t& area, Drawing drawing) override {
        // Drawing never waits for the compositor, which the poller's waits are.
        Poller::NoWaits noWaits(poller_);
        return pool_.drawable(area, drawing);
    }
    pixman_image_t* image() const override { return pool_.image(); }
    void fill(const pixman_box32_t& area, uint32_t pixel) override {
        Poller::NoWaits noWaits(poller_);
        pool_.fill(area, pixel);
    }

    int width() const { return pool_.width(); }
    int height() const { return pool_.height(); }
    uint64_t id() const { return id_; }

    // The buffer that holds the latest pixels, complete, to be attached to the surface; null
    // while the compositor holds every one (the present is skipped).
    std::shared_ptr<ShmBuffer> latest() { return std::static_pointer_cast<ShmBuffer>(pool_.latest()); }
    std::span<const pixman_box32_t> unpresented() const { return pool_.unpresented(); }
    void presented(std::span<const pixman_box32_t> shown) { pool_.presented(shown); }
    void presentedWhole(std::span<const pixman_box32_t> changed) { pool_.presentedWhole(changed); }
    void presentedFills(std::span<const FilledBox> fills) { pool_.presentedFills(fills); }

private:
    // The pool's buffers are wl_shm buffers, and the compositor's events are what it hears.
    class ShmBuffers final : public PoolDisplay {
    public:
        explicit ShmBuffers(WaylandConnection& wayland) : wayland_(wayland) {}
        std::shared_ptr<PoolBuffer> make(int width, int height) override {
            return std::make_shared<ShmBuffer>(wayland_.shm(), width, height);
        }
        Instant now() const override { return std::chrono::steady_clock::now(); }
        uint64_t heard() const override { return wayland_.heard(); }

    private:
        WaylandConnection& wayland_;
    };

    ShmBuffers buffers_;
    BufferPool pool_;
    Poller& poller_;
    uint64_t id_;
};

}  // namespace toolbox
