/*
 * Copies the announced bytes from a descriptor into a string, allocating only once the size and
 * file type have passed.
 */
#include "host/KeymapFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace toolbox {

std::optional<std::string> readKeymapFile(int fd, uint32_t size, std::string& cause) {
    const std::string announced = std::to_string(size) + " bytes it announces";
    if (size > kLargestKeymap) {
        cause = "it announces " + std::to_string(size) + " bytes, more than a keymap holds";
        return std::nullopt;
    }
    struct stat file{};
    if (fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        cause = "it comes in no file";
        return std::nullopt;
    }
    // Read, not mapped: a file that the compositor shortens meanwhile gives a short read, not
    // a signal.
    std::string text(size, '\0');
    size_t done = 0;
    // A size of 0 skips the loop and returns an empty string, not a failure.
    while (done < text.size()) {
        // The explicit offset ignores and keeps the descriptor's own position; if 60 of 100 bytes
        // arrive, the next call asks for 40 at offset 60.
        const ssize_t n = pread(fd, text.data() + done, text.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            cause = std::string("its file cannot be read: ") + std::strerror(errno);
            return std::nullopt;
        }
        // End of file adds nothing to `done`, so without this exit the loop would spin forever.
        if (n == 0) {
            cause = "its file holds " + std::to_string(done) + " of the " + announced;
            return std::nullopt;
        }
        done += size_t(n);
    }
    return text;
}

}  // namespace toolbox
