// The X authority file xcb is about to read its cookie from (XAUTHORITY, else ~/.Xauthority),
// looked at before it is opened: a FIFO there would block the open for ever, and a file of
// gigabytes costs seconds of parsing for a cookie of a few bytes.
#pragma once

#include <cstdint>
#include <string>

namespace toolbox {

// Real files are a few kilobytes: an entry is a hundred bytes or so, and even years of
// forwarded displays leave a few thousand entries.
constexpr std::uintmax_t kLargestAuthorityFile = std::uintmax_t(1) << 20;

// Empty when xcb may read the file (a regular file of a sane size, or the null device), or
// there is none, which it takes as no cookie; otherwise why it may not, as a line to print.
std::string authorityFileFault();

}  // namespace toolbox
