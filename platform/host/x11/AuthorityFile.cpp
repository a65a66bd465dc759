#include "host/x11/AuthorityFile.h"

#include <X11/Xauth.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace toolbox {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a plain file";
}

}  // namespace

std::string authorityFileFault() {
    // libXau's own answer to which file it will read, so that this looks at that very file.
    const char* name = XauFileName();
    struct stat about{};
    // Missing or out of reach: xcb finds no cookie there either, and the server says whether
    // it wanted one.
    if (!name || !*name || stat(name, &about) != 0) return {};
    const std::string file = std::string("cannot use the X authority file ") + name + ": it is ";
    // XAUTHORITY=/dev/null is the usual way to say "no cookies", and reads as an empty file.
    const bool nullDevice = S_ISCHR(about.st_mode) && about.st_rdev == makedev(1, 3);
    if (!S_ISREG(about.st_mode) && !nullDevice) return file + kindOf(about.st_mode) + ", not a regular file";
    if (std::uintmax_t(about.st_size) > kLargestAuthorityFile)
        return file + std::to_string(about.st_size) + " bytes, more than the " +
               std::to_string(kLargestAuthorityFile >> 20) + " MiB an authority file may hold";
    return {};
}

}  // namespace toolbox
