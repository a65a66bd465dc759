// The one way the Toolbox speaks on stderr: a line naming the program, with whatever a peer
// (a display server, a library) put in it made printable, written so that a stderr nobody
// reads (a full pipe, a stopped terminal) cannot stall the process: the line waits a short
// while for room, then is dropped.
#pragma once

#include <string>
#include <string_view>

namespace toolbox {

// `text` with every control character (C0, DEL, C1, as bytes or in UTF-8) replaced by '?':
// a peer's text cannot move the cursor, retitle the terminal or clear it.
std::string printable(std::string_view text);

// "barslide: TEXT" and a newline on stderr, made printable first. Returns once written, or
// once it has waited about 100 ms in all for stderr to take it.
void sayLine(std::string_view text);

// A failure the process cannot go on from, after start-up as at it: one line, then exit 1.
// Nothing is torn down: the display may be what failed.
[[noreturn]] void fatal(std::string_view text);

}  // namespace toolbox
