// The frame the platform draws around a window's content: its lines, title bar, boxes and
// title on the screen's surface, and the grow icon in the window's own port.
#pragma once

#include "quickdraw/Port.h"
#include "quickdraw/Region.h"
#include "quickdraw/Surface.h"
#include "text/Font.h"
#include "windows/Window.h"

namespace toolbox {

class WindowFrame {
public:
    explicit WindowFrame(const Window& window) : window_(window) {}

    // Whether the frame shows a title, and so needs the font.
    bool titled() const;
    // Inside `clip` of the screen; the title only when a font is given.
    void paint(Surface& screen, const Region& clip, const Font* titleFont) const;
    // The grow box's icon, drawn into `port`, the window's own.
    void paintGrowIcon(Port& port) const;

private:
    void paintTitle(Surface& screen, const Region& clip, const Font& font) const;

    const Window& window_;
};

}  // namespace toolbox
