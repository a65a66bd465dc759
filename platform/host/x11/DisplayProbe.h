// Whether anything accepts connections where xcb connects for a display name. xcb ends a
// connection the same way whether nothing listens there or the server hung up during the
// handshake; once a connection has failed, this tells the two apart, for the line that says
// why. (A server may come or go in between: the answer is about now.)
#pragma once

namespace toolbox {

// 0 when a connection to where `display` names was accepted (and closed at once); otherwise
// the errno of the last try.
int probeDisplay(const char* display);

}  // namespace toolbox
