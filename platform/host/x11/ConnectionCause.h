// The line that says why the X server could not be had, from what was seen on the way: xcb's
// error, what the server gave as its reason, whether anything listens there at all.
#pragma once

#include <chrono>
#include <string>

namespace toolbox {

struct ConnectionAttempt {
    std::string display;      // as DISPLAY names it
    int error = 0;            // xcb_connection_has_error
    std::string refusal;      // the reason the server gave for refusing us, as xcb wrote it
    int probe = 0;            // probeDisplay() afterwards: 0 when something accepts there
    const char* malformed = nullptr;  // setupFault() of the setup that came
    int screen = 0;           // the screen DISPLAY names, as xcb read it (negative past INT_MAX)
    int screens = 1;          // how many the setup that came holds
};

// Empty when the attempt succeeded.
std::string connectionCause(const ConnectionAttempt& attempt);

// For a server that has not answered within `waited`.
std::string silenceCause(const std::string& display, std::chrono::seconds waited);

}  // namespace toolbox
