// The full-screen window on the main monitor, mapped as it is made, black and with no cursor:
// how it presents itself to window managers (EWMH and ICCCM), its invisible cursor, its focus,
// and the window manager's requests. Or a window another program made and handed over (a
// screen saver's), drawn into as its owner keeps it: its cursor, place, stacking, focus and
// properties stay the owner's.
#pragma once

#include <xcb/xcb.h>
#include <pixman.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>
#include <string>

#include "host/x11/X11Connection.h"

namespace toolbox {

// The program's icon in the sizes task lists and window switchers pick from (16, 32, 48, 64 and
// 128 pixels square), as _NET_WM_ICON holds them: one after the other, each its width, its
// height and its pixels. A switcher that finds its size scales nothing, so nothing is blurred.
//
// Each size drawn from the one picture `width` x `height` (a8r8g8b8, row by row) by nearest
// neighbour: a pixel takes the colour of the source pixel under its centre. At a whole multiple
// (32 to 64 or 128) every source pixel becomes a square of them; at 1.5 (32 to 48) source pixels
// alternate between one and two pixels wide, and at a half (32 to 16) every second is kept: no
// colour is made that the picture does not have, so every edge stays sharp.
std::vector<uint32_t> iconSizes(int width, int height, std::span<const uint32_t> pixels);

class X11Window {
public:
    // The atoms a window of our own is described by (its properties, the window manager's
    // messages), asked for with start-up's first questions so that they are answered by the
    // time it is made.
    using Names = std::array<xcb_intern_atom_cookie_t, 10>;
    static Names askNames(X11Connection& x);
    // Null with the reason when the screen offers no x8r8g8b8 visual, or the server refused
    // to make the window or what it needs.
    static std::unique_ptr<X11Window> make(X11Connection& x, const pixman_box32_t& where, const Names& names,
                                           std::string& cause);
    // Null with the reason when the window does not exist or its pixels are not x8r8g8b8.
    // `size` is set to its size.
    static std::unique_ptr<X11Window> adopt(X11Connection& x, xcb_window_t window, pixman_box32_t& size,
                                            std::string& cause);
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    xcb_window_t id() const { return window_; }
    xcb_gcontext_t gc() const { return gc_; }
    uint8_t depth() const { return depth_; }
    bool handedOver() const { return !owned_; }
    // A fault the server reported that says the window is gone.
    bool goneBy(const xcb_generic_error_t& error) const;

    void moveTo(const pixman_box32_t& where);
    void setCursorVisible(bool visible);
    // _NET_WM_ICON: the picture (a8r8g8b8, row by row) in the usual sizes (iconSizes).
    void setIcon(int width, int height, std::span<const uint32_t> pixels);
    // Takes the keyboard: with no window manager nobody else gives it to us.
    void focus();

    // A window manager's message: true when it asks the window to close. Pings are answered.
    bool closeRequested(const xcb_client_message_event_t& message);

private:
    X11Window(X11Connection& x) : x_(x) {}
    bool create(const pixman_box32_t& where, const Names& names, std::string& cause);
    bool take(xcb_window_t window, pixman_box32_t& size, std::string& cause);
    void describe(const Names& names);

    X11Connection& x_;
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_ = 0;
    xcb_cursor_t blank_ = 0;
    xcb_colormap_t colormap_ = 0;
    uint8_t depth_ = 24;
    bool cursorVisible_ = true;
    bool owned_ = true;
    xcb_atom_t protocols_ = 0, deleteWindow_ = 0, ping_ = 0, icon_ = 0;
};

}  // namespace toolbox
