/*
 * Derives the frame and its parts from the content rectangle, and keeps the port's size in step
 * with it. The boxes are global, while the update region is local to the port. Size changes go
 * through setContent(), which resizes the port; resizeContent() and rescale() then mark the whole
 * port for updating, while zoom() leaves the update region as it was.
 */
#include "windows/Window.h"

#include <algorithm>

#include "quickdraw/Box.h"

namespace toolbox {

namespace {

constexpr int kTitleBarHeight = 20;
constexpr int kBoxSize = 12;
constexpr int kGrowSize = 15;

struct Insets {
    int left, top, right, bottom;
};

// What the frame adds on each side of the content: a document window with its content at left 100,
// top 100 has its structure at 99, 80.
Insets insetsOf(Window::Frame frame) {
    switch (frame) {
    case Window::Frame::document: return {1, kTitleBarHeight, 1, 1};
    case Window::Frame::alert: return {4, 4, 4, 4};
    case Window::Frame::plain: break;
    }
    return {1, 1, 1, 1};
}

// A procID not listed here, zoomDocProc among them, gets a document frame.
Window::Frame frameOf(SInt16 procID) {
    switch (procID) {
    case plainDBox: return Window::Frame::plain;
    case dBoxProc:
    case altDBoxProc: return Window::Frame::alert;
    default: return Window::Frame::document;
    }
}

}  // namespace

Window::Window(uint32_t id, SInt16 procID, const Rect& content, std::string title, bool goAway, bool shown,
               PixelAllocator& memory, Scale scale)
    : id_(id),
      frame_(frameOf(procID)),
      goAway_(goAway),
      zoomable_(procID == zoomDocProc),
      shown_(shown),
      content_(content),
      userState_(content),
      title_(std::move(title)),
      port_(memory, std::max(0, content.right - content.left), std::max(0, content.bottom - content.top), scale) {
    // A new window needs updating all over. Its port was given a size of at least 0, even for an
    // inverted content rectangle.
    update_.setRect(port_.bounds());
}

pixman_box32_t Window::structureBox() const {
    const Insets in = insetsOf(frame_);
    return {content_.left - in.left, content_.top - in.top, content_.right + in.right, content_.bottom + in.bottom};
}

Region Window::structure() const {
    return Region::fromBox(structureBox());
}

pixman_box32_t Window::titleBar() const {
    // An all-zero box stands for a part that this window lacks.
    if (frame_ != Frame::document) return {0, 0, 0, 0};
    const auto s = structureBox();
    return {s.x1, s.y1, s.x2, content_.top};
}

pixman_box32_t Window::closeBox() const {
    if (!hasCloseBox()) return {0, 0, 0, 0};
    const auto s = structureBox();
    return {s.x1 + 8, s.y1 + 4, s.x1 + 8 + kBoxSize, s.y1 + 4 + kBoxSize};
}

pixman_box32_t Window::zoomBox() const {
    if (!hasZoomBox()) return {0, 0, 0, 0};
    const auto s = structureBox();
    // Measured from the right edge: with a structure from 0 to 200, the box spans 180 to 192.
    return {s.x2 - 8 - kBoxSize, s.y1 + 4, s.x2 - 8, s.y1 + 4 + kBoxSize};
}

pixman_box32_t Window::growBox() const {
    if (!hasGrowBox()) return {0, 0, 0, 0};
    return {content_.right - kGrowSize, content_.bottom - kGrowSize, content_.right, content_.bottom};
}

SInt16 Window::partAt(int x, int y) const {
    if (!contains(structureBox(), x, y)) return inDesk;
    // The small boxes come first because they lie inside the title bar or the content, which would
    // otherwise claim the point.
    if (contains(closeBox(), x, y)) return inGoAway;
    if (contains(zoomBox(), x, y)) return zoomed_ ? inZoomIn : inZoomOut;
    if (contains(growBox(), x, y)) return inGrow;
    const pixman_box32_t content{content_.left, content_.top, content_.right, content_.bottom};
    // A document window moves by any part of its frame; other frames are only an edge.
    if (!contains(content, x, y) && frame_ == Frame::document) return inDrag;
    return inContent;
}

void Window::beginUpdate() {
    // The port is handed a pointer to this copy, so clearing `update_` does not empty the clip,
    // and areas added during the update gather separately for the next one.
    updating_ = update_;
    update_.clear();
    port_.openClip(&updating_);
}

void Window::moveContentTo(int left, int top) {
    const int width = content_.right - content_.left, height = content_.bottom - content_.top;
    content_ = Rect{static_cast<SInt16>(top), static_cast<SInt16>(left), static_cast<SInt16>(top + height),
                    static_cast<SInt16>(left + width)};
}

Rect Window::standardState(const Rect& desk) const {
    const auto s = structureBox();
    // Takes the frame's thickness off each side of `desk`: for a document window and a desk of top
    // 20, left 0, bottom 480, right 640, the content is 40, 1, 479, 639.
    return Rect{static_cast<SInt16>(desk.top + (content_.top - s.y1)), static_cast<SInt16>(desk.left + (content_.left - s.x1)),
                static_cast<SInt16>(desk.bottom - (s.y2 - content_.bottom)),
                static_cast<SInt16>(desk.right - (s.x2 - content_.right))};
}

void Window::zoom(bool out, const Rect& standard) {
    // Zooming out twice would otherwise overwrite the remembered place with the standard one.
    if (out == zoomed_) return;
    if (out) userState_ = content_;
    zoomed_ = out;
    setContent(out ? standard : userState_, port_.scale());
}

void Window::resizeContent(const Rect& content, Scale scale) {
    // Replaces the remembered place too, so a later zoom in does not bring back a rectangle from
    // before the change.
    userState_ = content;
    setContent(content, scale);
    update_.setRect(port_.bounds());
}

void Window::rescale(Scale scale) {
    setContent(content_, scale);
    update_.setRect(port_.bounds());
}

void Window::setContent(const Rect& content, Scale scale) {
    content_ = content;
    port_.resize(std::max(0, content.right - content.left), std::max(0, content.bottom - content.top), scale);
}

}  // namespace toolbox
