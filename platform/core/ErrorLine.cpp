#include "core/ErrorLine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdlib>

namespace toolbox {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::milliseconds(100);

// A descriptor for stderr that never blocks, without changing the one the process shares
// with its parent: a fresh open of the same pipe or terminal. -1 when there is none (a
// socket, which is sent to without waiting instead; any stderr with /proc not mounted).
class NonBlockingStderr {
public:
    NonBlockingStderr() : fd_(open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
    ~NonBlockingStderr() {
        if (fd_ >= 0) close(fd_);
    }
    NonBlockingStderr(const NonBlockingStderr&) = delete;
    NonBlockingStderr& operator=(const NonBlockingStderr&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Writes what it can of `bytes` to `fd` until `deadline`; false once stderr is gone or
// out of time.
bool writeBounded(int fd, std::string_view bytes, Clock::time_point deadline, bool socket) {
    while (!bytes.empty()) {
        const ssize_t n = socket ? send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                                 : write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd ready{fd, POLLOUT, 0};
        if (poll(&ready, 1, int(left)) < 0 && errno != EINTR) return false;
    }
    return true;
}

// Writes `bytes` to `fd`, which blocks, without blocking for long: each piece waits until
// poll says the descriptor takes more, and is no longer than a pipe with room for any takes
// whole (PIPE_BUF), as a terminal with room takes a line; another writer that fills the pipe
// in between can hold one piece up.
bool writeWhenReady(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd ready{fd, POLLOUT, 0};
        const int polled = poll(&ready, 1, int(left));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0 || (ready.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
        const ssize_t n = write(fd, bytes.data(), std::min(bytes.size(), size_t(PIPE_BUF)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // How many continuation bytes the UTF-8 sequence under way still has.
    int continuing = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C1 controls: as UTF-8 (U+0080 to U+009F, 0xC2 then 0x80..0x9F), or as single bytes
        // outside any UTF-8 sequence, which a terminal in an 8-bit mode obeys.
        const bool c1Utf8 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                            static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        const bool inSequence = continuing > 0 && c >= 0x80 && c <= 0xBF;
        continuing = inSequence ? continuing - 1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c1Utf8) {
            out += '?';
            ++i;
            continuing = 0;
        } else if (isControl(c) || (!inSequence && c >= 0x80 && c <= 0x9F)) {
            out += '?';
        } else {
            out += char(c);
        }
    }
    return out;
}

void sayLine(std::string_view text) {
    std::string line = program_invocation_short_name;
    line += ": ";
    line += printable(text);
    line += '\n';
    const auto deadline = Clock::now() + kPatience;
    struct stat about{};
    if (fstat(STDERR_FILENO, &about) != 0) return;
    // A reader that went away must not end the process with SIGPIPE in the middle of a line.
    sigset_t pipe, saved;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &saved);
    if (S_ISREG(about.st_mode) || S_ISBLK(about.st_mode) || (S_ISCHR(about.st_mode) && !isatty(STDERR_FILENO))) {
        // Files and devices such as /dev/null take a line without waiting for a reader.
        writeBounded(STDERR_FILENO, line, deadline, false);
    } else if (S_ISSOCK(about.st_mode)) {
        writeBounded(STDERR_FILENO, line, deadline, true);
    } else {
        NonBlockingStderr stream;
        if (stream.fd() >= 0)
            writeBounded(stream.fd(), line, deadline, false);
        else
            writeWhenReady(STDERR_FILENO, line, deadline);
    }
    // A SIGPIPE raised by the write is taken here rather than delivered once unblocked.
    const timespec none{0, 0};
    while (sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void fatal(std::string_view text) {
    sayLine(text);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace toolbox
