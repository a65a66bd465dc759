#include "host/x11/X11Window.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <vector>

namespace toolbox {

namespace {

constexpr std::array kSizes{16, 32, 48, 64, 128};

constexpr std::array kNames{"WM_PROTOCOLS",   "WM_DELETE_WINDOW", "_NET_WM_PING",  "_NET_WM_STATE",
                            "_NET_WM_STATE_FULLSCREEN", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID",
                            "_NET_WM_ICON", "_NET_WM_BYPASS_COMPOSITOR"};
static_assert(kNames.size() == std::tuple_size_v<X11Window::Names>);

// The source pixel under the centre of pixel `at` of `to`, in a row or column of `from`.
int sourceOf(int at, int to, int from) { return ((2 * at + 1) * from) / (2 * to); }

}  // namespace

std::vector<uint32_t> iconSizes(int width, int height, std::span<const uint32_t> pixels) {
    std::vector<uint32_t> property;
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return property;
    for (const int size : kSizes) {
        property.push_back(uint32_t(size));
        property.push_back(uint32_t(size));
        for (int y = 0; y < size; ++y) {
            const auto row = pixels.subspan(size_t(sourceOf(y, size, height)) * size_t(width), size_t(width));
            for (int x = 0; x < size; ++x) property.push_back(row[size_t(sourceOf(x, size, width))]);
        }
    }
    return property;
}

namespace {

bool likePorts(const xcb_visualtype_t& t) {
    return t._class == XCB_VISUAL_CLASS_TRUE_COLOR && t.red_mask == 0xFF0000 && t.green_mask == 0xFF00 &&
           t.blue_mask == 0xFF;
}

// A TrueColor visual whose pixels are x8r8g8b8, as the ports' are, preferring the root's.
const xcb_visualtype_t* findVisual(const xcb_screen_t* screen, uint8_t& depth) {
    const xcb_visualtype_t* found = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        if (d.data->depth != 24 && d.data->depth != 32) continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            const auto* t = v.data;
            if (!likePorts(*t)) continue;
            if (t->visual_id == screen->root_visual) {
                depth = d.data->depth;
                return t;
            }
            if (!found && d.data->depth == 24) {
                depth = d.data->depth;
                found = t;
            }
        }
    }
    return found;
}

// The visual of that id, with its depth: its pixels are as ports' when it is x8r8g8b8 in 24
// bits (32 bits would show what ports leave in the top byte as alpha).
const xcb_visualtype_t* visualOf(const xcb_screen_t* screen, xcb_visualid_t id, uint8_t& depth) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == id) {
                depth = d.data->depth;
                return v.data;
            }
    return nullptr;
}

std::string hex(uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
}

// The protocol's names of the errors a request that makes something may get.
std::string errorName(uint8_t code) {
    switch (code) {
    case XCB_ALLOC: return "BadAlloc";
    case XCB_ID_CHOICE: return "BadIDChoice";
    case XCB_VALUE: return "BadValue";
    case XCB_MATCH: return "BadMatch";
    case XCB_WINDOW: return "BadWindow";
    case XCB_PIXMAP: return "BadPixmap";
    case XCB_DRAWABLE: return "BadDrawable";
    case XCB_COLORMAP: return "BadColormap";
    case XCB_CURSOR: return "BadCursor";
    case XCB_LENGTH: return "BadLength";
    case XCB_IMPLEMENTATION: return "BadImplementation";
    default: return "error " + std::to_string(code);
    }
}

// A request that makes something the window needs, sent checked, and what it makes.
struct Made {
    xcb_void_cookie_t request;
    const char* what;
};

// Empty when the server made every one of `made`; otherwise the line that says which it
// refused, and how. The server answers in order: once a reply to a later request has been
// read, xcb knows each answer already and asks nothing more; otherwise its first check asks
// once (GetInputFocus) for them all.
std::string refusal(xcb_connection_t* c, std::span<const Made> made) {
    for (const auto& m : made)
        if (const XcbReply<xcb_generic_error_t> error(xcb_request_check(c, m.request)); error)
            return std::string("the X server refused to make ") + m.what + " (" + errorName(error->error_code) + ")";
    return {};
}

}  // namespace

std::unique_ptr<X11Window> X11Window::adopt(X11Connection& x, xcb_window_t window, pixman_box32_t& size,
                                            std::string& cause) {
    std::unique_ptr<X11Window> adopted(new X11Window(x));
    if (!adopted->take(window, size, cause)) return nullptr;
    return adopted;
}

