// The connection setup an X server sent, checked before anything reads it. xcb takes any
// status but "failed" and "authenticate" for success and walks the setup by the lengths inside
// it: a server that sends garbage would have us read past the end of what it sent.
#pragma once

#include <cstdint>
#include <span>

namespace toolbox {

// Null when the setup (all of it, as xcb holds it) holds together; otherwise what is wrong
// with it.
const char* setupFault(std::span<const uint8_t> setup);

}  // namespace toolbox
