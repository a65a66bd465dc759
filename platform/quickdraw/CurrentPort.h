// The port drawing goes to: the GrafPtr the program set, and the port it names, found once
// when it is set, so that a drawing call holds the port without looking it up.
#pragma once

#include "QuickDraw.h"
#include "quickdraw/Port.h"

namespace toolbox {

class CurrentPort {
public:
    GrafPtr ref() const { return ref_; }
    // Null while the reference names no port.
    Port* port() const { return port_; }
    void set(GrafPtr ref, Port* port) {
        ref_ = ref;
        port_ = port;
    }
    // `gone` is about to end: a reference to it names nothing from now on.
    void forget(const Port& gone) {
        if (port_ == &gone) port_ = nullptr;
    }

private:
    GrafPtr ref_ = nullptr;
    Port* port_ = nullptr;
};

}  // namespace toolbox