bool X11Window::take(xcb_window_t window, pixman_box32_t& size, std::string& cause) {
    xcb_connection_t* c = x_.get();
    owned_ = false;
    // Its size as the owner changes it, and its end. Chosen before its geometry is asked for:
    // a window that is there to answer will tell when it goes. Key and button presses stay
    // the owner's (only one client may take a window's buttons).
    uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // The mask is this client's one for the window: on the root it keeps the property changes
    // that tell the resources (and the scale) changed.
    if (window == x_.screen()->root) events |= XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &events);
    // Made before the questions, so that their answers tell whether it was.
    gc_ = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    const std::array made{Made{xcb_create_gc_checked(c, gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures),
                               "the graphics context of the window handed over"}};
    const auto geometryQuestion = xcb_get_geometry(c, window);
    const auto attributesQuestion = xcb_get_window_attributes(c, window);
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryQuestion, nullptr));
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesQuestion, nullptr));
    if (!geometry || !attributes) {
        cause = "the window " + hex(window) + " handed over does not exist";
        return false;
    }
    if (attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
        cause = "the window " + hex(window) + " handed over is InputOnly: it has no pixels to draw";
        return false;
    }
    const xcb_visualtype_t* visual = visualOf(x_.screen(), attributes->visual, depth_);
    if (!visual || !likePorts(*visual) || depth_ != 24 || geometry->depth != 24) {
        cause = "the window " + hex(window) + " handed over is not 24-bit TrueColor (depth " +
                std::to_string(geometry->depth) + "): its pixels cannot be drawn as they are";
        return false;
    }
    window_ = window;
    size = {0, 0, geometry->width, geometry->height};
    cause = refusal(c, made);
    return cause.empty();
}

bool X11Window::goneBy(const xcb_generic_error_t& error) const {
    return (error.error_code == XCB_WINDOW || error.error_code == XCB_DRAWABLE) && error.resource_id == window_;
}

X11Window::Names X11Window::askNames(X11Connection& x) {
    Names cookies;
    for (size_t i = 0; i < kNames.size(); ++i)
        cookies[i] = xcb_intern_atom(x.get(), 0, uint16_t(std::strlen(kNames[i])), kNames[i]);
    return cookies;
}

std::unique_ptr<X11Window> X11Window::make(X11Connection& x, const pixman_box32_t& where, const Names& names,
                                           std::string& cause) {
    std::unique_ptr<X11Window> window(new X11Window(x));
    if (!window->create(where, names, cause)) return nullptr;
    return window;
}

bool X11Window::create(const pixman_box32_t& where, const Names& names, std::string& cause) {
    xcb_connection_t* c = x_.get();
    const xcb_screen_t* screen = x_.screen();
    const xcb_visualtype_t* visual = findVisual(screen, depth_);
    if (!visual) {
        cause = "the X screen has no 24-bit TrueColor visual";
        return false;
    }
    // Each request that makes something the window needs is checked, all in one round
    // trip: a window the server refused would otherwise be a black screen for ever.
    std::vector<Made> made;
    window_ = xcb_generate_id(c);
    // Without a cursor of its own the window shows its parent's; this one has no pixels.
    const xcb_cursor_t blank = xcb_generate_id(c);
    const xcb_pixmap_t empty = xcb_generate_id(c);
    made.push_back({xcb_create_pixmap_checked(c, 1, empty, screen->root, 1, 1), "the invisible cursor's pixmap"});
    // A new pixmap's pixels are undefined; a mask bit left set would show one pixel.
    const xcb_gcontext_t clear = xcb_generate_id(c);
    const uint32_t zero = 0;
    made.push_back({xcb_create_gc_checked(c, clear, empty, XCB_GC_FOREGROUND, &zero),
                    "the invisible cursor's graphics context"});
    const xcb_rectangle_t pixel{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, empty, clear, 1, &pixel);
    xcb_free_gc(c, clear);
    made.push_back({xcb_create_cursor_checked(c, blank, empty, empty, 0, 0, 0, 0, 0, 0, 0, 0), "the invisible cursor"});
    xcb_free_pixmap(c, empty);
    blank_ = blank;

    // Black where nothing was presented yet, and no cursor: what the program shows first,
    // before it has drawn anything.
    uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_CURSOR;
    std::array<uint32_t, 5> values{screen->black_pixel, screen->black_pixel,
                                   XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                       XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                       XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_EXPOSURE |
                                       XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE,
                                   0, blank_};
    cursorVisible_ = false;
    if (visual->visual_id != screen->root_visual) {
        colormap_ = xcb_generate_id(c);
        made.push_back({xcb_create_colormap_checked(c, XCB_COLORMAP_ALLOC_NONE, colormap_, screen->root,
                                                    visual->visual_id),
                        "the window's colormap"});
        mask |= XCB_CW_COLORMAP;
        values[0] = values[1] = 0;
        values[3] = colormap_;
    } else {
        // The values go in the order of their bits: the cursor's follows the colormap's.
        values[3] = blank_;
    }
    made.push_back({xcb_create_window_checked(c, depth_, window_, screen->root, int16_t(where.x1),
                                              int16_t(where.y1), uint16_t(where.x2 - where.x1),
                                              uint16_t(where.y2 - where.y1), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                              visual->visual_id, mask, values.data()),
                    "the window"});
    gc_ = xcb_generate_id(c);
    const uint32_t noExposures = 0;
    made.push_back({xcb_create_gc_checked(c, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures),
                    "the window's graphics context"});
    describe(names);
    cause = refusal(c, made);
    if (!cause.empty()) return false;
    // Mapped now, not at the first frame: a window manager has start-up's time to place it,
    // and the first frame's band reaches a window already on the screen.
    xcb_map_window(c, window_);
    return true;
}

