// The one interface between the Toolbox and the outside world: the main screen's surface,
// presenting parts of it, input, the clock and the cursor.
#pragma once

#include <pixman.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>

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
    uint8_t character;  // MacRoman-ish: ASCII, or a control code for Return, Escape, ...
    HostModifiers modifiers;
};

struct MouseInput {
    enum class Phase { down, up, move } phase;
    int x, y;  // main-screen coordinates
    HostModifiers modifiers;
};

struct QuitRequest {};

using HostInput = std::variant<KeyInput, MouseInput, QuitRequest>;

class Host {
public:
    virtual ~Host() = default;

    // The full-screen surface on the main display, x8r8g8b8, owned by the host.
    virtual pixman_image_t* screen() = 0;
    // Puts exactly these rectangles of the surface on the display.
    virtual void present(std::span<const pixman_box32_t> boxes) = 0;

    // Returns the next input, or nothing once the deadline has passed. Blocks in between.
    virtual std::optional<HostInput> waitInput(std::optional<Instant> deadline) = 0;
    virtual Instant now() const = 0;
    // True once no input can come any more (a scripted host at the end of its script), so
    // that loops waiting for a mouse release or a key end instead of waiting for ever.
    virtual bool inputExhausted() const { return false; }

    virtual void setCursorVisible(bool visible) = 0;
    // Leaves the outside world as it was before the program: cursor shown, window gone.
    virtual void restore() = 0;
};

}  // namespace toolbox
