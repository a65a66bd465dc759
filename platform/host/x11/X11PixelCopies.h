// A port's pixels on an X server that presents them: as many copies, pixmaps over shared
// memory, as the frames in flight need, so that drawing goes into one the server is not
// reading while the others wait for their IdleNotify. Over a slow link a present's IdleNotify
// comes a round trip late, and with one copy each frame would wait for it. Elsewhere (puts,
// from shared memory or sent with the pixels) one copy, which waits as X11Pixels says.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/CopyChoice.h"
#include "host/x11/X11Connection.h"
#include "host/x11/X11Pixels.h"
#include "quickdraw/PixelBuffer.h"

namespace toolbox {

class X11PixelCopies final : public PixelBuffer {
public:
    // As X11Pixels takes them; more than one copy only where the pixels are presented.
    X11PixelCopies(X11Connection& x, X11PresentState& presents, X11PutState& puts, int width, int height, X11Pixels::Sharing sharing, uint8_t pixmapDepth);

    pixman_image_t* drawable() override;
    pixman_image_t* drawable(const pixman_box32_t& area, Drawing drawing) override;
    pixman_image_t* image() const override { return current().image(); }

    // The copy drawn into last, which holds the latest pixels.
    X11Pixels& current() const { return copy(pool_.current()); }
    // Drawing went aside, into memory the server is never given, as it holds every copy:
    // the frame is not to be sent until a copy is let go.
    bool drawnAside() const { return pool_.current() == CopyChoice::kAside; }
    X11Pixels::Sharing sharing() const { return copies_.front()->sharing(); }

private:
    X11Pixels& copy(size_t i) const { return i == CopyChoice::kAside ? *aside_ : *copies_[i]; }
    // Where every copy is held: aside, in plain memory; and once the longest held has been
    // held past the patience, Present is taken as silent, as a wait that ran out would.
    size_t drawAside();

    X11Connection& x_;
    X11PresentState& presents_;
    X11PutState& puts_;
    int width_, height_;
    X11Pixels::Sharing sharing_;
    uint8_t pixmapDepth_;
    std::vector<std::unique_ptr<X11Pixels>> copies_;
    std::unique_ptr<X11Pixels> aside_;
    CopyChoice pool_;
};

}  // namespace toolbox
