// The one interface between the Toolbox and the outside world: the main screen, pixel
// memory the display can read, presenting parts of it, input, the clock and the cursor.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/ErrorLine.h"
#include "quickdraw/Box.h"
#include "quickdraw/PixelBuffer.h"
#include "quickdraw/Scale.h"

namespace toolbox {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

// Modifier keys as the host sees them; the event layer maps them onto the Toolbox's bits.
struct HostModifiers {
    bool command = false;  // Ctrl or Super
    bool option = false;   // Alt
    bool shift = false;
};

struct KeyInput {
    enum class Phase { down, repeat, up } phase;
    uint8_t character;  // the Toolbox's Roman character set: ASCII, or a control code for Return, Escape, ...
    HostModifiers modifiers;
};

struct MouseInput {
    enum class Phase { down, up, move } phase;
    int x, y;  // main-screen coordinates, in points
    HostModifiers modifiers;
};

struct QuitRequest {};

// The main screen has a new size or scale (a monitor changed, the window manager resized the
// full-screen window, the output's scale changed). Whatever the host showed is lost:
// everything is presented again. In points.
struct ScreenChange {
    int width, height;
    Scale scale{};
};

// The display lost what it showed of this area (screen coordinates, in points): present it
// again.
struct Exposure {
    int x, y, width, height;
};

using HostInput = std::variant<KeyInput, MouseInput, QuitRequest, ScreenChange, Exposure>;

class Host : public PixelAllocator {
public:
    // The main screen's size in points; its top-left corner is (0, 0).
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    // Device pixels per point on the main screen's output. Buffers (`allocate`) and what is
    // presented from them are in device pixels; everything else the host says is in points.
    virtual Scale scale() const { return {}; }

    // Puts the boxes (screen coordinates, device pixels) on the display, each taken from
    // `source` placed with its top-left corner at (x, y) on the screen; the source is a buffer
    // this host allocated. What lies outside the boxes stays as it was shown.
    virtual void present(PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) = 0;
    // present(), where the boxes are all that changed: outside them, the source's pixels are
    // as the display last took them from it. A host that shows whole buffers can then show
    // the source's own, as it is, though more of it was written than changed.
    virtual void presentChanges(PixelBuffer& source, int x, int y, std::span<const pixman_box32_t> boxes) {
        present(source, x, y, boxes);
    }
    // A present of changes told apart by what the source's colours are known to be: each of
    // `fills` is all its pixel (x8r8g8b8) in the source, and `pixels` are the rest (which may
    // overlap the fills, never leave a part out). Together they cover `boxes`, as far as those
    // lie on the source: what presentChanges() would be given.
    struct SortedChanges {
        std::span<const pixman_box32_t> boxes;
        std::span<const FilledBox> fills;
        std::span<const pixman_box32_t> pixels;
    };
    // presentChanges(), with the changes told apart. A host that can have the display fill a
    // box with one colour (a request that carries no pixels) may send `fills` that way and
    // take only `pixels` from the source; the source's pixels are right everywhere all the
    // same. By default every box goes as pixels.
    virtual void presentSorted(PixelBuffer& source, int x, int y, const SortedChanges& changes) {
        presentChanges(source, x, y, changes.boxes);
    }
    // The colour the main screen shows of itself where nothing has been presented: when it
    // first shows, and where the display lost what it showed (an Exposure). An X window's
    // background is that, painted by the server. Nothing when the host shows no colour of its
    // own there. A present of just that colour over a screen that shows only it is left out.
    virtual std::optional<uint32_t> background() const { return std::nullopt; }

    // What is presented from here to `endFrame` is the frame of this moment: the deadline of
    // the timer whose routine draws it. A host that presents on the display's refresh shows it
    // on the refresh that moment falls in; a present outside a frame (an update, a menu) goes
    // at once.
    virtual void beginFrame(Instant moment) { (void)moment; }
    virtual void endFrame() {}

    // Returns the next input, or nothing once the deadline has passed. Blocks in between.
    virtual std::optional<HostInput> waitInput(std::optional<Instant> deadline) = 0;
    virtual Instant now() const = 0;
    // True once no input can come any more (a scripted host at the end of its script), so
    // that loops waiting for a mouse release or a key end instead of waiting for ever.
    virtual bool inputExhausted() const { return false; }

    virtual void setCursorVisible(bool visible) = 0;
    // The program's icon, `width` x `height` pixels a8r8g8b8 row by row, for the desktop's
    // task list and window switcher. A host with no way to show one leaves it out.
    virtual void setIcon(int width, int height, std::span<const uint32_t> pixels) {
        (void)width, (void)height, (void)pixels;
    }
    // Leaves the outside world as it was before the program: cursor shown, window gone.
    virtual void restore() = 0;
};

// A host presents only pixels it allocated itself, whose type it knows: a buffer from another
// allocator is a programming error, ended here with one line rather than read as the wrong
// type further on.
//
// `buffer` as the host's own type `Own`; fatal, naming the host (`host`: "X11"), when it is not one.
template <typename Own>
Own& ownPixels(PixelBuffer& buffer, std::string_view host) {
    if (auto* own = dynamic_cast<Own*>(&buffer)) return *own;
    fatal("the " + std::string(host) + " host was asked to present pixels another allocator made");
}

}  // namespace toolbox