void X11Window::describe(const Names& names) {
    xcb_connection_t* c = x_.get();
    // Answered with start-up's first questions: read by now, no round trip here.
    std::array<xcb_atom_t, kNames.size()> atoms{};
    for (size_t i = 0; i < kNames.size(); ++i) {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, names[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    const auto [protocols, deleteWindow, ping, state, fullscreen, netName, utf8, pid, icon, bypass] = atoms;
    protocols_ = protocols, deleteWindow_ = deleteWindow, ping_ = ping, icon_ = icon;

    auto set = [&](xcb_atom_t property, xcb_atom_t type, uint8_t format, uint32_t count, const void* data) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, property, type, format, count, data);
    };
    // Named after the program, as the desktop knows it (its desktop entry, its icon).
    const std::string name = program_invocation_short_name;
    const std::string instanceAndClass = name + '\0' + name + '\0';
    set(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(name.size()), name.data());
    set(netName, utf8, 8, uint32_t(name.size()), name.data());
    set(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(instanceAndClass.size()), instanceAndClass.data());
    const std::array<xcb_atom_t, 2> wanted{deleteWindow, ping};
    set(protocols, XCB_ATOM_ATOM, 32, wanted.size(), wanted.data());
    // Full screen from the start: the window manager places it so when it maps it.
    set(state, XCB_ATOM_ATOM, 32, 1, &fullscreen);
    const uint32_t processId = uint32_t(getpid()), bypassCompositor = 1;
    set(pid, XCB_ATOM_CARDINAL, 32, 1, &processId);
    set(bypass, XCB_ATOM_CARDINAL, 32, 1, &bypassCompositor);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        set(XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, uint32_t(std::strlen(host)), host);
    // ICCCM's WM_HINTS: flags InputHint | StateHint, input true, state NormalState.
    const std::array<uint32_t, 9> hints{1 | 2, 1, 1, 0, 0, 0, 0, 0, 0};
    set(XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, hints.size(), hints.data());
}

X11Window::~X11Window() {
    xcb_connection_t* c = x_.get();
    xcb_free_gc(c, gc_);
    if (!owned_) return;
    xcb_destroy_window(c, window_);
    xcb_free_cursor(c, blank_);
    if (colormap_) xcb_free_colormap(c, colormap_);
}

void X11Window::moveTo(const pixman_box32_t& where) {
    if (!owned_) return;
    const std::array<uint32_t, 4> geometry{uint32_t(where.x1), uint32_t(where.y1), uint32_t(where.x2 - where.x1),
                                           uint32_t(where.y2 - where.y1)};
    xcb_configure_window(x_.get(), window_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         geometry.data());
}

void X11Window::setIcon(int width, int height, std::span<const uint32_t> pixels) {
    if (!owned_) return;
    // Every size and its pixels in one property, set in one request: a window manager never
    // reads a half of it.
    const std::vector<uint32_t> property = iconSizes(width, height, pixels);
    xcb_change_property(x_.get(), XCB_PROP_MODE_REPLACE, window_, icon_, XCB_ATOM_CARDINAL, 32,
                        uint32_t(property.size()), property.data());
}

void X11Window::setCursorVisible(bool visible) {
    if (!owned_ || visible == cursorVisible_) return;
    cursorVisible_ = visible;
    const uint32_t cursor = visible ? uint32_t(XCB_CURSOR_NONE) : blank_;
    xcb_change_window_attributes(x_.get(), window_, XCB_CW_CURSOR, &cursor);
}

void X11Window::focus() {
    if (!owned_) return;
    // Back to whatever the pointer is over when this window goes, not to nobody.
    xcb_set_input_focus(x_.get(), XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
}

bool X11Window::closeRequested(const xcb_client_message_event_t& message) {
    if (message.type != protocols_ || message.format != 32) return false;
    const xcb_atom_t protocol = message.data.data32[0];
    if (protocol == deleteWindow_) return true;
    if (protocol == ping_) {
        xcb_client_message_event_t pong = message;
        pong.window = x_.screen()->root;
        xcb_send_event(x_.get(), 0, pong.window,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&pong));
    }
    return false;
}

}  // namespace toolbox
