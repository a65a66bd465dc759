// The Toolbox started afresh on a headless host for each test, and the helpers the tests share.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "Toolbox.h"
#include "state/Toolbox.h"
#include "ToolboxTestView.h"
#include "host/HeadlessHost.h"

class ToolboxTest : public ::testing::Test {
protected:
    // On a headless host, or on one of its kinds that looks at more.
    template <typename Host = toolbox::HeadlessHost>
    Host& startToolbox(int width, int height, toolbox::Scale scale = {}) {
        auto host = std::make_unique<Host>(width, height, scale);
        Host& made = *host;
        host_ = &made;
        toolbox::Toolbox::start(std::move(host));
        return made;
    }
    void SetUp() override { startToolbox(640, 480); }

    toolbox::HeadlessHost& host() { return *host_; }

    static constexpr uint32_t kBlack = 0xFF000000u;
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;

private:
    toolbox::HeadlessHost* host_ = nullptr;
};

// A document window whose content is the given global rectangle, in front of the others. The
// current port is left as it was.
inline WindowRef makeDocument(SInt16 left, SInt16 top, SInt16 right, SInt16 bottom) {
    Rect bounds;
    SetRect(&bounds, left, top, right, bottom);
    return NewCWindow(nullptr, &bounds, (ConstStr255Param) "\004Test", true, zoomDocProc, (WindowRef)-1L, true, 0);
}

// What the window's own port holds at (x, y) of its content, whatever reached the screen.
inline uint32_t portPixel(WindowRef w, int x, int y) {
    return ToolboxTestView::portPixels(w).pixel(x, y);
}

// What the Toolbox has yet to present reaches the screen, as it does when the program next waits.
inline void presentPending() { toolbox::compositor().presentPending(); }

// Names each case of a parameterised test by its parameter's name.
inline constexpr auto caseName = [](const auto& info) { return std::string(info.param.name); };

inline toolbox::MouseInput mouse(toolbox::MouseInput::Phase phase, int x, int y) { return {phase, x, y, {}}; }

// At the middle of the box.
inline toolbox::MouseInput mouse(toolbox::MouseInput::Phase phase, const pixman_box32_t& at) {
    return mouse(phase, (at.x1 + at.x2) / 2, (at.y1 + at.y2) / 2);
}

// While it lives, fontconfig finds no font: it is pointed at a configuration that names no
// font directory. To be made before the Toolbox first asks for a font (fontconfig reads
// FONTCONFIG_FILE when the font is opened).
class NoFonts {
public:
    NoFonts() : path_(::testing::TempDir() + "barslide-no-fonts-" + std::to_string(getpid()) + ".conf") {
        std::ofstream(path_) << "<?xml version=\"1.0\"?>\n"
                                "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                "<fontconfig></fontconfig>\n";
        if (const char* was = std::getenv("FONTCONFIG_FILE")) previous_ = was;
        setenv("FONTCONFIG_FILE", path_.c_str(), 1);
    }
    ~NoFonts() {
        if (previous_)
            setenv("FONTCONFIG_FILE", previous_->c_str(), 1);
        else
            unsetenv("FONTCONFIG_FILE");
        std::remove(path_.c_str());
    }
    NoFonts(const NoFonts&) = delete;
    NoFonts& operator=(const NoFonts&) = delete;

private:
    std::string path_;
    std::optional<std::string> previous_;
};

// The line the Toolbox prints, once, when it finds no font.
inline std::string noFontLine(const std::string& cause) {
    return std::string(program_invocation_short_name) + ": no usable font: " + cause +
           "; text in menus and alerts cannot be drawn\n";
}
