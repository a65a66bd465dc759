// The frame the platform draws around a window's content: its lines, title bar, boxes and
// title on the screen's surface, and the grow icon in the window's own port.
#pragma once

#include "quickdraw/Canvas.h"
#include "quickdraw/Port.h"
#include "quickdraw/Region.h"
#include "text/Font.h"
#include "windows/Window.h"

namespace toolbox {

class WindowFrame {
public:
    explicit WindowFrame(const Window& window) : window_(window) {}

    // Whether the frame shows a title, and so needs the font.
    bool titled() const;
    // Inside `clip` of the screen; the title only when a font is given. Its lines are a point
    // wide, `Scale::toDevice(1)` device pixels, inside the edges they border.
    void paint(const Canvas& screen, const Region& clip, const Font* titleFont) const;
    // The grow box's icon, drawn into `port`, the window's own.
    void paintGrowIcon(Port& port) const;

private:
    void paintTitle(const Canvas& screen, const Region& clip, const Font& font) const;

    const Window& window_;
};

}  // namespace toolbox
