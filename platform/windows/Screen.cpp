#include "windows/Screen.h"

namespace toolbox {

Screen::Screen(Host& host) : surface_(host.screen()) {
    device_.gdRect = Rect{0, 0, static_cast<SInt16>(surface_.height()), static_cast<SInt16>(surface_.width())};
}

}  // namespace toolbox
