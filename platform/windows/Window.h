// One window: its place on the screen, its frame's parts, its port and what needs updating.
#pragma once

#include <string>

#include "ToolboxTypes.h"
#include "Windows.h"
#include "core/OpaqueRef.h"
#include "quickdraw/Port.h"
#include "quickdraw/Region.h"

namespace toolbox {

class Window {
public:
    enum class Frame { plain, document, alert };

    Window(uint32_t id, SInt16 procID, const Rect& content, std::string title, bool goAway, bool shown,
           PixelAllocator& memory, Scale scale = {});

    uint32_t id() const { return id_; }
    // The window's number stands for it and for its port: numbers are never reused, so a
    // reference kept past DisposeWindow names nothing rather than a newer window.
    WindowRef ref() const { return OpaqueRef<WindowRef>::of(id_); }
    GrafPtr portRef() const { return OpaqueRef<GrafPtr>::of(id_); }
    static uint32_t idOf(WindowRef ref) { return OpaqueRef<WindowRef>::idOf(ref); }
    static uint32_t idOf(GrafPtr port) { return OpaqueRef<GrafPtr>::idOf(port); }

    Port& port() { return port_; }
    const Port& port() const { return port_; }
    const Rect& content() const { return content_; }
    Frame frame() const { return frame_; }
    const std::string& title() const { return title_; }
    bool shown() const { return shown_; }
    // A window the platform made for itself (an alert), which the program cannot dispose of.
    bool platformOwned() const { return platformOwned_; }
    void setPlatformOwned() { platformOwned_ = true; }

    // Content plus frame, in global coordinates.
    Region structure() const;
    pixman_box32_t structureBox() const;
    pixman_box32_t titleBar() const;
    pixman_box32_t closeBox() const;
    pixman_box32_t zoomBox() const;
    pixman_box32_t growBox() const;
    bool hasCloseBox() const { return frame_ == Frame::document && goAway_; }
    bool hasZoomBox() const { return zoomable_; }
    bool hasGrowBox() const { return frame_ == Frame::document; }

    // The part at a global point, inDesk when the point is outside the window.
    SInt16 partAt(int x, int y) const;

    bool zoomed() const { return zoomed_; }
    // The zoomed-out content: the frame, with it, fills `desk`.
    Rect standardState(const Rect& desk) const;

    // The window manager's, which reports what each change uncovers and covers.
    void moveContentTo(int left, int top);
    // Out: to `standard`, remembering where the window was; in: back there.
    void zoom(bool out, const Rect& standard);
    // The content becomes `content` and its pixels are at `scale` (the screen changed under a
    // full-screen window, or the output's scale changed); the whole port then needs updating.
    void resizeContent(const Rect& content, Scale scale);
    // Its pixels are at `scale` from now on: the whole port needs updating.
    void rescale(Scale scale);

    // In the port's local coordinates.
    Region& updateRegion() { return update_; }
    const Region& updateRegion() const { return update_; }
    // BeginUpdate: drawing is limited to what needed updating, which no longer does.
    void beginUpdate();
    void endUpdate() { port_.closeClip(); }

    // What of the structure shows on the screen; kept by the window manager.
    Region& visible() { return visible_; }
    const Region& visible() const { return visible_; }

private:
    void setContent(const Rect& content, Scale scale);

    uint32_t id_;
    Frame frame_;
    bool goAway_;
    bool zoomable_;
    bool zoomed_ = false;
    bool shown_;
    bool platformOwned_ = false;
    Rect content_;
    Rect userState_;
    std::string title_;
    Port port_;
    Region update_;
    Region updating_;
    Region visible_;
};

}  // namespace toolbox
