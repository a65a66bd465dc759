/*
 * Finds out whether anything accepts a connection at a display name, and answers 0 or an errno.
 * xcb parses the name, which then becomes a local socket address, abstract or file, or a TCP one
 * when it names a host. Each try opens a socket of its own, connects, and closes it without
 * sending a byte.
 */
#include "host/x11/DisplayProbe.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace toolbox {

namespace {

// How long a try over the network may take; a local socket answers at once.
constexpr int kNetworkPatienceMs = 1000;

class Socket {
public:
    // Non-blocking, so that connectTo() can bound the wait with poll(). A failed socket() shows up
    // there through errno, so connectTo() must follow at once.
    explicit Socket(int family) : fd_(socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // 0 once connected, else the errno.
    int connectTo(const sockaddr* address, socklen_t length) const {
        if (fd_ < 0) return errno;
        if (connect(fd_, address, length) == 0) return 0;
        if (errno != EINPROGRESS) return errno;
        pollfd done{fd_, POLLOUT, 0};
        // The patience is for one address; a host with three silent ones can take three seconds.
        if (poll(&done, 1, kNetworkPatienceMs) <= 0) return ETIMEDOUT;
        int error = 0;
        socklen_t size = sizeof error;
        // POLLOUT says the attempt is over, not that it succeeded; SO_ERROR tells which.
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
        return error;
    }

private:
    int fd_;
};

// The abstract name (a leading NUL) or the file, as xcb tries them.
int tryLocal(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return ENAMETOOLONG;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // An abstract name ends where the length says, so padding must not be counted; a file path
    // counts its closing NUL.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return Socket(AF_UNIX).connectTo(reinterpret_cast<const sockaddr*>(&address), length);
}

int tryNetwork(std::string host, int display) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        hints.ai_flags |= AI_NUMERICHOST;
        hints.ai_family = AF_INET6;
    }
    addrinfo* found = nullptr;
    // Display 1 is port 6001. A failed lookup is reported as an unreachable host.
    if (getaddrinfo(host.empty() ? "localhost" : host.c_str(), std::to_string(6000 + display).c_str(), &hints,
                    &found) != 0)
        return EHOSTUNREACH;
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
    int error = ECONNREFUSED;
    for (const addrinfo* a = found; a; a = a->ai_next)
        if ((error = Socket(a->ai_family).connectTo(a->ai_addr, a->ai_addrlen)) == 0) return 0;
    return error;
}

}  // namespace

int probeDisplay(const char* display) {
    char* parsedHost = nullptr;
    int number = 0, screen = 0;
    if (!xcb_parse_display(display, &parsedHost, &number, &screen)) return EINVAL;
    const std::string host(parsedHost);
    std::free(parsedHost);
    // "unix:0" stays local, whereas ":0" may still try the network below.
    if (!host.empty() && host != "unix") return tryNetwork(host, number);
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    int error = tryLocal(path, true);
    if (error != 0) error = tryLocal(path, false);
    // ":N" goes over the network to this machine when no local socket takes it.
    if (error != 0 && host.empty()) error = tryNetwork(host, number) == 0 ? 0 : error;
    // For ":0" with every try failed, this is the socket file's error, not the network's.
    return error;
}

}  // namespace toolbox
